#include "shapes/Resample.h"

#include <algorithm>

#include "shapes/Geometry.h"

namespace ShapeRecognizer {

Points trimOverlap(const Points& points) {
    const size_t n = points.size();
    const size_t start = 3 * n / 4;
    if (n == 0 || start >= n - 1) return points;
    size_t best = n - 1;
    double bestDistance = distance(points[n - 1], points[0]);
    for (size_t i = start; i < n; ++i) {
        const double d = distance(points[i], points[0]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return Points(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(best) + 1);
}

Points resample(const Points& points, size_t n) {
    const double total = pathLength(points);
    if (points.size() < 2 || !(total > 0) || n < 2) return points;
    const double interval = total / static_cast<double>(n - 1);
    Points out{points.front()};
    out.reserve(n + 1);
    double walked = 0;
    Point prev = points.front();
    // Points beyond the n-th are never returned, so the walk stops there. This also bounds
    // the walk when coordinates are so large that a step of one interval rounds to nothing.
    for (size_t i = 1; i < points.size() && out.size() < n; ++i) {
        const Point q = points[i];
        const double d = distance(prev, q);
        if (d > 0 && walked + d >= interval) {
            Point r = prev + (q - prev) * ((interval - walked) / d);
            out.push_back(r);
            double e = distance(r, q);
            while (e > 0 && e >= interval && out.size() < n) {
                r = r + (q - r) * (interval / e);
                out.push_back(r);
                e = distance(r, q);
            }
            walked = e;
        } else {
            walked += d;
        }
        prev = q;
    }
    while (out.size() < n) out.push_back(points.back());
    out.resize(n);
    return out;
}

Points ringResample(const Points& points) {
    Points loop = points;
    loop.push_back(points.front());
    Points ring = resample(loop, 65);
    ring.pop_back();
    return ring;
}

Points smooth(const Points& points) {
    const size_t n = points.size();
    if (n < 5) return points;
    Points out(points);
    for (size_t i = 1; i + 1 < n; ++i) {
        const size_t lo = i < 2 ? 0 : i - 2;
        const size_t hi = std::min(i + 2, n - 1);
        double sx = 0, sy = 0;
        for (size_t j = lo; j <= hi; ++j) {
            sx += points[j].x;
            sy += points[j].y;
        }
        const auto count = static_cast<double>(hi - lo + 1);
        out[i] = {sx / count, sy / count};
    }
    return out;
}

namespace {

// Appends the kept points of points[first..last] except points[last] itself.
void keepBetween(const Points& points, size_t first, size_t last, double epsilon, Points& out) {
    if (last - first < 2) {
        out.push_back(points[first]);
        return;
    }
    size_t farthest = first + 1;
    double farthestDistance = segmentDistance(points[farthest], points[first], points[last]);
    for (size_t i = first + 2; i < last; ++i) {
        const double d = segmentDistance(points[i], points[first], points[last]);
        if (d > farthestDistance) {
            farthest = i;
            farthestDistance = d;
        }
    }
    if (!(farthestDistance > epsilon)) {
        out.push_back(points[first]);
        return;
    }
    keepBetween(points, first, farthest, epsilon, out);
    keepBetween(points, farthest, last, epsilon, out);
}

}  // namespace

Points simplify(const Points& points, double epsilon) {
    if (points.size() < 3) return points;
    Points out;
    keepBetween(points, 0, points.size() - 1, epsilon, out);
    out.push_back(points.back());
    return out;
}

}  // namespace ShapeRecognizer
