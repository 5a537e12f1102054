#include "shapes/Geometry.h"

#include <algorithm>
#include <cmath>

namespace ShapeRecognizer {

Rect bounds(const Points& points) {
    double minX = points.front().x, maxX = minX;
    double minY = points.front().y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

double pathLength(const Points& points) {
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    return total;
}

Point mean(const Points& points) {
    double sx = 0, sy = 0;
    for (const Point& p : points) {
        sx += p.x;
        sy += p.y;
    }
    const auto n = static_cast<double>(points.size());
    return {sx / n, sy / n};
}

double segmentDistance(Point p, Point a, Point b) {
    const Point d = b - a;
    const double lengthSquared = dot(d, d);
    Point nearest = a;
    if (lengthSquared > 0) {
        const double t = std::clamp(dot(p - a, d) / lengthSquared, 0.0, 1.0);
        nearest = a + d * t;
    }
    return distance(p, nearest);
}

double polygonDistance(const Points& points, const Points& polygon) {
    const size_t m = polygon.size();
    double total = 0;
    for (const Point& p : points) {
        double best = segmentDistance(p, polygon[0], polygon[1 % m]);
        for (size_t i = 1; i < m; ++i) best = std::min(best, segmentDistance(p, polygon[i], polygon[(i + 1) % m]));
        total += best;
    }
    return total / static_cast<double>(points.size());
}

double snapAngle(double angle, double base, double step, double tolerance) {
    // std::round takes halves away from zero.
    const double candidate = base + std::round((angle - base) / step) * step;
    return std::abs(angle - candidate) < tolerance ? candidate : angle;
}

double principalAngle(const Points& points) {
    const Point c = mean(points);
    double sxx = 0, syy = 0, sxy = 0;
    for (const Point& p : points) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    return 0.5 * std::atan2(2 * sxy, sxx - syy);
}

std::optional<double> angleBetween(Point u, Point v) {
    const double lu = length(u), lv = length(v);
    if (lu == 0 || lv == 0) return std::nullopt;
    return std::acos(std::clamp(dot(u, v) / (lu * lv), -1.0, 1.0));
}

}  // namespace ShapeRecognizer
