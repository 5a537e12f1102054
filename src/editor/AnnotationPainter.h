#pragma once

#include "editor/Annotation.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// Painting of annotations, shared by the live editor and the exported image so that both show the
// same pixels (pixelated blocks included).
//
// The painter's transform must map view coordinates (points, origin bottom-left, y up) to its
// device: on the editor widget ViewCoordinates::flip(viewHeight); for an export, the transform
// that takes the selection's view rectangle onto the image at capture pixel resolution. Text and
// images are drawn upright under such a flipping transform.

// What painting needs besides the annotation: the drawing view's own capture, which the pixelate
// tool samples untouched (never what other marks painted), and the part of the view to paint.
struct PaintContext {
    QImage capture;         // pixels, origin top-left; null: pixelated areas paint nothing
    double scale = 1.0;     // capture pixels per point
    double viewHeight = 0;  // the view's height in points, for the y-up to y-down conversion
    QRectF dirty;           // view coordinates; marks outside it are skipped. Null: paint everything
};

// Paints one annotation as its tool says. The painter's state is left as it was found.
void paintAnnotation(QPainter& p, const Annotation& a, const PaintContext& context);
// Paints a list in drawOrder (pixelated areas first).
void paintAnnotations(QPainter& p, const std::vector<Annotation>& annotations, const PaintContext& context);

// Everything the annotation can paint, in view coordinates, antialiasing included: what to
// invalidate when it appears, changes or goes away.
QRectF paintedArea(const Annotation& a);
// What changed when the last point was appended to a free-hand stroke (or the end point of a
// two-point mark moved, then the whole mark): a pencil step invalidates only this.
QRectF tailArea(const Annotation& a);

// The numbers of the marks, for the previews and the tests.
double arrowHeadLength(double width);  // max(width × 4.5, 10)
double markerWidth(double width);      // min(width × 5, 120)
inline constexpr double markerAlpha = 0.35;
// White (alpha 0.85) around a dark text colour, black (alpha 0.75) around a light one.
QColor textOutlineColor(const QColor& color);

// The system interface font at a size in points (view units) and a weight. Sizes are whole
// numbers everywhere in the editor, so the font is sized in pixels and stays independent of the
// screen's DPI setting.
QFont uiFont(double size, QFont::Weight weight);
// The font of text annotations and of the open text field.
inline QFont annotationFont(double fontSize) { return uiFont(fontSize, QFont::DemiBold); }

// Pixelation: the capture pixel rectangle under a view rectangle (expanded outwards to whole
// pixels, clipped to the capture), the block size in capture pixels for a display scale, and the
// reduced image whose every pixel is the mean colour of its block of the source.
QRect pixelationSource(const QRectF& area, double scale, double viewHeight, QSize captureSize);
int pixelBlockSize(double scale);
QSize pixelatedSize(QSize source, int block);
// Computes the part given of the reduced image (default: all of it); the pixels outside the part
// are left zero. Block i of a row covers source columns [i·W/w′, (i+1)·W/w′).
QImage pixelated(const QImage& capture, const QRect& source, int block, const QRect& reducedPart = {});

// Text drawn upright under a flipping painter: lowerLeft is the lower-left corner of the text's
// box (ascent plus descent high) in view coordinates.
void drawUprightText(QPainter& p, QPointF lowerLeft, const QString& text, const QFont& font, const QColor& color);
QSizeF textSize(const QString& text, const QFont& font);
