#include "shapes/Quadrilateral.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "shapes/Angles.h"
#include "shapes/Geometry.h"

namespace ShapeRecognizer {

namespace {

// How far a rectangle's corner may stray from a right angle (inclusive).
constexpr double cornerTolerance = Angle::deg20;
// Rectangles tilted less than this are drawn level.
constexpr double levelTolerance = Angle::deg7;
// Relative side difference below which a rectangle is a square.
constexpr double squareTolerance = 0.08;
// Tilts this close to 45° make a near-square stand on its corner.
constexpr double diamondTolerance = Angle::deg10;
// Relative side difference up to which a 45° oblong still becomes a square on its corner.
constexpr double diamondSquareTolerance = 0.2;
// Relative difference of each rhombus side from the mean side.
constexpr double rhombusSideTolerance = 0.2;
// How far the rhombus diagonals may stray from perpendicular.
constexpr double diagonalTolerance = Angle::deg15;
// Mean distance of the ring from the inscribed rhombus, relative to the diagonal.
constexpr double axesRhombusFit = 0.03;

double rightAngleDeviation(Point u, Point v) {
    const auto angle = angleBetween(u, v);
    return angle ? std::abs(*angle - Angle::deg90) : Angle::deg90;
}

Point along(Point centre, double u, double v, double c, double s) {
    return {centre.x + u * c + v * -s, centre.y + u * s + v * c};
}

}  // namespace

std::optional<RectangleFit> rectangle(const Points& polygon) {
    for (size_t i = 0; i < 4; ++i) {
        const Point p = polygon[i];
        if (!(rightAngleDeviation(polygon[(i + 3) % 4] - p, polygon[(i + 1) % 4] - p) <= cornerTolerance))
            return std::nullopt;
    }
    const Point centre = mean(polygon);

    double sumSin = 0, sumCos = 0;
    for (size_t i = 0; i < 4; ++i) {
        const Point side = polygon[(i + 1) % 4] - polygon[i];
        const double phi = direction(side), w = length(side);
        sumSin += w * std::sin(4 * phi);
        sumCos += w * std::cos(4 * phi);
    }
    double theta = 0.25 * std::atan2(sumSin, sumCos);
    if (std::abs(theta) < levelTolerance) theta = 0;

    double s = std::sin(theta), c = std::cos(theta);
    double a = 0, b = 0;
    for (const Point& p : polygon) {
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        a += std::abs(c * dx + s * dy);
        b += std::abs(c * dy - s * dx);
    }
    a /= 4;
    b /= 4;

    const bool square = std::abs(a - b) < squareTolerance * std::max(a, b);
    if (square) a = b = (a + b) / 2;

    bool diamond = false;
    if (std::abs(std::abs(theta) - Angle::deg45) < diamondTolerance) {
        const bool nearSquare = square || std::abs(a - b) < diamondSquareTolerance * std::max(a, b);
        if (nearSquare) {
            if (!square) a = b = (a + b) / 2;
            theta = theta < 0 ? -Angle::deg45 : Angle::deg45;
            diamond = true;
        }
    }
    s = std::sin(theta);
    c = std::cos(theta);
    return RectangleFit{{along(centre, -a, -b, c, s), along(centre, a, -b, c, s), along(centre, a, b, c, s),
                         along(centre, -a, b, c, s)},
                        diamond};
}

std::optional<Points> rhombus(const Points& polygon) {
    std::array<double, 4> sides{};
    for (size_t i = 0; i < 4; ++i) sides[i] = distance(polygon[i], polygon[(i + 1) % 4]);
    const double m = (sides[0] + sides[1] + sides[2] + sides[3]) / 4;
    for (double side : sides)
        if (!(std::abs(side - m) < rhombusSideTolerance * m)) return std::nullopt;

    const Point d1 = polygon[2] - polygon[0], d2 = polygon[3] - polygon[1];
    if (!(rightAngleDeviation(d1, d2) < diagonalTolerance)) return std::nullopt;

    const Point centre = mean(polygon);
    const double phi = snapAngle(direction(d1), 0, Angle::deg90, Angle::deg8);
    const double h1 = length(d1) / 2, h2 = length(d2) / 2;
    const Point e1{std::cos(phi), std::sin(phi)}, e2{-std::sin(phi), std::cos(phi)};
    return Points{centre + e1 * h1, centre + e2 * h2, centre - e1 * h1, centre - e2 * h2};
}

std::optional<Points> rhombusByAxes(const Points& ring, double diag) {
    const Point mid = mean(ring);
    const double theta = snapAngle(principalAngle(ring), 0, Angle::deg90, Angle::deg8);
    const double s = std::sin(theta), c = std::cos(theta);
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const double dx = ring[i].x - mid.x, dy = ring[i].y - mid.y;
        const double u = c * dx + s * dy, v = c * dy - s * dx;
        if (i == 0) {
            minU = maxU = u;
            minV = maxV = v;
        }
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    const double a = (maxU - minU) / 2, b = (maxV - minV) / 2;
    const double mu = (maxU + minU) / 2, mv = (maxV + minV) / 2;
    const Point centre{mid.x + c * mu - s * mv, mid.y + s * mu + c * mv};
    if (!(a > 4 && b > 4)) return std::nullopt;

    const Point e1{c, s}, e2{-s, c};
    Points v{centre + e1 * a, centre + e2 * b, centre - e1 * a, centre - e2 * b};
    if (!(polygonDistance(ring, v) / diag < axesRhombusFit)) return std::nullopt;
    return v;
}

}  // namespace ShapeRecognizer
