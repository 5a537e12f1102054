// Strokes: beginning, extending and finishing an annotation, moving the annotations with the
// selection, and undo.
#include "editor/OverlayView.h"

#include "editor/AnnotationPainter.h"
#include "editor/StepMarker.h"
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
    if (model.current->tool == Tool::step) model.current->number = StepMarker::nextNumber(model.annotations);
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
    appendMark(std::move(*model.current));
    model.current.reset();
}

void OverlayView::appendMark(Annotation mark) {
    const std::size_t index = model.annotations.size();
    if (mark.original) {
        // A snapped stroke is two edits: the hand-drawn stroke, then its recognised shape, so that
        // the first undo brings the hand back and the second takes the stroke away.
        std::vector<QPointF> drawn = *mark.original;
        Annotation hand = mark;
        hand.original = std::nullopt;
        hand.points = std::move(drawn);
        history.added(index, hand);
        history.changed(index, hand, mark);
    } else {
        history.added(index, mark);
    }
    model.annotations.push_back(std::move(mark));
    historyChanged();
}

void OverlayView::moveAnnotations(QPointF delta) {
    if (delta.isNull()) return;
    for (Annotation& a : model.annotations) {
        for (QPointF& p : a.points) p += delta;
        if (a.original)
            for (QPointF& p : *a.original) p += delta;
    }
    history.shift(delta);
    // A cross-fade still running moves along with its annotation.
    if (model.snapGhost)
        for (QPointF& p : model.snapGhost->fading) p += delta;
}

void OverlayView::undo() {
    if (textField) {
        // What is being typed goes away; the marks stay as they are.
        textField->hide();
        textField->deleteLater();
        textField = nullptr;
        setFocus();
    } else if (history.undo(model.annotations)) {
        afterHistoryStep();
    }
}

void OverlayView::redo() {
    // A text typed and not yet committed becomes a mark, a new edit: nothing is left to redo then.
    commitText();
    if (history.redo(model.annotations)) afterHistoryStep();
}

void OverlayView::afterHistoryStep() {
    // The step may have taken the picked-up mark away or moved it in the list.
    model.pickedMark.reset();
    // The animation of a snap names its mark by its place, which the step may have changed.
    model.snapGhost.reset();
    historyChanged();
    update();
}
