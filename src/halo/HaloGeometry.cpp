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

double alphaAt(double distance, const PulseState& pulse, double pixel) {
    // The ring masks stack as layers do: each lets through its alpha of what the others left.
    double clear = 1;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const double width = rings[i].first * (i == 0 ? 1 : pulse.factor);
        clear *= 1 - rings[i].second * coverage(distance, width / 2, pixel);
    }
    const double glow = (1 - clear) * pulse.glowOpacity;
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
