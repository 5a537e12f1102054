#include "editor/OverlayView.h"

#include "editor/Badges.h"
#include "editor/CursorAreas.h"
#include "editor/TextCopy.h"
#include "editor/TextField.h"
#include "editor/ViewCoordinates.h"
#include "editor/WidthPreview.h"
#include "halo/HaloGeometry.h"
#include "ui/Theme.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <variant>

namespace {

// How often the view looks at its selection for the copy made ahead. A selection and marks that
// two looks in a row find the same have rested 100-200 ms, well under the time a person takes
// from a last change to the copy command; a drag or a stroke under way is never copied ahead.
constexpr int lookAtCopyMs = 100;

}  // namespace

OverlayView::OverlayView(const ScreenShot& s, Session link, QWidget* parent)
    : QWidget(parent), shot(s), session(std::move(link)), drawing(prepareDrawing(s.image, s.scale)),
      scrimBand(HaloGeometry::kRestReach) {
    model.color = Theme::drawColors().front();
    resize(shot.pointSize.toSize());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every repaint paints its whole area from the capture; nothing below needs clearing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    prepareSnapTimers();
    buildBars();
    lookTimer.setInterval(lookAtCopyMs);
    connect(&lookTimer, &QTimer::timeout, this, &OverlayView::lookAtCopy);
    lookTimer.start();
}

void OverlayView::lookAtCopy() {
    // Only a selection at rest, with nothing half drawn or being typed, is worth copying ahead.
    const bool atRest =
        model.selection && std::holds_alternative<Drag::Idle>(model.drag) && !model.current && !textField;
    if (!atRest) return advance.forget();
    advance.look(shot, *model.selection, drawOrder());
}

OverlayView::~OverlayView() = default;

TextField* OverlayView::openTextField() const { return textField; }

QPointF OverlayView::viewPoint(const QMouseEvent* event) const {
    return ViewCoordinates::fromWidget(event->position(), height());
}

QPointF OverlayView::pointerInView() const {
    return ViewCoordinates::fromWidget(QPointF(mapFromGlobal(QCursor::pos())), height());
}

