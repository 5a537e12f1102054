#pragma once

#include <cstddef>
#include <vector>

#include "shapes/Point.h"

// Corners of a closed outline and the crossing test for polygons.
namespace ShapeRecognizer {

// Turning angle at b on the way a → b → c (0 straight on, π a reversal); 0 when a leg has
// no length.
double turningAngle(Point a, Point b, Point c);

// Indices, ascending, where a closed ring turns by more than 55° and most within four places.
std::vector<size_t> findCorners(const Points& ring);

// True when no two non-adjacent edges of the closed polygon properly cross.
bool isSimple(const Points& polygon);

}  // namespace ShapeRecognizer
