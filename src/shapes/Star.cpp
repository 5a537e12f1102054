#include "shapes/Star.h"

#include <array>
#include <cmath>

#include "shapes/Angles.h"
#include "shapes/Corners.h"
#include "shapes/Geometry.h"

namespace ShapeRecognizer {

namespace {

constexpr size_t tips = 5;
// Places on either side over which a tip's sharpness is measured.
constexpr size_t tipReach = 4;
constexpr double tipSharpness = Angle::deg100;
constexpr double pentagramFit = 0.05;
// Pentagon vertices in the order that draws the five crossing lines.
constexpr std::array<int, tips> pentagramOrder{0, 2, 4, 1, 3};
// Places on either side within which a radius peak must be the largest.
constexpr std::ptrdiff_t peakReach = 3;
constexpr double minTipGap = Angle::deg45;
constexpr double maxTipGap = Angle::deg100;
constexpr double maxInnerRatio = 0.7;
constexpr double uprightTolerance = Angle::deg15;

size_t wrap(std::ptrdiff_t i, size_t n) {
    const auto m = static_cast<std::ptrdiff_t>(n);
    return static_cast<size_t>((i % m + m) % m);
}

std::optional<Result> pentagram(const Points& ring, const std::vector<size_t>& corners, double diag, double up) {
    const size_t n = ring.size();
    Points p;
    for (size_t c : corners) {
        const auto ci = static_cast<std::ptrdiff_t>(c), r = static_cast<std::ptrdiff_t>(tipReach);
        const Point a = ring[wrap(ci - r, n)], b = ring[c], e = ring[wrap(ci + r, n)];
        const auto turn = angleBetween(b - a, e - b);
        if (!turn || !(*turn > tipSharpness)) return std::nullopt;
        p.push_back(b);
    }
    if (!(polygonDistance(ring, p) / diag < pentagramFit)) return std::nullopt;
    if (isSimple(p)) return std::nullopt;

    const Point c = center(p);
    double radius = 0;
    for (const Point& tip : p) radius += distance(tip, c);
    radius /= static_cast<double>(tips);
    const double a = snapAngle(direction(p[0] - c), up, Angle::deg72, uprightTolerance);
    Points star;
    for (int m : pentagramOrder) {
        const double angle = a + Angle::twoPi * m / 5;
        star.push_back({c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
    }
    return closedFigure("estrella", std::move(star));
}

std::optional<Result> outline(const Points& ring, double up) {
    const size_t n = ring.size();
    const auto ni = static_cast<std::ptrdiff_t>(n);
    const Point c = center(ring);
    std::vector<double> r(n), sr(n);
    for (size_t i = 0; i < n; ++i) r[i] = distance(ring[i], c);
    double total = 0;
    for (std::ptrdiff_t i = 0; i < ni; ++i) {
        sr[static_cast<size_t>(i)] =
            (r[wrap(i - 2, n)] + r[wrap(i - 1, n)] + r[wrap(i, n)] + r[wrap(i + 1, n)] + r[wrap(i + 2, n)]) / 5;
        total += sr[static_cast<size_t>(i)];
    }
    const double meanRadius = total / static_cast<double>(n);

    std::vector<size_t> peaks;
    for (std::ptrdiff_t i = 0; i < ni; ++i) {
        const double v = sr[static_cast<size_t>(i)];
        if (!(v > meanRadius)) continue;
        bool peak = true;
        for (std::ptrdiff_t o = 1; o <= peakReach && peak; ++o)
            peak = v > sr[wrap(i - o, n)] && v >= sr[wrap(i + o, n)];
        if (peak) peaks.push_back(static_cast<size_t>(i));
    }
    if (peaks.size() != tips) return std::nullopt;

    double outer = 0, inner = 0;
    std::array<double, tips> ang{};
    for (size_t j = 0; j < tips; ++j) {
        const size_t from = peaks[j];
        const size_t to = j + 1 < tips ? peaks[j + 1] : peaks[0] + n;
        double valley = sr[from];
        for (size_t i = from; i <= to; ++i) valley = std::min(valley, sr[i % n]);
        inner += valley;
        outer += r[from];
        ang[j] = direction(ring[from] - c);
    }
    outer /= static_cast<double>(tips);
    inner /= static_cast<double>(tips);

    for (size_t j = 0; j < tips; ++j) {
        double gap = std::abs(ang[(j + 1) % tips] - ang[j]);
        if (gap > Angle::pi) gap = Angle::twoPi - gap;
        if (!(gap > minTipGap && gap < maxTipGap)) return std::nullopt;
    }
    if (!(inner / outer < maxInnerRatio)) return std::nullopt;

    const double a = snapAngle(ang[0], up, Angle::deg72, uprightTolerance);
    double d = ang[1] - ang[0];
    if (d > Angle::pi)
        d -= Angle::twoPi;
    else if (d < -Angle::pi)
        d += Angle::twoPi;
    Points star;
    for (int i = 0; i < 10; ++i) {
        const double t = d >= 0 ? i : -i;
        const double angle = a + t * Angle::pi / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        star.push_back({c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
    }
    return closedFigure("estrella", std::move(star));
}

}  // namespace

Point center(const Points& points) { return mean(points); }

std::optional<Result> starShape(const Points& ring, const std::vector<size_t>& corners, double diag, bool yUp) {
    const double up = yUp ? Angle::pi / 2 : -Angle::pi / 2;
    if (corners.size() == tips) {
        if (auto star = pentagram(ring, corners, diag, up)) return star;
    }
    return outline(ring, up);
}

}  // namespace ShapeRecognizer
