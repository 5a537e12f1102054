#pragma once

#include <QPointF>

// The constraints the shift key puts on a two-point stroke, in view coordinates. a is the stroke's
// first point, q the pointer; each returns the stroke's second point. The result is deliberately
// not clamped again, so a constrained shape may reach past the selection (the clip cuts it).
namespace StrokeGeometry {

// The corner of the square (or the circle's bounding square) with corner a that extends towards
// q by the larger of q's two distances from a.
QPointF squareCorner(QPointF a, QPointF q);

// q turned about a to the nearest multiple of 45 degrees (halves rounded away from zero), at q's
// distance from a.
QPointF snappedTo45(QPointF a, QPointF q);

}  // namespace StrokeGeometry
