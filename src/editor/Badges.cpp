#include "editor/Badges.h"

#include "editor/AnnotationPainter.h"
#include "editor/DrawingHelpers.h"
#include "editor/SelectionGeometry.h"
#include "l10n/L10n.h"
#include "ui/Theme.h"

#include <QPainter>
#include <algorithm>
#include <array>

using namespace DrawingHelpers;

namespace {

QFont badgeFont() { return uiFont(11, QFont::Medium); }
QFont hintFont() { return uiFont(13, QFont::Medium); }
QString hintText(bool windowsPickable) {
    return windowsPickable ? L10n::t(
               QString::fromUtf8("Haz clic en una ventana o arrastra para seleccionar · Intro copia · Esc sale"))
                           : L10n::t(QString::fromUtf8("Arrastra para seleccionar · Intro copia · Esc sale"));
}

// The brand is one line of two runs on a shared baseline. Fonts are made per call: a QFont must
// not outlive the application object, as a function-local static would.
struct BrandRun {
    QString text;
    QFont font;
    QColor color;
};
std::array<BrandRun, 2> brandRuns() {
    QFont name = uiFont(13, QFont::ExtraBold);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    return {{{QStringLiteral("GLIMMERLY"), name, Qt::white},
             {QStringLiteral("  by Norvik"), uiFont(11, QFont::Medium), QColor::fromRgbF(1, 1, 1, 0.7f)}}};
}

struct BrandMetrics {
    QSizeF size;
    double descent = 0;
};
BrandMetrics brandMetrics(const std::array<BrandRun, 2>& runs) {
    double width = 0, ascent = 0, descent = 0;
    for (const BrandRun& run : runs) {
        const QFontMetricsF m(run.font);
        width += m.horizontalAdvance(run.text);
        ascent = std::max(ascent, m.ascent());
        descent = std::max(descent, m.descent());
    }
    return {{width, ascent + descent}, descent};
}

}  // namespace

QString sizeBadgeText(const QRectF& selection, double scale, bool copied) {
    if (copied) return L10n::t(QString::fromUtf8("Copiado ✓"));
    const QSize size = SelectionGeometry::pixelSize(selection, scale);
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

QRectF sizeBadgeArea(const QRectF& selection, double scale, bool copied, const QRectF& bounds, const QRectF& toolbar) {
    const QSizeF text = textSize(sizeBadgeText(selection, scale, copied), badgeFont());
    return SelectionGeometry::sizeBadgeRect(selection, text, bounds, toolbar);
}

void paintSizeBadge(QPainter& p, const QRectF& selection, double scale, bool copied, const QRectF& bounds,
                    const QRectF& toolbar, const QRectF& dirty) {
    const QString text = sizeBadgeText(selection, scale, copied);
    const QFont font = badgeFont();
    const QRectF badge = SelectionGeometry::sizeBadgeRect(selection, textSize(text, font), bounds, toolbar);
    if (!touches(grown(badge, 1), dirty)) return;
    fillRoundedRect(p, badge, badge.height() / 2, Theme::badgeBackground());
    strokeRoundedRect(p, grown(badge, -0.5), badge.height() / 2 - 0.5, Theme::barBorder());
    drawUprightText(p, badge.topLeft() + QPointF(8, 3), text, font, Qt::white);
}

QRectF hintArea(const QRectF& bounds, bool windowsPickable) {
    const QSizeF t = textSize(hintText(windowsPickable), hintFont());
    const QPointF c = bounds.center();
    return {c.x() - t.width() / 2 - 12, c.y() - t.height() / 2 - 6, t.width() + 24, t.height() + 12};
}

void paintHint(QPainter& p, const QRectF& bounds, const QRectF& dirty, bool windowsPickable) {
    const QRectF badge = hintArea(bounds, windowsPickable);
    if (!touches(grown(badge, 1), dirty)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, 8, Theme::badgeBackground());
    drawUprightText(p, badge.topLeft() + QPointF(12, 6), hintText(windowsPickable), hintFont(), Qt::white);
    p.restore();
}

QRectF brandArea(const QRectF& bounds) {
    const QSizeF t = brandMetrics(brandRuns()).size;
    return {bounds.right() - t.width() - 28 - 16, 16, t.width() + 28, t.height() + 8};
}

bool brandHidden(const QRectF& bounds, const QRectF& selection, const QRectF& toolbar) {
    const QRectF brand = brandArea(bounds);
    return (!selection.isEmpty() && brand.intersects(selection)) || (!toolbar.isEmpty() && brand.intersects(toolbar));
}

void paintBrand(QPainter& p, const QRectF& bounds, const QRectF& dirty) {
    const QRectF badge = brandArea(bounds);
    if (!touches(grown(badge, 1), dirty)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, badge.height() / 2, Theme::barBackground());
    strokeRoundedRect(p, grown(badge, -0.5), badge.height() / 2, Theme::barBorder());
    const auto runs = brandRuns();
    const double baseline = badge.top() + 4 + brandMetrics(runs).descent;
    double x = badge.left() + 14;
    for (const BrandRun& run : runs) {
        const QFontMetricsF m(run.font);
        drawUprightText(p, QPointF(x, baseline - m.descent()), run.text, run.font, run.color);
        x += m.horizontalAdvance(run.text);
    }
    p.restore();
}
