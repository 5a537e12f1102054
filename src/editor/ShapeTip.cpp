#include "editor/ShapeTip.h"

#include "editor/AnnotationPainter.h"
#include "l10n/L10n.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double textPointSize = 12;
// The badge's distance from the stroke's end, and from the display's edges.
constexpr double pointerGap = 16;
constexpr double belowGap = 22;
constexpr double edgeGap = 4;
// Padding around the text: 12 points on either side, 5 above and below.
constexpr double padX = 12;
constexpr double padY = 5;

QFont tipFont() { return uiFont(textPointSize, QFont::Medium); }

}  // namespace

namespace ShapeTip {

QString text() {
    return L10n::t(QStringLiteral("Truco: deja el ratón quieto medio segundo y se hace figura perfecta"));
}

QRectF badge(QPointF at, QSizeF size, const QRectF& bounds) {
    const double w = size.width() + 2 * padX, h = size.height() + 2 * padY;
    double x = at.x() + pointerGap;
    double y = at.y() - size.height() - belowGap;
    if (x + w > bounds.right() - edgeGap) x = at.x() - pointerGap - w;
    if (y < edgeGap) y = at.y() + pointerGap;
    return {std::max(x, edgeGap), y, w, h};
}

QRectF area(QPointF at, const QRectF& bounds) { return badge(at, textSize(text(), tipFont()), bounds); }

void draw(QPainter& p, QPointF at, const QRectF& bounds) {
    const QString tip = text();
    const QFont font = tipFont();
    const QRectF r = badge(at, textSize(tip, font), bounds);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(pill, Theme::barBackground());
    p.strokePath(pill, QPen(Theme::barBorder(), 1));
    drawUprightText(p, QPointF(r.x() + padX, r.y() + padY), tip, font, Qt::white);
    p.restore();
}

}  // namespace ShapeTip
