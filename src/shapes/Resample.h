#pragma once

#include <cstddef>

#include "shapes/Point.h"

// Preprocessing of strokes: trimming, even resampling, smoothing and simplification.
namespace ShapeRecognizer {

// Ends a closed stroke at the point of its last quarter that comes closest to its start.
Points trimOverlap(const Points& points);

// n points at equal path length along the stroke, from its first point.
Points resample(const Points& points, size_t n);

// 64 evenly spaced points around a closed outline, from its first point.
Points ringResample(const Points& points);

// Five-point moving mean; the ends stay put and the list is not treated as closed.
Points smooth(const Points& points);

// Ramer–Douglas–Peucker with distances to the segment; keeps both ends.
Points simplify(const Points& points, double epsilon);

}  // namespace ShapeRecognizer
