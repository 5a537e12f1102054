#pragma once

#include <optional>

#include "shapes/Result.h"

namespace ShapeRecognizer {

// Classifies a closed stroke (trimmed, at least 5 points): a clean ellipse, a star, a polygon
// from the ring's corners, a template figure, a rhombus fitted to the outline, a rougher
// ellipse, in this order of preference.
std::optional<Result> closedShape(const Points& points, double diag, bool yUp);

}  // namespace ShapeRecognizer
