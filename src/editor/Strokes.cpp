// Strokes: beginning, extending and finishing an annotation, moving the annotations with the
// selection, and undo.
#include "editor/OverlayView.h"

#include "editor/AnnotationPainter.h"
#include "editor/StrokeGeometry.h"
#include "editor/TextField.h"

#include <cmath>

using namespace StrokeGeometry;

namespace {

// A free-hand stroke re-arms its hold timer once the pointer has travelled this far (points).
constexpr double holdTravel = 3.0;

}  // namespace

void OverlayView::beginStroke(QPointF p) {
    current = Annotation(*tool, color, lineWidth, p);
    snapped = false;
    pauseHalo(true);
    if (isFreehand(*tool)) armHold(p);
    drag = Drag::Drawing{};
    if (selection) update(outerRegion(paintedArea(*current) & *selection));
}

QRectF OverlayView::extendStroke(QPointF q, bool shift) {
    Annotation& a = *current;
    if (isFreehand(a.tool)) {
        // Once snapped, the stroke is a recognised shape and takes no more points until release.
        if (!snapped) a.points.push_back(q);
        if (holdAnchor && std::hypot(q.x() - holdAnchor->x(), q.y() - holdAnchor->y()) > holdTravel) armHold(q);
        return snapped ? QRectF() : tailArea(a) & *selection;
    }
    const QRectF before = paintedArea(a);
    const QPointF first = a.points.front();
    QPointF end = q;
    if (shift && (a.tool == Tool::rectangle || a.tool == Tool::ellipse))
        end = squareCorner(first, q);
    else if (shift && (a.tool == Tool::line || a.tool == Tool::arrow))
        end = snappedTo45(first, q);
    a.points.back() = end;
    return (before | paintedArea(a)) & *selection;
}

void OverlayView::finishStroke() {
    if (!current) return;
    annotations.push_back(std::move(*current));
    current.reset();
}

void OverlayView::moveAnnotations(QPointF delta) {
    if (delta.isNull()) return;
    for (Annotation& a : annotations) {
        for (QPointF& p : a.points) p += delta;
        if (a.original)
            for (QPointF& p : *a.original) p += delta;
    }
}

void OverlayView::undo() {
    if (textField) {
        textField->hide();
        textField->deleteLater();
        textField = nullptr;
        setFocus();
    } else if (!annotations.empty() && annotations.back().original) {
        Annotation& last = annotations.back();
        last.points = std::move(*last.original);
        last.original.reset();
        update();
    } else if (!annotations.empty()) {
        annotations.pop_back();
        update();
    }
}
