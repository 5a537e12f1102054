#include "pin/PinZoom.h"

#include <algorithm>
#include <cmath>

namespace PinZoom {

namespace {

// A hair of rounding error must not move a value off its step.
constexpr double kOnStep = 1e-9;

}  // namespace

double zoomAfter(double zoom, int notches) {
    if (notches == 0) return zoom;
    const double level = std::log2(zoom) * kNotchesPerDoubling;
    // From between two steps (a clamped 10 %), the first notch reaches the next step that way.
    const double from = notches > 0 ? std::floor(level + kOnStep) : std::ceil(level - kOnStep);
    return std::clamp(std::exp2((from + notches) / kNotchesPerDoubling), kMinZoom, kMaxZoom);
}

double opacityAfter(double opacity, int notches) {
    const double tenths = std::round(opacity / kOpacityStep) + notches;
    return std::clamp(tenths * kOpacityStep, kMinOpacity, 1.0);
}

QSize windowSize(QSizeF picture, double zoom) {
    return {std::max(1, int(std::lround(picture.width() * zoom))),
            std::max(1, int(std::lround(picture.height() * zoom)))};
}

QPointF zoomedOrigin(QPointF origin, QPointF pointer, double from, double to) {
    const QPointF onPicture = (pointer - origin) / from;
    return pointer - onPicture * to;
}

}  // namespace PinZoom
