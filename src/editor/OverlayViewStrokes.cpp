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
    model.current = Annotation(*model.tool, model.color, model.lineWidth, p);
    model.snapped = false;
    pauseHalo(true);
    if (isFreehand(*model.tool)) armHold(p);
    model.drag = Drag::Drawing{};
    if (model.selection) update(outerRegion(paintedArea(*model.current) & *model.selection));
}

QRectF OverlayView::extendStroke(QPointF q, bool shift) {
    Annotation& a = *model.current;
    const QRectF& selection = *model.selection;
    if (isFreehand(a.tool)) {
        // Once snapped, the stroke is a recognised shape and takes no more points until release.
        if (!model.snapped) a.points.push_back(q);
        const std::optional<QPointF>& anchor = model.holdAnchor;
        if (anchor && std::hypot(q.x() - anchor->x(), q.y() - anchor->y()) > holdTravel) armHold(q);
        return model.snapped ? QRectF() : tailArea(a) & selection;
    }
    const QRectF before = paintedArea(a);
    const QPointF first = a.points.front();
    QPointF end = q;
    if (shift && (a.tool == Tool::rectangle || a.tool == Tool::ellipse))
        end = squareCorner(first, q);
    else if (shift && (a.tool == Tool::line || a.tool == Tool::arrow))
        end = snappedTo45(first, q);
    a.points.back() = end;
    return (before | paintedArea(a)) & selection;
}

void OverlayView::finishStroke() {
    if (!model.current) return;
    model.annotations.push_back(std::move(*model.current));
    model.current.reset();
}

void OverlayView::moveAnnotations(QPointF delta) {
    if (delta.isNull()) return;
    for (Annotation& a : model.annotations) {
        for (QPointF& p : a.points) p += delta;
        if (a.original)
            for (QPointF& p : *a.original) p += delta;
    }
    // A cross-fade still running moves along with its annotation.
    if (model.snapGhost)
        for (QPointF& p : model.snapGhost->fading) p += delta;
}

void OverlayView::undo() {
    if (textField) {
        textField->hide();
        textField->deleteLater();
        textField = nullptr;
        setFocus();
    } else if (!model.annotations.empty() && model.annotations.back().original) {
        Annotation& last = model.annotations.back();
        last.points = std::move(*last.original);
        last.original.reset();
        update();
    } else if (!model.annotations.empty()) {
        model.annotations.pop_back();
        update();
    }
}
