#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

// The editor works in view coordinates: points, origin at the bottom-left, y growing upwards, the
// coordinates in which every one of its numbers is stated. Qt widgets put the origin at the
// top-left with y growing downwards, so the view converts exactly once at its edge: event
// positions on the way in, one painter transform on the way out. In view coordinates a QRectF's
// y() is its bottom edge and y() + height() its top edge.
namespace ViewCoordinates {

// A widget position (y down) as a view point (y up) in a view of the given height.
inline QPointF fromWidget(QPointF p, double viewHeight) { return {p.x(), viewHeight - p.y()}; }

// A view rectangle as the widget rectangle covering the same area.
inline QRectF toWidget(const QRectF& r, double viewHeight) {
    return {r.x(), viewHeight - r.y() - r.height(), r.width(), r.height()};
}

// A widget rectangle as the view rectangle covering the same area; the mapping is its own inverse.
inline QRectF fromWidget(const QRectF& r, double viewHeight) { return toWidget(r, viewHeight); }

// The painter transform that lets code draw in view coordinates on a widget of the given height.
inline QTransform flip(double viewHeight) { return QTransform(1, 0, 0, -1, 0, viewHeight); }

}  // namespace ViewCoordinates
