#pragma once

// Synthetic strokes for the recognizer's tests: figures drawn point by point as a hand would,
// in a y-up frame unless a test mirrors them.
#include <cmath>
#include <numbers>
#include <vector>

#include "shapes/Point.h"

namespace Strokes {

using ShapeRecognizer::Point;
using ShapeRecognizer::Points;

constexpr double pi = std::numbers::pi;

inline double radians(double degrees) { return degrees * pi / 180; }

// Straight from a to b in `steps` equal steps, both ends included.
inline Points segment(Point a, Point b, int steps) {
    Points out;
    for (int i = 0; i <= steps; ++i) out.push_back({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
    return out;
}

// Joins strokes end to start, dropping each repeated joint.
inline Points join(std::initializer_list<Points> parts) {
    Points out;
    for (const Points& part : parts)
        for (const Point& p : part)
            if (out.empty() || !(out.back() == p)) out.push_back(p);
    return out;
}

// A closed polygon through the vertices, back to the first one.
inline Points polygon(const Points& vertices, int stepsPerSide = 16) {
    Points out;
    for (size_t i = 0; i < vertices.size(); ++i) {
        Points side = segment(vertices[i], vertices[(i + 1) % vertices.size()], stepsPerSide);
        side.pop_back();
        out.insert(out.end(), side.begin(), side.end());
    }
    out.push_back(vertices.front());
    return out;
}

// An ellipse about c with semi-axes a, b, tilted by `tilt` radians, from angle `start` through
// `turns` turns in `count` steps (counter-clockwise in a y-up frame).
inline Points ellipse(Point c, double a, double b, double tilt, int count = 96, double turns = 1, double start = 0) {
    Points out;
    for (int i = 0; i <= count; ++i) {
        const double t = start + 2 * pi * turns * i / count;
        const double x = a * std::cos(t), y = b * std::sin(t);
        out.push_back({c.x + x * std::cos(tilt) - y * std::sin(tilt), c.y + x * std::sin(tilt) + y * std::cos(tilt)});
    }
    return out;
}

inline Points circle(Point c, double r, int count = 96) { return ellipse(c, r, r, 0, count); }

// An arc of radius r about c from angle `from` sweeping `sweep` radians.
inline Points arc(Point c, double r, double from, double sweep, int count = 60) {
    Points out;
    for (int i = 0; i <= count; ++i) {
        const double t = from + sweep * i / count;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    return out;
}

// The heart curve scaled by k about c, sampled `count` times from parameter offset `start`,
// in direction dir (+1 or −1), lobes at the top in a y-up frame.
inline Points heart(Point c, double k, int count = 120, double start = 0, int dir = 1) {
    Points out;
    for (int i = 0; i <= count; ++i) {
        const double t = start + dir * 2 * pi * i / count;
        const double s = std::sin(t);
        out.push_back({c.x + k * 16 * s * s * s,
                       c.y + k * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t))});
    }
    return out;
}

inline Points rotated(const Points& points, Point c, double angle) {
    Points out;
    for (const Point& p : points) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        out.push_back(
            {c.x + dx * std::cos(angle) - dy * std::sin(angle), c.y + dx * std::sin(angle) + dy * std::cos(angle)});
    }
    return out;
}

inline Points scaled(const Points& points, double sx, double sy) {
    Points out;
    for (const Point& p : points) out.push_back({p.x * sx, p.y * sy});
    return out;
}

// The same stroke as seen on a screen whose y grows downwards.
inline Points mirroredY(const Points& points) {
    Points out;
    for (const Point& p : points) out.push_back({p.x, -p.y});
    return out;
}

// Regular pentagram tips at radius r about c: tip k at angle first + k·144° (drawing order).
inline Points pentagramTips(Point c, double r, double first) {
    Points tips;
    for (int k = 0; k < 5; ++k) {
        const double a = first + k * 4 * pi / 5;
        tips.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return tips;
}

// A star outline: `count` tips at radius outer, inner corners at radius inner between them.
inline Points starOutline(Point c, double outer, double inner, int count = 5, double first = pi / 2) {
    Points corners;
    for (int k = 0; k < 2 * count; ++k) {
        const double a = first + k * pi / count;
        const double r = k % 2 == 0 ? outer : inner;
        corners.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return corners;
}

}  // namespace Strokes
