#include "shapes/Arc.h"

#include <algorithm>
#include <cmath>

#include "shapes/Angles.h"
#include "shapes/Geometry.h"

namespace ShapeRecognizer {

namespace {

constexpr double singularDeterminant = 1e-6;
constexpr double minRadius = 4;
// Mean radial deviation from the circle, relative to its radius.
constexpr double arcFit = 0.06;
constexpr double minSweep = Angle::deg50;
constexpr double maxSweep = Angle::deg320;
// A stroke that doubles back travels more angle than it sweeps.
constexpr double maxTravel = 1.15;
// One outline step per 5° of sweep, but never fewer than 12.
constexpr double stepAngle = Angle::deg5;
constexpr int minSteps = 12;

}  // namespace

std::optional<Circle> fitCircle(const Points& points) {
    const Point m = mean(points);
    double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (const Point& p : points) {
        const double u = p.x - m.x, v = p.y - m.y;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        suuu += u * u * u;
        svvv += v * v * v;
        suvv += u * (v * v);
        svuu += v * (u * u);
    }
    const double det = suu * svv - suv * suv;
    if (!(std::abs(det) > singularDeterminant)) return std::nullopt;
    const double ru = (suuu + suvv) / 2, rv = (svvv + svuu) / 2;
    const double uc = (ru * svv - rv * suv) / det;
    const double vc = (rv * suu - ru * suv) / det;
    const double r = std::sqrt(uc * uc + vc * vc + (suu + svv) / static_cast<double>(points.size()));
    if (!(r > minRadius && std::isfinite(r))) return std::nullopt;
    return Circle{{m.x + uc, m.y + vc}, r};
}

std::optional<Result> arcShape(const Points& rs) {
    const auto circle = fitCircle(rs);
    if (!circle) return std::nullopt;
    const Point c = circle->centre;
    const double r = circle->radius;

    double deviation = 0;
    for (const Point& p : rs) deviation += std::abs(distance(p, c) - r);
    if (!(deviation / static_cast<double>(rs.size()) / r < arcFit)) return std::nullopt;

    const double a0 = direction(rs[0] - c);
    double sweep = 0, travel = 0, previous = a0;
    for (size_t i = 1; i < rs.size(); ++i) {
        const double angle = direction(rs[i] - c);
        double delta = angle - previous;
        if (delta > Angle::pi)
            delta -= Angle::twoPi;
        else if (delta < -Angle::pi)
            delta += Angle::twoPi;
        sweep += delta;
        travel += std::abs(delta);
        previous = angle;
    }
    const double extent = std::abs(sweep);
    if (!(minSweep < extent && extent < maxSweep && travel < maxTravel * extent)) return std::nullopt;

    const int steps = std::max(minSteps, static_cast<int>(extent / stepAngle));
    Points arc;
    arc.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double gamma = a0 + sweep * i / steps;
        arc.push_back({c.x + r * std::cos(gamma), c.y + r * std::sin(gamma)});
    }
    return Result{"arco", std::move(arc)};
}

}  // namespace ShapeRecognizer
