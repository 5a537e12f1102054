#pragma once

#include <optional>

class QWheelEvent;

// The stroke thickness range, and the wheel's thickness steps: 1 a step up to 12, 2 a step from
// there, so that from the initial 3 the reachable values are 1 to 12 and the even numbers 14 to 36
// (13 is never reached). One event is one step whatever its size; nothing when |dy| <= 0.1.
inline constexpr double minLineWidth = 1;
inline constexpr double maxLineWidth = 36;
std::optional<double> wheelLineWidth(double lineWidth, double dy);

// The vertical scroll of a wheel event in wheel notches (Qt reports eighths of a degree, 120 to a
// notch), positive away from the user.
double wheelNotches(const QWheelEvent& event);
