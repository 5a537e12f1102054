// The selection: the mouse-drag state machine with its hit tests, clamping and cursor areas.
#include "editor/OverlayView.h"

#include "editor/Beep.h"
#include "editor/MarkHitTest.h"
#include "editor/SelectionGeometry.h"
#include "editor/TextField.h"
#include "editor/WindowPick.h"

#include <QMouseEvent>

using namespace SelectionGeometry;

void OverlayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    mouseDown(viewPoint(event));
}

void OverlayView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = viewPoint(event);
    if (model.picking) return movePickPoint(p);
    if (event->buttons() & Qt::LeftButton) {
        mouseDragged(p, event->modifiers() & Qt::ShiftModifier);
    } else {
        rebuildCursor(p);
        pointAtWindow(p);
    }
}

void OverlayView::leaveEvent(QEvent* event) {
    if (std::holds_alternative<Drag::Idle>(model.drag)) pointAtWindow(std::nullopt);
    QWidget::leaveEvent(event);
}

void OverlayView::pointAtWindow(std::optional<QPointF> p) {
    const std::optional<QRectF> now =
        p && !model.selection ? WindowPick::windowAt(shot.windows, *p) : std::optional<QRectF>();
    if (now == model.pointedWindow) return;
    const QRegion dirty = windowOutlineRegion(model.pointedWindow) + windowOutlineRegion(now);
    model.pointedWindow = now;
    update(dirty);
}

QRegion OverlayView::windowOutlineRegion(const std::optional<QRectF>& window) const {
    QRegion region;
    if (window)
        for (const QRectF& area : WindowPick::outlineArea(*window, bounds())) region += outerRegion(area);
    return region;
}

void OverlayView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    mouseUp(viewPoint(event));
}

void OverlayView::mouseDown(QPointF p) {
    if (model.picking) return pickColor(p);
    closePalette();
    const std::optional<std::size_t> mark = !model.tool && model.selection && model.selection->contains(p)
                                                ? MarkHitTest::markAt(model.annotations, p)
                                                : std::nullopt;
    if (mark != model.pickedMark) dropMark();
    const std::optional<QRectF>& selection = model.selection;
    const std::optional<Tool>& tool = model.tool;
    if (!selection) {
        pointAtWindow(p);
        return startSelection(p);
    }
    if (const std::optional<int> handle = handleAt(*selection, p)) {
        model.drag = Drag::Resizing{*handle, *selection};
    } else if (selection->contains(p) && tool == Tool::text) {
        commitText();
        startText(p);
    } else if (selection->contains(p) && tool) {
        commitText();
        beginStroke(p);
    } else if (mark) {
        commitText();
        pickUpMark(*mark, p);
    } else if (selection->contains(p)) {
        model.drag = Drag::Moving{p, *selection};
        setCursor(Qt::ClosedHandCursor);
    } else if (model.annotations.empty() && !textField) {
        return startSelection(p);
    } else {
        commitText();
        Beep::sound();
    }
}

void OverlayView::startSelection(QPointF pointer) {
    const QPointF p = reachingFarEdges(pointer, bounds(), shot.scale);
    commitText();
    model.pickedMark.reset();
    model.annotations.clear();
    history.clear();
    historyChanged();
    if (session.selectionStarted) session.selectionStarted(this);
    // Over a window the selection waits: a click picks the window, a drag begins one.
    if (model.pointedWindow) {
        model.selection.reset();
        model.drag = Drag::Creating{pointer};
        return;
    }
    model.selection = QRectF(p, QSizeF(0, 0));
    model.drag = Drag::Creating{p};
    placeBars();
    update();
}

