#include "shapes/Templates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "shapes/Angles.h"
#include "shapes/Geometry.h"
#include "shapes/Resample.h"

namespace ShapeRecognizer {

namespace {

constexpr int heartSamples = 200;
// Strokes whose box is this small in either direction, or this elongated, are not compared.
constexpr double minSide = 4;
constexpr double maxAspect = 2.2;
// Best mean distance below which a template matches.
constexpr double matchScore = 0.085;
// Tilts tried: 0.1·k radians for k = −3 … 3.
constexpr int maxTilt = 3;
constexpr double tiltStep = 0.1;

Points normalised(const Points& points, const Rect& box) {
    Points out;
    out.reserve(points.size());
    for (const Point& p : points) out.push_back({(p.x - box.x) / box.width, (p.y - box.y) / box.height});
    return out;
}

Points flippedY(Points points) {
    for (Point& p : points) p.y = 1 - p.y;
    return points;
}

Points turned(const Points& points, Point c, double a) {
    const double ca = std::cos(a), sa = std::sin(a);
    Points out;
    out.reserve(points.size());
    for (const Point& p : points) {
        const double dx = p.x - c.x, dy = p.y - c.y;
        out.push_back({c.x + (ca * dx - sa * dy), c.y + (sa * dx + ca * dy)});
    }
    return out;
}

Points heartCurve() {
    Points curve;
    curve.reserve(heartSamples);
    for (int i = 0; i < heartSamples; ++i) {
        const double t = Angle::twoPi * i / heartSamples;
        const double s = std::sin(t);
        curve.push_back(
            {16 * (s * s * s), 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)});
    }
    return curve;
}

// A lower bound of distance(a, b) that is cheap: the octagonal norm, never more than the
// computed hypot (the factor stays below 1/√2 by far more than any rounding).
double distanceFloor(Point a, Point b) {
    const double dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    return std::max(std::max(dx, dy), 0.7071 * (dx + dy));
}

// Walks one alignment, adding measure(q[i], tp[j]) term by term, and tells whether the
// running mean stayed at or below best; total receives the sum where the walk stopped.
template <double (*Measure)(Point, Point)>
bool withinBest(const Points& q, const Points& tp, size_t s, int dir, double best, double& total) {
    const size_t n = q.size();
    const auto count = static_cast<double>(n);
    double sum = 0;
    size_t j = s;
    for (size_t i = 0; i < n; ++i) {
        sum += Measure(q[i], tp[j]);
        if (sum / count > best) {
            total = sum;
            return false;
        }
        j = dir > 0 ? (j + 1 == n ? 0 : j + 1) : (j == 0 ? n - 1 : j - 1);
    }
    total = sum;
    return true;
}

// min(ceiling, the smallest mean distance between q and tp over every cyclic alignment in both
// directions). An alignment is abandoned as soon as its running mean exceeds the best so far,
// which leaves the best unchanged; an alignment is therefore skipped outright when a pass over
// the cheap lower bounds already exceeds it (floating-point sums of smaller terms are never
// larger). Starting from a finite ceiling instead of +∞ likewise only abandons alignments that
// could not go below it, so every score under the ceiling comes out exactly as from the plain
// walk started at +∞.
double alignmentScore(const Points& q, const Points& tp, double ceiling) {
    const auto count = static_cast<double>(q.size());
    double best = ceiling;
    for (int dir : {1, -1}) {
        for (size_t s = 0; s < q.size(); ++s) {
            double sum = 0;
            if (!withinBest<distanceFloor>(q, tp, s, dir, best, sum)) continue;
            withinBest<distance>(q, tp, s, dir, best, sum);
            best = std::min(best, sum / count);
        }
    }
    return best;
}

// matchTemplatesOnce with the answer limited to scores below ceiling (at most matchScore):
// matchTemplates only keeps a tilt that beats the best one so far, so the alignment may stop
// at that score as well.
std::optional<TemplateMatch> matchBelow(const Points& points, bool yUp, double ceiling) {
    const Rect box = bounds(points);
    const double w = box.width, h = box.height;
    if (!(w > minSide && h > minSide && std::max(w, h) / std::min(w, h) < maxAspect)) return std::nullopt;
    const Points q = normalised(points, box);

    // The first template below the ceiling wins unless a later one scores strictly less.
    const Template* match = nullptr;
    double best = ceiling;
    for (const Template& t : templates()) {
        if (t.points.size() != q.size()) continue;
        const double score = alignmentScore(q, yUp ? t.points : flippedY(t.points), best);
        if (score < best) {
            match = &t;
            best = score;
        }
    }
    if (!match) return std::nullopt;

    Points outline;
    outline.reserve(match->exact.size() + 1);
    for (const Point& p : yUp ? match->exact : flippedY(match->exact))
        outline.push_back({box.x + w * p.x, box.y + h * p.y});
    return TemplateMatch{closedFigure(match->name, std::move(outline)), best};
}

}  // namespace

Template make(std::string name, const Points& points, const std::optional<Points>& exact) {
    const Rect box = bounds(points);
    return {std::move(name), ringResample(normalised(points, box)), normalised(exact.value_or(points), box)};
}

const std::vector<Template>& templates() {
    // A function-local static is initialised exactly once, also under concurrent first calls.
    static const std::vector<Template> table{make("corazon", heartCurve())};
    return table;
}

std::optional<TemplateMatch> matchTemplatesOnce(const Points& points, bool yUp) {
    return matchBelow(points, yUp, matchScore);
}

std::optional<Result> matchTemplates(const Points& ring, bool yUp) {
    const Point c = mean(ring);
    std::optional<Result> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (int k = -maxTilt; k <= maxTilt; ++k) {
        const double a = tiltStep * k;
        auto found = matchBelow(turned(ring, c, a), yUp, std::min(matchScore, bestScore));
        if (found) {
            bestScore = found->score;
            best = Result{found->result.name, turned(found->result.points, c, -a)};
        }
    }
    return best;
}

}  // namespace ShapeRecognizer
