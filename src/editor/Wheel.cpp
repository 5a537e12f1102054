#include "editor/Wheel.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

std::optional<double> wheelLineWidth(double w, double dy) {
    if (std::abs(dy) <= 0.1) return std::nullopt;
    const double next = dy > 0 ? w + (w >= 12 ? 2 : 1) : w - (w > 12 ? 2 : 1);
    return std::clamp(next, minLineWidth, maxLineWidth);
}

double wheelNotches(const QWheelEvent& event) { return event.angleDelta().y() / 120.0; }
