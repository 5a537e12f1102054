#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

// A pin's zoom and opacity over plain values: the wheel's steps, their limits, and where the window
// goes so that the picture's point under the pointer stays under it.
namespace PinZoom {

inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 4.0;
// The zoom doubles every this many notches, on steps that pass through 100 % again on the way back.
inline constexpr int kNotchesPerDoubling = 4;
inline constexpr double kMinOpacity = 0.2;
inline constexpr double kOpacityStep = 0.1;  // a notch

// The zoom after whole notches turned from `zoom` (positive away from the user: larger), on the
// steps 2^(n/4), kept within 10 %–400 %.
double zoomAfter(double zoom, int notches);

// The opacity after whole notches turned (positive: more opaque), on tenths, kept within 20 %–100 %.
double opacityAfter(double opacity, int notches);

// The window's size at a zoom, for a picture of the given logical size: rounded, at least 1 × 1.
QSize windowSize(QSizeF picture, double zoom);

// The window's top-left after its zoom went from `from` to `to` with the pointer at `pointer`
// (both in global coordinates): the picture's point under the pointer stays there. Kept exact, so
// that zooming in and out again brings the window back where it was.
QPointF zoomedOrigin(QPointF origin, QPointF pointer, double from, double to);

}  // namespace PinZoom
