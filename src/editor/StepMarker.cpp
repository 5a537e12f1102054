#include "editor/StepMarker.h"

#include "editor/AnnotationPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace StepMarker {
namespace {

// The circle grows by two points per point of thickness, from 22 points at thickness 0.
constexpr double baseDiameter = 22, diameterPerWidth = 2;
// The number's font size as a share of the diameter.
constexpr double numberShare = 0.5;
// A colour of relative luminance above this reads better with a black number.
constexpr double lightLuminance = 0.5;
constexpr double antialiasMargin = 2;

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

double diameter(double width) { return baseDiameter + diameterPerWidth * width; }

int nextNumber(const std::vector<Annotation>& marks) {
    int highest = 0;
    for (const Annotation& a : marks)
        if (a.tool == Tool::step) highest = std::max(highest, a.number);
    return highest + 1;
}

QColor numberColor(const QColor& fill) {
    const QColor c = fill.toRgb();
    const double luminance = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    return luminance > lightLuminance ? Qt::black : Qt::white;
}

bool hasPointer(const Annotation& step) {
    const QPointF d = step.points.back() - step.points.front();
    return std::hypot(d.x(), d.y()) > diameter(step.width) / 2;
}

QRectF area(const Annotation& step) {
    const double r = diameter(step.width) / 2 + antialiasMargin;
    const QPointF c = step.points.front();
    QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    if (hasPointer(step)) {
        const double reach = step.width / 2 + antialiasMargin;
        box |= QRectF(c, step.points.back()).normalized().adjusted(-reach, -reach, reach, reach);
    }
    return box;
}

void paint(QPainter& p, const Annotation& step) {
    const QPointF c = step.points.front();
    const double d = diameter(step.width);
    if (hasPointer(step)) {
        p.setPen(QPen(step.color, step.width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, step.points.back());
    }
    p.setPen(Qt::NoPen);
    p.setBrush(step.color);
    p.drawEllipse(c, d / 2, d / 2);
    const QString text = QString::number(step.number);
    const QFont font = uiFont(std::round(d * numberShare), QFont::Bold);
    const QSizeF size = textSize(text, font);
    drawUprightText(p, c - QPointF(size.width() / 2, size.height() / 2), text, font, numberColor(step.color));
}

}  // namespace StepMarker
