// The selection: the mouse-drag state machine with its hit tests, clamping and cursor areas.
#include "editor/OverlayView.h"

#include "capture/CaptureSession.h"
#include "editor/Beep.h"
#include "editor/CursorAreas.h"
#include "editor/SelectionGeometry.h"
#include "editor/TextField.h"

#include <QMouseEvent>

using namespace SelectionGeometry;

void OverlayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    mouseDown(viewPoint(event));
}

void OverlayView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = viewPoint(event);
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(p, event->modifiers() & Qt::ShiftModifier);
    else
        rebuildCursor(p);
}

void OverlayView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    mouseUp(viewPoint(event));
}

void OverlayView::mouseDown(QPointF p) {
    if (picking) return pickColor(p);
    if (palette) {
        palette->deleteLater();
        palette = nullptr;
    }
    if (!selection) return startSelection(p);
    if (const std::optional<int> handle = handleAt(*selection, p)) {
        drag = Drag::Resizing{*handle, *selection};
    } else if (selection->contains(p) && tool == Tool::text) {
        commitText();
        startText(p);
    } else if (selection->contains(p) && tool) {
        commitText();
        beginStroke(p);
    } else if (selection->contains(p)) {
        drag = Drag::Moving{p, *selection};
        setCursor(Qt::ClosedHandCursor);
    } else if (annotations.empty() && !textField) {
        return startSelection(p);
    } else {
        commitText();
        Beep::sound();
    }
}

void OverlayView::startSelection(QPointF p) {
    commitText();
    annotations.clear();
    if (session) session->selectionStarted(this);
    selection = QRectF(p, QSizeF(0, 0));
    drag = Drag::Creating{p};
    placeBars();
    update();
}

void OverlayView::mouseDragged(QPointF raw, bool shift) {
    const std::optional<QRectF> before = selection;
    const QPointF p = clamped(raw, bounds());
    QRegion dirty;
    if (const auto* creating = std::get_if<Drag::Creating>(&drag)) {
        selection = spanned(creating->start, p);
        dirty = selectionChange(before, false);
    } else if (const auto* moving = std::get_if<Drag::Moving>(&drag)) {
        const QRectF r = moved(moving->rect, p - moving->grab, bounds());
        if (selection) moveAnnotations(r.topLeft() - selection->topLeft());
        selection = r;
        dirty = selectionChange(before, !annotations.empty());
    } else if (const auto* resizing = std::get_if<Drag::Resizing>(&drag)) {
        selection = resized(resizing->rect, resizing->handle, p);
        dirty = selectionChange(before, false);
    } else if (std::holds_alternative<Drag::Drawing>(drag) && current && selection) {
        const QPointF q = clamped(p, *selection);
        fadeBar(q);
        dirty = outerRegion(extendStroke(q, shift));
    }
    placeBars();
    update(dirty);
}

void OverlayView::mouseUp(QPointF p) {
    if (holdTimer) {
        holdTimer->stop();
        holdTimer->deleteLater();
    }
    holdTimer = nullptr;
    const bool drawing = std::holds_alternative<Drag::Drawing>(drag);
    if (drawing && current && isFreehand(current->tool)) offerShapeHint(*current, snapped);
    snapped = false;
    pauseHalo(false);
    fadeBar(std::nullopt);
    if (drawing) finishStroke();
    if (std::holds_alternative<Drag::Creating>(drag)) {
        if (selection && (selection->width() < minimumSelection || selection->height() < minimumSelection))
            selection.reset();
        if (selection) pulseHalo();
    }
    if (std::holds_alternative<Drag::Moving>(drag)) setCursor(Qt::OpenHandCursor);
    drag = Drag::Idle{};
    placeBars();
    update();
    rebuildCursor(p);
}

void OverlayView::rebuildCursor(QPointF p) {
    const Qt::CursorShape shape = cursorAt(p, selection, tool, picking);
    if (cursor().shape() != shape) setCursor(shape);
}

QRegion OverlayView::selectionChange(const std::optional<QRectF>& before, bool contentMoves) const {
    QRegion region;
    for (const std::optional<QRectF>& s : {before, selection})
        if (s) region += outerRegion(chromeArea(*s, bounds()));
    if (before && selection && !contentMoves) {
        region -= innerRegion(steadyInterior(*before) & steadyInterior(*selection));
        region += outerRegion(badgeArea(*before)) + outerRegion(badgeArea(*selection));
    }
    return region;
}
