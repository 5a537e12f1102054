#pragma once

#include <optional>

#include "shapes/Result.h"

// Turns the points of one free-hand stroke into the perfect shape it resembles. Pure plane
// geometry: no state between calls, the same input always gives the same answer.
namespace ShapeRecognizer {

// yUp tells whether y grows upwards (the editor's view) or downwards; with false the answer is
// the mirror image of the true case. Nothing when the stroke resembles no shape.
std::optional<Result> recognize(const Points& points, bool yUp);

}  // namespace ShapeRecognizer
