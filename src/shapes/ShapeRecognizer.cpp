#include "shapes/ShapeRecognizer.h"

#include <algorithm>
#include <cmath>

#include "shapes/ClosedShape.h"
#include "shapes/Geometry.h"
#include "shapes/OpenShape.h"
#include "shapes/Resample.h"

namespace ShapeRecognizer {

namespace {

// Points this close to the last kept one are jitter.
constexpr double duplicateDistance = 0.5;
constexpr size_t minPoints = 5;
constexpr double minDiagonal = 16;

// A stroke is closed when its ends meet within a share of the diagonal and its path is long
// enough; a larger gap is forgiven only to a stroke that travels further.
struct Closure {
    double gap, length;
};
constexpr Closure closures[] = {{0.2, 1.6}, {0.3, 2.2}};

bool isClosed(double gap, double length, double diag) {
    return std::any_of(std::begin(closures), std::end(closures),
                       [&](const Closure& c) { return gap < c.gap * diag && length > c.length * diag; });
}

}  // namespace

std::optional<Result> recognize(const Points& points, bool yUp) {
    Points p;
    p.reserve(points.size());
    for (const Point& q : points)
        if (p.empty() || distance(p.back(), q) > duplicateDistance) p.push_back(q);
    if (p.size() < minPoints) return std::nullopt;

    const Rect box = bounds(p);
    const double diag = std::hypot(box.width, box.height);
    if (diag < minDiagonal) return std::nullopt;

    const double length = pathLength(p);
    const double gap = distance(p.front(), p.back());
    auto answer = isClosed(gap, length, diag) ? closedShape(trimOverlap(p), diag, yUp) : openShape(p, diag, yUp);
    // Coordinates near the limits of double overflow in the fits; such a stroke has no
    // drawable shape rather than one with infinite or undefined points.
    if (answer && !std::all_of(answer->points.begin(), answer->points.end(), [](Point q) {
            return std::isfinite(q.x) && std::isfinite(q.y);
        }))
        return std::nullopt;
    return answer;
}

}  // namespace ShapeRecognizer
