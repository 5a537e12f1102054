#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where the toolbar and the colour palette go, over plain values in view coordinates (points, y up;
// a QRectF's y() is its bottom edge).
namespace BarPlacement {

// Narrower displays get the copy button without its title and key hint; narrower still, the colour
// button without its width label too (a new thickness still shows on its card), then the bar
// without its separators, and last without the pin button (Ctrl+T still pins), so that the whole
// bar fits down to 640 points (1280 pixels at scale 2).
inline constexpr double kCompactBelow = 760;
inline constexpr double kNarrowBelow = 730;
inline constexpr double kNarrowestBelow = 690;
inline constexpr double kPinButtonBelow = 665;
inline constexpr double kFadedOpacity = 0.12;
inline constexpr double kFadeReach = 36;  // points around the toolbar where drawing fades it
inline constexpr int kFadeMs = 150;

// The toolbar shows for a usable selection (wider and higher than 2 points) that is not being
// dragged out.
bool shown(const std::optional<QRectF>& selection, bool creating);

bool compactCopyButton(double viewWidth);
bool colourWidthLabel(double viewWidth);
bool barSeparators(double viewWidth);
bool pinButton(double viewWidth);

struct Spot {
    QPointF origin;  // the toolbar's bottom-left corner
    bool below;      // under the selection (or inside it, above its bottom edge)
};
// 12 pt under the selection, centred on it; above it when there is no room below; inside it, 12 pt
// above its bottom edge, when there is no room above either. Kept 4 pt inside the view: left first,
// then right (the right wins on a view narrower than the bar).
Spot toolbar(const QRectF& selection, QSizeF bar, const QRectF& view);

// The palette's bottom-left corner: centred on the colour button, 8 pt from the toolbar on the side
// away from the selection, on the other side when that would leave the view.
QPointF palette(const QRectF& colorButton, QSizeF palette, const QRectF& toolbar, bool barBelow, const QRectF& view);

// The toolbar's opacity while drawing at a point (none: drawing ended).
double fadeTarget(const std::optional<QPointF>& near, const QRectF& toolbar);

// The colour button's width label: the whole points of the width, then " px" ("3 px" for 3.7).
QString widthText(double lineWidth);

}  // namespace BarPlacement