void OverlayView::mouseDragged(QPointF raw, bool shift) {
    const std::optional<QRectF> before = model.selection;
    std::optional<QRectF>& selection = model.selection;
    const Drag::State& drag = model.drag;
    const QPointF p = clamped(raw, bounds());
    QRegion dirty;
    if (const auto* creating = std::get_if<Drag::Creating>(&drag)) {
        if (!selection && model.pointedWindow) {
            if (WindowPick::isClick(creating->start, raw)) return;
            // The drag has left the click's reach: the window's outline goes, a selection begins
            // where the press was, and the hint goes with the first selection.
            model.pointedWindow.reset();
            const QPointF from = reachingFarEdges(creating->start, bounds(), shot.scale);
            model.drag = Drag::Creating{from};
            selection = spanned(from, reachingFarEdges(p, bounds(), shot.scale));
            placeBars();
            return update();
        }
        selection = spanned(creating->start, reachingFarEdges(p, bounds(), shot.scale));
        dirty = selectionChange(before, false);
    } else if (const auto* moving = std::get_if<Drag::Moving>(&drag)) {
        const QRectF r = moved(moving->rect, p - moving->grab, bounds());
        if (selection) moveAnnotations(r.topLeft() - selection->topLeft());
        selection = r;
        dirty = selectionChange(before, !model.annotations.empty());
    } else if (const auto* resizing = std::get_if<Drag::Resizing>(&drag)) {
        selection = resized(resizing->rect, resizing->handle, reachingFarEdges(p, bounds(), shot.scale));
        dirty = selectionChange(before, false);
    } else if (std::holds_alternative<Drag::MovingMark>(drag)) {
        dirty = dragMark(p);
    } else if (std::holds_alternative<Drag::Drawing>(drag) && model.current && selection) {
        const QPointF q = clamped(p, *selection);
        fadeBar(q);
        dirty = outerRegion(extendStroke(q, shift));
    }
    placeBars();
    update(dirty);
}

void OverlayView::mouseUp(QPointF p) {
    holdTimer.stop();
    const bool drawing = std::holds_alternative<Drag::Drawing>(model.drag);
    if (drawing && model.current && isFreehand(model.current->tool)) offerShapeHint(*model.current, model.snapped);
    model.snapped = false;
    pauseHalo(false);
    fadeBar(std::nullopt);
    if (drawing) finishStroke();
    std::optional<QRectF>& selection = model.selection;
    if (const auto* creating = std::get_if<Drag::Creating>(&model.drag)) {
        if (selection && (selection->width() < minimumSelection || selection->height() < minimumSelection))
            selection.reset();
        // A click on a window: its frame, already cut to the display, becomes the selection.
        if (!selection && model.pointedWindow && WindowPick::isClick(creating->start, p))
            selection = std::exchange(model.pointedWindow, std::nullopt);
        if (selection) pulseHalo(false);
    }
    if (std::holds_alternative<Drag::Moving>(model.drag)) setCursor(Qt::OpenHandCursor);
    if (std::holds_alternative<Drag::MovingMark>(model.drag)) finishMarkDrag();
    model.drag = Drag::Idle{};
    placeBars();
    update();
    rebuildCursor(p);
    pointAtWindow(p);
}

void OverlayView::nudgeSelection(QPointF step) {
    if (!model.selection) return;
    const std::optional<QRectF> before = model.selection;
    const QRectF r = moved(*model.selection, step, bounds());
    moveAnnotations(r.topLeft() - model.selection->topLeft());
    model.selection = r;
    placeBars();
    update(selectionChange(before, true));
}

void OverlayView::growSelection(QPointF step) {
    if (!model.selection) return;
    const std::optional<QRectF> before = model.selection;
    model.selection = grownAtFarEdges(*model.selection, step, bounds());
    placeBars();
    update(selectionChange(before, false));
}

QRegion OverlayView::selectionChange(const std::optional<QRectF>& before, bool contentMoves) const {
    QRegion region;
    const std::optional<QRectF>& selection = model.selection;
    for (const std::optional<QRectF>& s : {before, selection})
        if (s) region += outerRegion(chromeArea(*s, bounds()));
    if (before && selection && !contentMoves) {
        region -= innerRegion(steadyInterior(*before) & steadyInterior(*selection));
        region += outerRegion(badgeArea(*before)) + outerRegion(badgeArea(*selection));
    }
    return region;
}
