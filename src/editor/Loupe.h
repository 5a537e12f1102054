#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <optional>

class LoupeImage;
class QPainter;

// The eyedropper's magnifier: 11 × 11 capture pixels around the pointer's pixel, each a 12-pt cell,
// in a circle with the centre cell framed, and under it (above it near the bottom of the display) a
// badge with the centre pixel's colour and hex text. Only the capture is sampled, never the marks
// drawn on it. View coordinates (points, y up); the capture's pixels have their origin at the top-left.
namespace Loupe {

inline constexpr int kCells = 11;
inline constexpr double kZoom = 12;
inline constexpr int kRadius = kCells / 2;
inline constexpr double kRing = 3;

// The (2r + 1)-pixel square centred on the pixel under p, in capture pixels.
QRect pixelRect(QPointF p, int radius, double viewHeight, double scale);
// The capture's colour under p; nothing outside the capture.
std::optional<QColor> pixelColor(const QImage& capture, QPointF p, double viewHeight, double scale);

// The view area that one loupe position repaints: the loupe with its ring and the badge in either
// of its places.
QRectF dirtyArea(QPointF p);
// The badge's rectangle for a text size: 8 pt under the loupe, or 8 pt over it when it would come
// closer than 2 pt to the bottom of the display.
QRectF badgeRect(QPointF p, QSizeF text);

// Draws the loupe at p with the painter in view coordinates; `images` keeps the loupe's images
// from one step to the next.
void draw(QPainter& painter, LoupeImage& images, const QImage& capture, QPointF p, double viewHeight, double scale);
// The same for a single picture.
void draw(QPainter& painter, const QImage& capture, QPointF p, double viewHeight, double scale);

}  // namespace Loupe
