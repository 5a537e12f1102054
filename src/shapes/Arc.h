#pragma once

#include <optional>

#include "shapes/Result.h"

namespace ShapeRecognizer {

struct Circle {
    Point centre;
    double radius = 0;
};

// Algebraic least-squares circle (Kåsa), solved about the mean; nothing when degenerate or
// with a radius of 4 or less.
std::optional<Circle> fitCircle(const Points& points);

// A circular arc of the resampled stroke, from its first point's angle the way it turned.
std::optional<Result> arcShape(const Points& rs);

}  // namespace ShapeRecognizer
