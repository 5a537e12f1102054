#pragma once

#include <optional>

#include "shapes/Point.h"

// Fitting of four-sided figures. The answers are the four vertices, not closed.
namespace ShapeRecognizer {

struct RectangleFit {
    Points points;         // 4 corners
    bool diamond = false;  // a square standing on a corner
};

// An upright or tilted rectangle through four right-angled corners in stroke order.
std::optional<RectangleFit> rectangle(const Points& polygon);

// A rhombus with the drawn diagonals when the four sides are alike and the diagonals
// perpendicular.
std::optional<Points> rhombus(const Points& polygon);

// The rhombus inscribed in the outline's box along its principal axis, when it fits the ring.
std::optional<Points> rhombusByAxes(const Points& ring, double diag);

}  // namespace ShapeRecognizer
