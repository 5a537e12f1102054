#pragma once

#include <QPointF>

#include <vector>

namespace Polyline {

// The polyline with the points removed that lie within `tolerance` of the line through their
// neighbours that are kept (Ramer–Douglas–Peucker): the first and the last point always stay, and
// no removed point is farther than `tolerance` from the result. A hand-drawn stroke of thousands of
// points keeps a few hundred, which a painter strokes many times faster.
std::vector<QPointF> simplified(const std::vector<QPointF>& points, double tolerance);

}  // namespace Polyline
