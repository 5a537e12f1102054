#include "shapes/Corners.h"

#include "shapes/Angles.h"
#include "shapes/Geometry.h"

namespace ShapeRecognizer {

namespace {

// Corners are judged over this many ring places on either side.
constexpr size_t reach = 4;

size_t wrap(size_t i, std::ptrdiff_t offset, size_t n) {
    const auto m = static_cast<std::ptrdiff_t>(n);
    return static_cast<size_t>(((static_cast<std::ptrdiff_t>(i) + offset) % m + m) % m);
}

bool crosses(Point a, Point b, Point c, Point d) {
    return cross(b - a, c - a) * cross(b - a, d - a) < 0 && cross(d - c, a - c) * cross(d - c, b - c) < 0;
}

}  // namespace

double turningAngle(Point a, Point b, Point c) { return angleBetween(b - a, c - b).value_or(0.0); }

std::vector<size_t> findCorners(const Points& ring) {
    const size_t n = ring.size();
    constexpr auto r = static_cast<std::ptrdiff_t>(reach);
    std::vector<double> turn(n);
    for (size_t i = 0; i < n; ++i) turn[i] = turningAngle(ring[wrap(i, -r, n)], ring[i], ring[wrap(i, r, n)]);
    std::vector<size_t> corners;
    for (size_t i = 0; i < n; ++i) {
        if (!(turn[i] > Angle::deg55)) continue;
        bool peak = true;
        for (std::ptrdiff_t o = 1; o <= r && peak; ++o)
            peak = turn[i] > turn[wrap(i, -o, n)] && turn[i] >= turn[wrap(i, o, n)];
        if (peak) corners.push_back(i);
    }
    return corners;
}

bool isSimple(const Points& polygon) {
    const size_t m = polygon.size();
    if (m < 4) return true;
    for (size_t i = 0; i < m; ++i) {
        for (size_t j = i + 2; j < m; ++j) {
            if (i == 0 && j == m - 1) continue;
            if (crosses(polygon[i], polygon[i + 1], polygon[j], polygon[(j + 1) % m])) return false;
        }
    }
    return true;
}

}  // namespace ShapeRecognizer
