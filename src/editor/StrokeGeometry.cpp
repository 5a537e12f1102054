#include "editor/StrokeGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace StrokeGeometry {

QPointF squareCorner(QPointF a, QPointF q) {
    const double d = std::max(std::abs(q.x() - a.x()), std::abs(q.y() - a.y()));
    return {q.x() < a.x() ? a.x() - d : a.x() + d, q.y() < a.y() ? a.y() - d : a.y() + d};
}

QPointF snappedTo45(QPointF a, QPointF q) {
    const QPointF v = q - a;
    constexpr double step = std::numbers::pi / 4;
    const double angle = std::round(std::atan2(v.y(), v.x()) / step) * step;
    const double length = std::hypot(v.x(), v.y());
    return a + length * QPointF(std::cos(angle), std::sin(angle));
}

}  // namespace StrokeGeometry
