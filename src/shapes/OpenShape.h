#pragma once

#include <optional>

#include "shapes/Result.h"

// Open strokes: straight lines, arrows, check marks and arcs, tried in that order.
namespace ShapeRecognizer {

std::optional<Result> openShape(const Points& points, double diag, bool yUp);

// The segment a–b, its direction snapped to a multiple of 45° within 4°, start and length kept.
Points snapLine(Point a, Point b);

// An arrow drawn tail first: shaft, then the head strokes.
std::optional<Result> arrowShape(const Points& rs, double diag);

// A check mark: a short arm down to the lowest point on screen, a longer one up.
std::optional<Result> checkShape(const Points& rs, double diag, bool yUp);

}  // namespace ShapeRecognizer
