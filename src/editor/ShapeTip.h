#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The tip that tells a user who draws long strokes about hold-to-snap: a dark pill beside the end of
// the stroke, shown for a few seconds at most three times in all.
namespace ShapeTip {

inline constexpr int showMilliseconds = 3000;
// Tips are offered for strokes of at least this many points, and only this often in all.
inline constexpr std::size_t minimumPoints = 12;
inline constexpr int timesShown = 3;
// Stored as the count once the user has snapped a shape: the tip is never shown again.
inline constexpr int afterSnap = 99;

QString text();

// The badge for a text of the given size beside the stroke's end `at`, in view coordinates (y up):
// right of and below the point, flipped left near the right edge and above near the bottom edge,
// and never starting left of x = 4.
QRectF badge(QPointF at, QSizeF textSize, const QRectF& bounds);
// The badge of the tip's own text.
QRectF area(QPointF at, const QRectF& bounds);

void draw(QPainter& p, QPointF at, const QRectF& bounds);

}  // namespace ShapeTip
