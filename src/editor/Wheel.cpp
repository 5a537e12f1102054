#include "editor/Wheel.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

std::optional<double> wheelLineWidth(double w, double dy) {
    if (dy == 0) return std::nullopt;
    const double next = dy > 0 ? w + (w >= 12 ? 2 : 1) : w - (w > 12 ? 2 : 1);
    return std::clamp(next, minLineWidth, maxLineWidth);
}

WheelTurn wheelTurn(double rest, double notches) {
    if (rest * notches < 0) rest = 0;
    const double total = rest + notches;
    // A hair of slack, so that parts that add up to a whole notch in decimal make one in binary.
    const double whole = std::trunc(total + std::copysign(1e-9, total));
    return {int(whole), std::abs(total - whole) < 1e-9 ? 0.0 : total - whole};
}

double wheelNotches(const QWheelEvent& event) {
    if (!event.pixelDelta().isNull()) return event.pixelDelta().y() / pixelsPerNotch;
    return event.angleDelta().y() / 120.0;
}
