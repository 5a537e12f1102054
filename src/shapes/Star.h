#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "shapes/Result.h"

namespace ShapeRecognizer {

// The mean of a list of points.
Point center(const Points& points);

// A five-pointed star: a pentagram through five sharp crossing tips, or an outline of ten
// alternating tips and inner corners. One tip points straight up when drawn within 15° of it.
std::optional<Result> starShape(const Points& ring, const std::vector<size_t>& corners, double diag, bool yUp);

}  // namespace ShapeRecognizer