QRegion OverlayView::outerRegion(const QRectF& area) const {
    if (area.isEmpty()) return {};
    return QRegion(ViewCoordinates::toWidget(area, height()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRegion OverlayView::innerRegion(const QRectF& area) const {
    const QRectF w = ViewCoordinates::toWidget(area, height());
    const int left = int(std::ceil(w.left())) + 1, top = int(std::ceil(w.top())) + 1;
    const int right = int(std::floor(w.right())) - 1, bottom = int(std::floor(w.bottom())) - 1;
    if (area.isEmpty() || right <= left || bottom <= top) return {};
    return QRegion(left, top, right - left, bottom - top);
}

void OverlayView::setSelection(const std::optional<QRectF>& selection) {
    model.selection = selection;
    if (selection) model.pointedWindow.reset();
    placeBars();
    update();
}

void OverlayView::selectAll() {
    if (session.selectionStarted) session.selectionStarted(this);
    setSelection(bounds());
}

void OverlayView::dropSelection() {
    // The text being read belonged to the selection that goes.
    if (textCopy) textCopy->cancel();
    commitText();
    model.selection.reset();
    model.pickedMark.reset();
    model.annotations.clear();
    history.clear();
    historyChanged();
    placeBars();
    update();
}

void OverlayView::cancel() {
    if (textField)
        commitText();
    else
        endCapture();
}

void OverlayView::endCapture() {
    if (session.finish) session.finish();
}

void OverlayView::notify(const QString& title, const QString& text) const {
    if (session.notify) session.notify(title, text);
}

bool OverlayView::pin(const QImage& picture, QPointF at) const {
    if (!session.pin) return false;
    session.pin(picture, at);
    return true;
}

void OverlayView::chooseTool(std::optional<Tool> tool) {
    commitText();
    if (tool) dropMark();
    model.tool = tool;
    refreshColorUI();
    rebuildCursor();
}

void OverlayView::setColor(const QColor& color) {
    if (model.pickedMark && model.annotations[*model.pickedMark].color != color) {
        Annotation recoloured = model.annotations[*model.pickedMark];
        recoloured.color = color;
        changeMark(*model.pickedMark, std::move(recoloured));
    }
    model.color = color;
    if (textField) textField->setTextColor(color);
    refreshColorUI();
}

void OverlayView::setLineWidth(double width) {
    model.lineWidth = width;
    if (textField) textField->setLineWidth(width);
    refreshColorUI();
}

void OverlayView::showLineWidth(double width, QPointF widgetPosition) {
    const QRect before = model.widthHintUntil ? widthPreviewArea() : QRect();
    model.lineWidth = width;
    if (model.pickedMark) {
        Annotation widened = model.annotations[*model.pickedMark];
        widened.width = width;
        // A text follows the wheel as the open field does: its font grows with the thickness.
        if (widened.tool == Tool::text) widened.fontSize = TextField::fontSizeFor(width);
        if (!(widened == model.annotations[*model.pickedMark]))
            changeMark(*model.pickedMark, std::move(widened), EditHistory::Merge::width);
    }
    model.hintPoint = ViewCoordinates::fromWidget(widgetPosition, height());
    if (textField) textField->setLineWidth(width);
    model.widthHintUntil = Clock::now() + std::chrono::milliseconds(WidthPreview::showMilliseconds);
    refreshColorUI();
    const QRect after = widthPreviewArea();
    update(QRegion(before) + after);
    repaintOnceExpired(*model.widthHintUntil, after);
}

void OverlayView::repaintOnceExpired(EditorState::Clock::time_point deadline, const QRegion& area) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - EditorState::Clock::now()).count();
    QTimer::singleShot(int(std::max<long long>(left, 0)) + 1, Qt::PreciseTimer, this, [this, deadline, area] {
        if (EditorState::Clock::now() < deadline) return repaintOnceExpired(deadline, area);
        update(area);
    });
}

QRect OverlayView::widthPreviewArea() const {
    const QPointF anchor = model.hintPoint.value_or(model.selection ? model.selection->center() : QPointF());
    const QRectF card = WidthPreview::area(model.tool, model.lineWidth, anchor, bounds());
    return ViewCoordinates::toWidget(card, height()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void OverlayView::addAnnotation(Annotation annotation) {
    appendMark(std::move(annotation));
    update();
}

void OverlayView::startPicking() {
    closePalette();
    commitText();
    if (!model.picking) coverBarsForPicking();
    model.picking = true;
    rebuildCursor();
    if (window()->isVisible()) model.pickPoint = pointerInView();
    update();
}

void OverlayView::startPicking(QPointF at) {
    startPicking();
    model.pickPoint = at;
    update();
}

void OverlayView::leavePicking() {
    if (model.picking) uncoverBars();
    model.picking = false;
    model.pickPoint.reset();
    rebuildCursor();
    update();
}

void OverlayView::showCopied(Clock::time_point until) {
    model.copiedUntil = until;
    pulseHalo(true);
    // Only the size badge changes, into the confirmation: a repaint of the whole display here would
    // come just before the first paste is served.
    if (!model.selection) return;
    const QRectF& s = *model.selection;
    update(outerRegion(sizeBadgeArea(s, shot.scale, false, bounds(), shownToolbar()))
           + outerRegion(sizeBadgeArea(s, shot.scale, true, bounds(), shownToolbar())));
}

void OverlayView::rebuildCursor() { rebuildCursor(pointerInView()); }

void OverlayView::rebuildCursor(QPointF p) {
    const Qt::CursorShape shape = std::holds_alternative<Drag::MovingMark>(model.drag)
                                      ? Qt::SizeAllCursor
                                      : cursorAt(p, model.selection, model.tool, model.picking, overMark(p));
    if (cursor().shape() != shape) setCursor(shape);
}
