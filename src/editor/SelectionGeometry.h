#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <optional>

// The geometry of the selection rectangle, free of any widget. Everything is in view coordinates
// (points, y up: a rectangle's y() is its bottom edge, see ViewCoordinates.h).
namespace SelectionGeometry {

// Half the side of a handle square; handles are 8 points across.
inline constexpr double handleRadius = 4.0;
// Extra reach around a handle square in which a mouse down still grabs it.
inline constexpr double handleTolerance = 5.0;
// A new selection narrower or lower than this is dropped on mouse up.
inline constexpr double minimumSelection = 3.0;

// Handle centres in index order: bottom-left, bottom middle, bottom-right, right middle,
// top-right, top middle, top-left, left middle.
std::array<QPointF, 8> handlePoints(const QRectF& r);
// Each handle centre +- handleRadius.
std::array<QRectF, 8> handleRects(const QRectF& r);
// The first handle (in index order) whose square grown by handleTolerance contains p.
std::optional<int> handleAt(const QRectF& selection, QPointF p);
// The rectangle after dragging one handle to p: the handle's edges move to p, then the result is
// normalised, so dragging past the opposite edge flips the rectangle.
QRectF resized(const QRectF& r, int handle, QPointF p);

// The normalised rectangle spanned by two points.
QRectF spanned(QPointF a, QPointF b);
// p with x clamped to [area.left, area.right] and y to [area bottom, area top].
QPointF clamped(QPointF p, const QRectF& area);
// The pointer can reach a display's last column and row of pixels but not their far edges, which
// are the display's right and bottom edges: a point on that column or row (within 1/scale points of
// the edge) stands for the edge, so that a drag can take in the last pixel. Other points are kept.
QPointF reachingFarEdges(QPointF p, const QRectF& bounds, double scale);
// r moved by delta with its origin clamped so that it stays inside bounds; the size is kept.
QRectF moved(const QRectF& r, QPointF delta, const QRectF& bounds);

// r with its right edge moved by delta.x and its bottom edge by delta.y (a negative y grows it
// downwards), each kept inside bounds and at least minimumSelection from the opposite edge.
QRectF grownAtFarEdges(const QRectF& r, QPointF delta, const QRectF& bounds);

// The selection's size in capture pixels, each side rounded half away from zero.
QSize pixelSize(const QRectF& selection, double scale);
// The size badge for a text of textSize: just above the selection's top edge, or inside its
// top-left corner when the display has no room above or when the toolbar (empty: none shown)
// would cover it there. The text is drawn at (x + 8, y + 3).
QRectF sizeBadgeRect(const QRectF& selection, QSizeF textSize, const QRectF& bounds, const QRectF& toolbar = {});

// For repainting only what changed. chromeArea holds everything the selection chrome can paint
// for this selection (outline, handles with their shadow, the size badge of any text this editor
// shows); badgeArea the badge alone, in either of its places. steadyInterior is the part of the
// selection that no handle or outline reaches: where two selections' steady interiors overlap,
// nothing but the badge differs between them, as long as their content stays in place.
QRectF chromeArea(const QRectF& selection, const QRectF& bounds);
QRectF badgeArea(const QRectF& selection);
QRectF steadyInterior(const QRectF& selection);

}  // namespace SelectionGeometry
