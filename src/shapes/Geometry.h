#pragma once

#include <optional>

#include "shapes/Point.h"

// Measures shared by every stage of the recognizer.
namespace ShapeRecognizer {

// (minX, minY, maxX − minX, maxY − minY) over points; at least one point.
Rect bounds(const Points& points);

// Sum of the distances between consecutive points; 0 for fewer than two.
double pathLength(const Points& points);

// The point whose x and y are the means of the points' x and y.
Point mean(const Points& points);

// Distance from p to the segment a–b (to a when the segment has no length).
double segmentDistance(Point p, Point a, Point b);

// Mean over points of the smallest distance to the edges of the closed polygon.
double polygonDistance(const Points& points, const Points& polygon);

// The nearest base + k·step when angle is closer to it than tolerance, else angle.
double snapAngle(double angle, double base, double step, double tolerance);

// Direction of the axis along which the points spread most.
double principalAngle(const Points& points);

// Angle between two vectors in [0, π]; nothing when either has no length.
std::optional<double> angleBetween(Point u, Point v);

}  // namespace ShapeRecognizer
