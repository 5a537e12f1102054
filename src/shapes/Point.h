#pragma once

#include <cmath>
#include <vector>

namespace ShapeRecognizer {

// A point of a stroke in the caller's coordinate space (64-bit floats).
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// An axis-aligned box: origin at its smallest x and y.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

using Points = std::vector<Point>;

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }

inline double dot(Point u, Point v) { return u.x * v.x + u.y * v.y; }
inline double cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }
inline double length(Point v) { return std::hypot(v.x, v.y); }
inline double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
// atan2 of a vector: its direction in radians.
inline double direction(Point v) { return std::atan2(v.y, v.x); }

}  // namespace ShapeRecognizer
