#include "editor/BarPlacement.h"

#include <algorithm>
#include <cmath>

namespace BarPlacement {

namespace {

constexpr double kMargin = 4;      // from the view's edges
constexpr double kBarGap = 12;     // between the selection and the toolbar
constexpr double kPaletteGap = 8;  // between the toolbar and the palette

}  // namespace

bool shown(const std::optional<QRectF>& selection, bool creating) {
    return !creating && selection && selection->width() > 2 && selection->height() > 2;
}

bool compactCopyButton(double viewWidth) { return viewWidth < kCompactBelow; }
bool colourWidthLabel(double viewWidth) { return viewWidth >= kNarrowBelow; }
bool barSeparators(double viewWidth) { return viewWidth >= kNarrowestBelow; }
bool pinButton(double viewWidth) { return viewWidth >= kPinButtonBelow; }

Spot toolbar(const QRectF& s, QSizeF bar, const QRectF& view) {
    const double w = bar.width(), h = bar.height();
    double x = std::max(kMargin, s.center().x() - w / 2);
    double y = s.y() - kBarGap - h;
    bool below = true;
    if (y < kMargin) {
        y = s.y() + s.height() + kBarGap;
        below = false;
    }
    x = std::min(x, view.x() + view.width() - w - kMargin);
    if (y + h > view.y() + view.height() - kMargin) {
        y = s.y() + kBarGap;
        below = true;
    }
    return {QPointF(x, y), below};
}

QPointF palette(const QRectF& c, QSizeF size, const QRectF& bar, bool barBelow, const QRectF& view) {
    const double pw = size.width(), ph = size.height();
    const double top = view.y() + view.height();
    const double px = std::min(view.x() + view.width() - pw - kMargin, std::max(kMargin, c.center().x() - pw / 2));
    const double under = bar.y() - kPaletteGap - ph;
    const double over = bar.y() + bar.height() + kPaletteGap;
    double py = barBelow ? under : over;
    if (py < kMargin || py + ph > top - kMargin) py = barBelow ? over : under;
    return QPointF(px, py);
}

double fadeTarget(const std::optional<QPointF>& near, const QRectF& bar) {
    if (!near) return 1.0;
    return bar.adjusted(-kFadeReach, -kFadeReach, kFadeReach, kFadeReach).contains(*near) ? kFadedOpacity : 1.0;
}

QString widthText(double lineWidth) {
    return QString::number(static_cast<long long>(std::trunc(lineWidth))) + QStringLiteral(" px");
}

}  // namespace BarPlacement
