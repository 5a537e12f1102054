#pragma once

#include "editor/Annotation.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

// The thickness preview card that the wheel shows for a moment: a sample stroke of the current
// tool at the new thickness and its value in pixels. Geometry is in view coordinates (y up).
namespace WidthPreview {

// How long the card shows after the last wheel event.
inline constexpr int showMilliseconds = 1200;

struct Sample {
    Tool tool;              // the tool the sample is drawn with
    double effectiveWidth;  // the stroke's painted width
    double side;            // the card's square part
};

// The pencil stands in for no tool and for pixelate; the highlighter paints 5 × its thickness
// (at most 120); the square grows with the sample, between 84 and 260 points.
Sample sample(std::optional<Tool> tool, double lineWidth);

// The card for a label of labelWidth: below and to the right of the anchor, to its left when there
// is no room on the right, above it when there is none below, and always 4 points inside bounds.
QRectF cardRect(QPointF anchor, double side, double labelWidth, const QRectF& bounds);

// The square the sample stroke is drawn in, at the card's left end, inset by a margin that keeps
// the stroke's thickness inside the card.
QRectF sampleSquare(const QRectF& card, const Sample& s);

// The temporary annotation drawn as the sample.
Annotation sampleAnnotation(const Sample& s, const QRectF& card, const QRectF& square, const QColor& color,
                            double lineWidth);

// "12 px": the integer part of the thickness.
QString label(double lineWidth);

// The card for the present thickness and tool around an anchor: what draw() paints.
QRectF area(std::optional<Tool> tool, double lineWidth, QPointF anchor, const QRectF& bounds);

// Paints the whole card with the painter in view coordinates.
void draw(QPainter& painter, std::optional<Tool> tool, double lineWidth, const QColor& color, QPointF anchor,
          const QRectF& bounds);

}  // namespace WidthPreview
