// The picked-up mark: with no tool active a press on a mark picks it up; it shows a dashed outline
// and can be dragged, nudged, recoloured, rewidened or deleted, each change an edit for undo.
#include "editor/OverlayView.h"

#include "editor/AnnotationPainter.h"
#include "editor/MarkHitTest.h"
#include "editor/SelectionGeometry.h"
#include "ui/Theme.h"

#include <QPainter>

namespace {

void shiftMark(Annotation& mark, QPointF delta) {
    for (QPointF& p : mark.points) p += delta;
    if (mark.original)
        for (QPointF& p : *mark.original) p += delta;
}

// The outline's dashes, in points: short enough to read as a selection, not as a drawn mark.
constexpr double dashOn = 4, dashOff = 3;

}  // namespace

const Annotation* OverlayView::pickedAnnotation() const {
    return model.pickedMark ? &model.annotations[*model.pickedMark] : nullptr;
}

QRegion OverlayView::markRegion(const Annotation& mark) const {
    if (!model.selection) return {};
    return outerRegion((paintedArea(mark) | MarkHitTest::outlineRect(mark).adjusted(-1, -1, 1, 1)) & *model.selection);
}

bool OverlayView::overMark(QPointF p) const {
    return !model.tool && model.selection && model.selection->contains(p)
           && MarkHitTest::markAt(model.annotations, p).has_value();
}

void OverlayView::pickUpMark(std::size_t index, QPointF grab) {
    model.pickedMark = index;
    model.drag = Drag::MovingMark{grab, model.annotations[index]};
    setCursor(Qt::SizeAllCursor);
    update(markRegion(model.annotations[index]));
}

void OverlayView::dropMark() {
    if (!model.pickedMark) return;
    const QRegion area = markRegion(model.annotations[*model.pickedMark]);
    model.pickedMark.reset();
    update(area);
}

QRegion OverlayView::dragMark(QPointF p) {
    const auto* moving = std::get_if<Drag::MovingMark>(&model.drag);
    if (!moving || !model.pickedMark || !model.selection) return {};
    Annotation& mark = model.annotations[*model.pickedMark];
    const QRegion before = markRegion(mark);
    const QPointF delta = SelectionGeometry::clamped(p, *model.selection) - moving->grab;
    mark = moving->before;
    shiftMark(mark, delta);
    // A cross-fade still running on this mark would be drawn where the mark was.
    if (model.snapGhost && model.snapGhost->index == *model.pickedMark) model.snapGhost.reset();
    return before + markRegion(mark);
}

void OverlayView::finishMarkDrag() {
    const auto* moving = std::get_if<Drag::MovingMark>(&model.drag);
    if (!moving || !model.pickedMark) return;
    const Annotation& now = model.annotations[*model.pickedMark];
    if (now == moving->before) return;
    history.changed(*model.pickedMark, moving->before, now);
    historyChanged();
}

void OverlayView::changeMark(std::size_t index, Annotation changed, EditHistory::Merge merge) {
    Annotation& mark = model.annotations[index];
    const QRegion before = markRegion(mark);
    history.changed(index, mark, changed, merge);
    mark = std::move(changed);
    historyChanged();
    update(before + markRegion(mark));
}

void OverlayView::deleteMark() {
    if (!model.pickedMark) return;
    const std::size_t index = *model.pickedMark;
    const QRegion area = markRegion(model.annotations[index]);
    history.removed(index, model.annotations[index]);
    model.annotations.erase(model.annotations.begin() + std::ptrdiff_t(index));
    model.pickedMark.reset();
    model.snapGhost.reset();
    historyChanged();
    update(area);
}

void OverlayView::nudgeMark(QPointF step) {
    if (!model.pickedMark) return;
    Annotation moved = model.annotations[*model.pickedMark];
    shiftMark(moved, step);
    changeMark(*model.pickedMark, std::move(moved), EditHistory::Merge::nudge);
}

void OverlayView::drawPickedOutline(QPainter& painter) const {
    const Annotation* mark = pickedAnnotation();
    if (!mark) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Theme::accent(), 1);
    pen.setDashPattern({dashOn, dashOff});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(MarkHitTest::outlineRect(*mark));
    painter.restore();
}
