#pragma once

#include <QColor>
#include <QRectF>
#include <array>
#include <optional>
#include <utility>

// The halo's numbers over plain values: its colours, the rings of its glow, the pulse and the turn.
namespace HaloGeometry {

// Six colours spread evenly around the conic gradient; the last repeats the first, so the wheel
// closes without a seam.
const std::array<QColor, 6>& colors();
// The glow's strokes from the inside out: (width in points, alpha). Each is centred on the
// selection's edge, so it reaches half its width outwards.
inline constexpr std::array<std::pair<double, double>, 7> rings{
    {{4, 0.8}, {10, 0.5}, {18, 0.32}, {28, 0.2}, {42, 0.12}, {60, 0.07}, {84, 0.04}}};

inline constexpr double kTurnSeconds = 7;  // one full turn of the gradient
inline constexpr double kGlowOpacity = 0.85;
inline constexpr double kLineWidth = 2;  // the bright line just outside the edge
inline constexpr double kStrongFactor = 1.6, kStrongSeconds = 0.5;
inline constexpr double kGentleFactor = 1.45, kGentleSeconds = 0.9;
inline constexpr double kPulsePeak = 0.28;  // the pulse's peak, as a fraction of its duration
// How far the halo can reach outside the selection: the widest ring at the strongest pulse.
inline constexpr double kReach = 84 * kStrongFactor / 2 + 1;
// How far it reaches at rest: the widest ring's half.
inline constexpr double kRestReach = 84.0 / 2 + 1;
// Beyond this only the two faintest rings remain (under 10 % opacity): their turn is not seen from
// one frame to the next, so most frames leave them as they were.
inline constexpr double kNearReach = 22;

// A selection the halo shows around: wider and higher than 2 points.
bool usable(const std::optional<QRectF>& rect);

// Where the gradient's first colour points at a time since the turn started, in radians,
// counter-clockwise from the positive x axis in y-up coordinates: straight up at 0.
double startAngle(double seconds);

// The ring widths' factor and the glow's opacity at a time into a pulse; (1, 0.85) outside it.
struct PulseState {
    double factor = 1;
    double glowOpacity = kGlowOpacity;
};
PulseState pulseAt(double seconds, bool strong);
double pulseSeconds(bool strong);

// The opacity of the halo at a distance outside the selection's edge (points), with every ring but
// the first widened by factor: the 2-pt line over the glow, which fades evenly through the levels
// of the stacked rings. Pixel is the pixel's side in points, over which the line's edge is smoothed.
double alphaAt(double distance, const PulseState& pulse, double pixel);

// The colour of the conic gradient at an angle (y-up radians) when the first colour points at start.
QColor colorAt(double angle, double start);

}  // namespace HaloGeometry
