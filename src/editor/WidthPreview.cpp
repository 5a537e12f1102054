#include "editor/WidthPreview.h"

#include "editor/AnnotationPainter.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The card keeps this far from the pointer and from the display's edges.
constexpr double pointerGap = 22;
constexpr double edgeGap = 4;
constexpr double cornerRadius = 12;
constexpr double labelSize = 12;

QString sampleText() { return QStringLiteral("Aa"); }

}  // namespace

namespace WidthPreview {

Sample sample(std::optional<Tool> tool, double lineWidth) {
    const Tool t = !tool || isArea(*tool) ? Tool::pencil : *tool;
    const double e = t == Tool::marker ? markerWidth(lineWidth) : lineWidth;
    const double z = t == Tool::arrow ? lineWidth * 6 : e * 2.4;
    return {t, e, std::clamp(z + 44, 84.0, 260.0)};
}

QRectF cardRect(QPointF a, double q, double labelWidth, const QRectF& bounds) {
    const double w = q + labelWidth + 34;
    double x = a.x() + pointerGap;
    double y = a.y() - pointerGap - q;
    if (x + w > bounds.right() - edgeGap) x = a.x() - pointerGap - w;
    if (y < edgeGap) y = a.y() + pointerGap;
    x = std::min(std::max(x, edgeGap), bounds.right() - w - edgeGap);
    y = std::min(std::max(y, edgeGap), bounds.bottom() - q - edgeGap);  // bottom(): the top edge, y up
    return {x, y, w, q};
}

QRectF sampleSquare(const QRectF& card, const Sample& s) {
    const double m = std::max(s.effectiveWidth * 0.5 + 8, 12.0);
    return {card.x() + m, card.y() + m, s.side - 2 * m, s.side - 2 * m};
}

Annotation sampleAnnotation(const Sample& s, const QRectF& card, const QRectF& sq, const QColor& color,
                            double lineWidth) {
    Annotation a(s.tool, color, lineWidth, sq.topLeft());
    switch (s.tool) {
    case Tool::pencil:
    case Tool::marker:
    case Tool::pixelate:
    case Tool::blur: {
        const double k = s.tool == Tool::marker ? 0 : 0.28;
        a.points.clear();
        for (int i = 0; i <= 24; ++i) {
            const double f = i / 24.0;
            a.points.emplace_back(sq.left() + f * sq.width(),
                                  sq.center().y() + k * std::sin(2 * std::numbers::pi * f) * sq.height());
        }
        break;
    }
    case Tool::line:
    case Tool::arrow:
        a.points = {sq.topLeft(), QPointF(sq.right(), sq.bottom())};
        break;
    case Tool::rectangle:
    case Tool::ellipse:
        a.points = {QPointF(sq.left(), sq.top() + 0.12 * sq.height()),
                    QPointF(sq.right(), sq.bottom() - 0.12 * sq.height())};
        break;
    case Tool::step:
        a.number = 1;
        a.points = {sq.center(), sq.center()};
        break;
    case Tool::text: {
        a.text = sampleText();
        a.fontSize = 2 * lineWidth + 12;
        const QSizeF size = textSize(a.text, annotationFont(a.fontSize));
        const QPointF at(card.x() + (s.side - size.width()) / 2, card.y() + (s.side - size.height()) / 2);
        a.points = {at, at};
        break;
    }
    }
    return a;
}

QString label(double lineWidth) { return QString::number(int(lineWidth)) + QStringLiteral(" px"); }

QRectF area(std::optional<Tool> tool, double lineWidth, QPointF anchor, const QRectF& bounds) {
    const double labelWidth = textSize(label(lineWidth), uiFont(labelSize, QFont::DemiBold)).width();
    return cardRect(anchor, sample(tool, lineWidth).side, labelWidth, bounds);
}

void draw(QPainter& p, std::optional<Tool> tool, double lineWidth, const QColor& color, QPointF anchor,
          const QRectF& bounds) {
    const Sample s = sample(tool, lineWidth);
    const QString text = label(lineWidth);
    const QFont labelFont = uiFont(labelSize, QFont::DemiBold);
    const QSizeF labelBox = textSize(text, labelFont);
    const QRectF card = cardRect(anchor, s.side, labelBox.width(), bounds);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    p.fillPath(shape, Theme::barBackground());
    p.setPen(QPen(Theme::barBorder(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);

    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    paintAnnotation(p, sampleAnnotation(s, card, sampleSquare(card, s), color, lineWidth), PaintContext{});
    p.restore();

    drawUprightText(p, QPointF(card.right() - labelBox.width() - 14, card.center().y() - labelBox.height() / 2), text,
                    labelFont, Qt::white);
    p.restore();
}

}  // namespace WidthPreview
