#pragma once

#include <optional>

class QWheelEvent;

// The stroke thickness range, and the wheel's thickness steps: 1 a step up to 12, 2 a step from
// there, so that from the initial 3 the reachable values are 1 to 12 and the even numbers 14 to 36
// (13 is never reached). wheelLineWidth takes one step in the direction of dy; nothing when dy is 0.
inline constexpr double minLineWidth = 1;
inline constexpr double maxLineWidth = 36;
std::optional<double> wheelLineWidth(double lineWidth, double dy);

// The wheel steps once per whole notch turned. A classic wheel's event is one notch; a
// high-resolution wheel sends parts of one (an eighth, say), and a touchpad a stream of small
// movements, which add up. rest is what earlier events turned without completing a step; a turn
// the other way starts afresh.
struct WheelTurn {
    int steps = 0;      // whole notches, positive away from the user
    double rest = 0.0;  // to add to the next event's turn
};
WheelTurn wheelTurn(double rest, double notches);

// A touchpad reports how far the fingers moved, in pixels; this much travel counts as one notch.
inline constexpr double pixelsPerNotch = 50;

// The vertical scroll of a wheel event in wheel notches (Qt reports eighths of a degree, 120 to a
// notch, or for touchpads the fingers' travel in pixels), positive away from the user.
double wheelNotches(const QWheelEvent& event);
