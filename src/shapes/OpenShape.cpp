#include "shapes/OpenShape.h"

#include <algorithm>
#include <cmath>

#include "shapes/Angles.h"
#include "shapes/Arc.h"
#include "shapes/Geometry.h"
#include "shapes/Resample.h"

namespace ShapeRecognizer {

namespace {

constexpr size_t resampleCount = 64;

// A line's chord must exceed this share of the diagonal.
constexpr double lineChord = 0.5;
// Largest deviation from the chord: this share of it plus a fixed tolerance in points.
constexpr double lineDeviation = 0.05;
constexpr double lineDeviationSlack = 2;
// The smoothed path may be this much longer than the chord (rejects zigzags).
constexpr double lineLength = 1.1;

constexpr double arrowSimplify = 0.06;
constexpr size_t arrowMinVertices = 3;
constexpr size_t arrowMaxVertices = 6;
constexpr double arrowShaft = 0.55;
constexpr double arrowHeadLength = 1.2;
constexpr double arrowHeadReach = 0.45;
constexpr double arrowStraightness = 0.08;
constexpr double arrowStraightnessSlack = 2;
// rs points this close to the tip mark where the shaft ends.
constexpr double arrowTipContact = 0.5;
constexpr double arrowBarbReach = 0.08;
constexpr double arrowBarbAngle = Angle::deg75;
// The drawn head: barbs of 0.22 of the shaft within [12, 60], 0.5 rad either side.
constexpr double barbShare = 0.22;
constexpr double barbMin = 12;
constexpr double barbMax = 60;
constexpr double barbSpread = 0.5;

constexpr double checkMinAngle = Angle::deg45;
constexpr double checkMaxAngle = Angle::deg120;
constexpr double checkArmRatio = 1.2;
constexpr double checkFirstArm = 0.15;
constexpr double checkStraightness = 0.05;
constexpr double checkLength = 1.35;

}  // namespace

Points snapLine(Point a, Point b) {
    const double alpha = direction(b - a);
    const double candidate = std::round(alpha / Angle::deg45) * Angle::deg45;
    if (!(std::abs(alpha - candidate) < Angle::deg4)) return {a, b};
    const double len = distance(a, b);
    return {a, {a.x + len * std::cos(candidate), a.y + len * std::sin(candidate)}};
}

std::optional<Result> openShape(const Points& points, double diag, bool yUp) {
    const Point first = points.front(), last = points.back();
    const double chord = distance(first, last);
    const double smoothLength = pathLength(smooth(points));
    if (chord > lineChord * diag) {
        double maxDev = 0;
        for (const Point& p : points) maxDev = std::max(maxDev, segmentDistance(p, first, last));
        if (maxDev < lineDeviation * chord + lineDeviationSlack && smoothLength < lineLength * chord)
            return Result{"linea", snapLine(first, last)};
    }
    const Points rs = resample(points, resampleCount);
    if (auto arrow = arrowShape(rs, diag)) return arrow;
    if (auto check = checkShape(rs, diag, yUp)) return check;
    return arcShape(rs);
}

std::optional<Result> arrowShape(const Points& rs, double diag) {
    const Points s = simplify(rs, arrowSimplify * diag);
    if (s.size() < arrowMinVertices || s.size() > arrowMaxVertices) return std::nullopt;
    const Point tail = s[0], tip = s[1];
    const double shaft = distance(tail, tip);
    if (!(shaft > arrowShaft * diag)) return std::nullopt;

    const Points head(s.begin() + 1, s.end());
    if (!(pathLength(head) < arrowHeadLength * shaft)) return std::nullopt;
    for (const Point& p : head)
        if (!(distance(p, tip) < arrowHeadReach * shaft)) return std::nullopt;

    const auto contact =
        std::find_if(rs.begin(), rs.end(), [&](Point p) { return distance(p, tip) < arrowTipContact; });
    if (contact != rs.end()) {
        const double tolerance = arrowStraightness * shaft + arrowStraightnessSlack;
        for (auto it = rs.begin(); it <= contact; ++it)
            if (!(segmentDistance(*it, tail, tip) < tolerance)) return std::nullopt;
    }

    const bool barbed = std::any_of(s.begin() + 2, s.end(), [&](Point b) {
        if (!(distance(b, tip) > arrowBarbReach * shaft)) return false;
        return angleBetween(tail - tip, b - tip).value_or(0.0) < arrowBarbAngle;
    });
    if (!barbed) return std::nullopt;

    double barb = barbShare * shaft;
    if (barb <= barbMin)
        barb = barbMin;
    else if (barb > barbMax)
        barb = barbMax;
    const double beta = direction(tip - tail);
    const Point p1{tip.x - barb * std::cos(beta - barbSpread), tip.y - barb * std::sin(beta - barbSpread)};
    const Point p2{tip.x - barb * std::cos(beta + barbSpread), tip.y - barb * std::sin(beta + barbSpread)};
    return Result{"flecha", {tail, tip, p1, tip, p2}};
}

std::optional<Result> checkShape(const Points& rs, double diag, bool yUp) {
    const size_t n = rs.size();
    // The bottom vertex is the lowest point on screen; the earliest wins on ties.
    size_t v = 0;
    for (size_t i = 1; i < n; ++i)
        if (yUp ? rs[i].y < rs[v].y : rs[i].y > rs[v].y) v = i;
    if (!(v >= 3 && v + 3 < n)) return std::nullopt;

    const Point a = rs[0], bottom = rs[v], b = rs[n - 1];
    const double l1 = distance(a, bottom), l2 = distance(b, bottom);
    if (l1 == 0 || l2 == 0) return std::nullopt;
    const auto angle = angleBetween(a - bottom, b - bottom);
    if (!angle || !(*angle > checkMinAngle && *angle < checkMaxAngle)) return std::nullopt;
    if (!(checkArmRatio * l1 < l2 && checkFirstArm * diag < l1)) return std::nullopt;

    const bool upright =
        yUp ? (b.y > a.y && bottom.y < a.y && bottom.y < b.y) : (b.y < a.y && bottom.y > a.y && bottom.y > b.y);
    if (!upright) return std::nullopt;

    double deviation = 0;
    for (const Point& p : rs) deviation += std::min(segmentDistance(p, a, bottom), segmentDistance(p, bottom, b));
    if (!(deviation / static_cast<double>(n) / diag < checkStraightness)) return std::nullopt;
    if (!(pathLength(smooth(rs)) < checkLength * (l1 + l2))) return std::nullopt;
    return Result{"visto", {a, bottom, b}};
}

}  // namespace ShapeRecognizer
