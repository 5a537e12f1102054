#pragma once

#include <optional>

#include "shapes/Result.h"

namespace ShapeRecognizer {

struct EllipseFit {
    Result result;   // "circulo" or "elipse", 73 points
    double err = 0;  // mean normalised radial error of the kept fit
};

// Fits an ellipse to the ring along its principal axis: the better of a moment fit and a box
// fit, drawn as a circle when nearly round and snapped level or upright within 8°.
std::optional<EllipseFit> ellipseFit(const Points& ring);

}  // namespace ShapeRecognizer
