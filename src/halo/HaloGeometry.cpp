#include "halo/HaloGeometry.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

namespace HaloGeometry {

namespace {

constexpr double kTwoPi = 2 * M_PI;

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

// The share of a pixel centred at distance d that lies inside [0, edge].
double coverage(double d, double edge, double pixel) { return std::clamp((edge - d) / pixel + 0.5, 0.0, 1.0); }

double mix(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

const std::array<QColor, 6>& colors() {
    static const std::array<QColor, 6> list{rgb(0.31, 0.49, 1.0), rgb(0.55, 0.36, 0.96), rgb(0.91, 0.29, 0.85),
                                            rgb(0.48, 0.40, 1.0), rgb(0.22, 0.78, 1.0),  rgb(0.31, 0.49, 1.0)};
    return list;
}

bool usable(const std::optional<QRectF>& rect) { return rect && rect->width() > 2 && rect->height() > 2; }

double startAngle(double seconds) {
    const double turns = seconds / kTurnSeconds;
    return M_PI / 2 + kTwoPi * (turns - std::floor(turns));
}

double pulseSeconds(bool strong) { return strong ? kStrongSeconds : kGentleSeconds; }

PulseState pulseAt(double seconds, bool strong) {
    const double duration = pulseSeconds(strong);
    if (seconds < 0 || seconds >= duration) return {};
    const double peak = strong ? kStrongFactor : kGentleFactor;
    const double t = seconds / duration;
    if (t < kPulsePeak) {
        const double u = t / kPulsePeak;
        return {mix(1, peak, QEasingCurve(QEasingCurve::OutQuad).valueForProgress(u)), mix(kGlowOpacity, 1, u)};
    }
    const double u = (t - kPulsePeak) / (1 - kPulsePeak);
    return {mix(peak, 1, QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(u)), mix(1, kGlowOpacity, u)};
}

namespace {

// How far each ring reaches outwards, and the glow's opacity between one ring's reach and the
// next's, where the stacked rings are constant: the ring masks stack as layers do, each letting
// through its alpha of what the others left.
struct Steps {
    std::array<double, rings.size()> reach{};
    std::array<double, rings.size()> inside{};  // the glow at distances up to reach[i]
};

Steps steps(const PulseState& pulse) {
    Steps s;
    for (std::size_t i = 0; i < rings.size(); ++i) s.reach[i] = rings[i].first * (i == 0 ? 1 : pulse.factor) / 2;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        double clear = 1;
        for (std::size_t j = i; j < rings.size(); ++j) clear *= 1 - rings[j].second;
        s.inside[i] = 1 - clear;
    }
    return s;
}

}  // namespace

double alphaAt(double distance, const PulseState& pulse, double pixel) {
    // Stacked as they are, the rings' hard edges make concentric steps of the glow, each several
    // points wide, which show as bands. The glow instead runs in straight lines through the middles
    // of those steps, from the strongest step, held up to its middle, to nothing at the widest
    // ring's reach: the same glow, without the edges.
    const Steps s = steps(pulse);
    const std::size_t last = rings.size() - 1;
    double glow = 0;
    const auto middle = [&](std::size_t i) { return i == 0 ? s.reach[0] / 2 : (s.reach[i - 1] + s.reach[i]) / 2; };
    if (distance <= middle(0)) {
        glow = s.inside[0];
    } else if (distance >= s.reach[last]) {
        glow = 0;
    } else {
        std::size_t i = 0;
        while (i < last && distance > middle(i + 1)) ++i;
        const double from = middle(i);
        const double to = i < last ? middle(i + 1) : s.reach[last];
        const double end = i < last ? s.inside[i + 1] : 0;
        glow = mix(s.inside[i], end, (distance - from) / (to - from));
    }
    glow *= pulse.glowOpacity;
    const double line = coverage(distance, kLineWidth, pixel);
    return line + (1 - line) * glow;
}

QColor colorAt(double angle, double start) {
    double t = (angle - start) / kTwoPi;
    t -= std::floor(t);
    const double scaled = t * double(colors().size() - 1);
    const auto index = std::min(std::size_t(scaled), colors().size() - 2);
    const double f = scaled - double(index);
    const QColor& a = colors()[index];
    const QColor& b = colors()[index + 1];
    return QColor::fromRgbF(float(mix(a.redF(), b.redF(), f)), float(mix(a.greenF(), b.greenF(), f)),
                            float(mix(a.blueF(), b.blueF(), f)));
}

}  // namespace HaloGeometry
