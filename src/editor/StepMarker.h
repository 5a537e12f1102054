#pragma once

#include "editor/Annotation.h"

#include <QColor>
#include <QRectF>

#include <vector>

class QPainter;

// Numbered steps: a filled circle in the mark's colour centred on its first point, with its number
// in white (black on light colours); a drag leaves a plain line from the circle to the release, the
// step's pointer. The view gives each new step the next number.
namespace StepMarker {

// The circle's diameter in points for a thickness: 28 at the default thickness of 3.
double diameter(double width);
// One more than the highest number of the steps present, so that after an undo or a deletion of
// the last step the sequence goes on from what is left.
int nextNumber(const std::vector<Annotation>& marks);
// White on dark and saturated colours, black on light ones (yellow, white).
QColor numberColor(const QColor& fill);
// Whether the step's drag reached outside its circle: then it has a pointer line.
bool hasPointer(const Annotation& step);

QRectF area(const Annotation& step);
void paint(QPainter& p, const Annotation& step);

}  // namespace StepMarker
