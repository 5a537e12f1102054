#pragma once

#include "editor/Annotation.h"
#include "editor/AnnotationPainter.h"

#include <QImage>
#include <QRect>

class QPainter;

// The blur tool: the capture under a dragged rectangle, blurred with a Gaussian whose radius grows
// with the thickness, computed from the untouched capture like a pixelated area (never from what
// other marks painted), and painted the same way on screen and in the export.
//
// A Gaussian of a large radius is made cheaply: the area is first averaged down by a whole factor
// that keeps a pixel per standard deviation, blurred there with three box passes each
// way (which approach a Gaussian closely), and drawn back up with smooth interpolation. The result
// carries no detail finer than the blur, whatever the capture held.
namespace Blur {

// The blur's radius in points for a thickness: 8 at the default thickness of 3. The standard
// deviation is half the radius.
double radius(double width);

// The blurred capture around a pixel rectangle of it: the returned image covers `covered` (the
// source grown by the blur's reach, clipped to the capture) at 1 / factor of its resolution.
struct Blurred {
    QImage image;
    QRect covered;
};
Blurred blurred(const QImage& capture, const QRect& source, double sigmaPixels);

void paint(QPainter& p, const Annotation& area, const PaintContext& context);

// Lets go of the recent results kept for repaints (the idle agent holds no picture of a capture).
void forget();

}  // namespace Blur
