#include "shapes/EllipseFit.h"

#include <algorithm>
#include <cmath>

#include "shapes/Angles.h"
#include "shapes/Geometry.h"

namespace ShapeRecognizer {

namespace {

// Semi-axes this short or shorter are no ellipse.
constexpr double minSemiAxis = 4;
// Axes closer than this ratio are drawn as a circle.
constexpr double circleRatio = 1.15;
constexpr int outlineSteps = 72;

struct Frame {
    double s, c;
    Point toLocal(Point p, Point origin) const {
        return {c * (p.x - origin.x) + s * (p.y - origin.y), c * (p.y - origin.y) - s * (p.x - origin.x)};
    }
};

struct Fit {
    double a, b;
    Point centre;
};

double radialError(const Points& ring, const Frame& frame, const Fit& fit) {
    double total = 0;
    for (const Point& p : ring) {
        const Point l = frame.toLocal(p, fit.centre);
        const double u = l.x / fit.a, v = l.y / fit.b;
        total += std::abs(std::sqrt(u * u + v * v) - 1);
    }
    return total / static_cast<double>(ring.size());
}

}  // namespace

std::optional<EllipseFit> ellipseFit(const Points& ring) {
    const auto n = static_cast<double>(ring.size());
    const Point centre = mean(ring);
    const double theta = principalAngle(ring);
    const Frame frame{std::sin(theta), std::cos(theta)};

    double suu = 0, svv = 0;
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point l = frame.toLocal(ring[i], centre);
        suu += l.x * l.x;
        svv += l.y * l.y;
        if (i == 0) {
            minU = maxU = l.x;
            minV = maxV = l.y;
        }
        minU = std::min(minU, l.x);
        maxU = std::max(maxU, l.x);
        minV = std::min(minV, l.y);
        maxV = std::max(maxV, l.y);
    }
    const Fit moment{std::sqrt(2 * suu / n), std::sqrt(2 * svv / n), centre};
    const double mu = (maxU + minU) / 2, mv = (maxV + minV) / 2;
    const Fit box{(maxU - minU) / 2,
                  (maxV - minV) / 2,
                  {centre.x + frame.c * mu - frame.s * mv, centre.y + frame.s * mu + frame.c * mv}};
    if (!(std::min({moment.a, moment.b, box.a, box.b}) > minSemiAxis)) return std::nullopt;

    const double momentErr = radialError(ring, frame, moment);
    const double boxErr = radialError(ring, frame, box);
    Fit kept = boxErr < momentErr ? box : moment;
    const double err = boxErr < momentErr ? boxErr : momentErr;

    double phi = theta;
    const char* name = "elipse";
    if (std::max(kept.a, kept.b) / std::min(kept.a, kept.b) < circleRatio) {
        kept.a = kept.b = (kept.a + kept.b) / 2;
        phi = 0;
        name = "circulo";
    }
    phi = snapAngle(phi, 0, Angle::deg90, Angle::deg8);
    const double cp = std::cos(phi), sp = std::sin(phi);
    Points outline;
    outline.reserve(outlineSteps + 1);
    for (int i = 0; i <= outlineSteps; ++i) {
        const double t = Angle::twoPi * i / outlineSteps;
        const double ca = kept.a * std::cos(t), sb = kept.b * std::sin(t);
        outline.push_back({kept.centre.x + cp * ca - sp * sb, kept.centre.y + sp * ca + cp * sb});
    }
    return EllipseFit{{name, std::move(outline)}, err};
}

}  // namespace ShapeRecognizer
