#include "editor/Polyline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The distance of p from the segment a–b.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF n = a + t * d - p;
    return std::hypot(n.x(), n.y());
}

}  // namespace

namespace Polyline {

std::vector<QPointF> simplified(const std::vector<QPointF>& points, double tolerance) {
    if (points.size() < 3) return points;
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    // Spans still to examine, as a stack rather than recursion: a stroke may have many thousands.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, points.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double farthest = -1;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = distanceToSegment(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                index = i;
            }
        }
        if (farthest <= tolerance) continue;
        keep[index] = true;
        spans.emplace_back(first, index);
        spans.emplace_back(index, last);
    }
    std::vector<QPointF> result;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) result.push_back(points[i]);
    return result;
}

}  // namespace Polyline
