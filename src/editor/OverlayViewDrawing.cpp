// The drawing pass: the capture with the scrim around the selection, the annotations clipped to
// the selection, the selection chrome, the hint, the brand and the loupe, in that order.
#include "editor/OverlayView.h"

#include "editor/Badges.h"
#include "editor/DrawingHelpers.h"
#include "editor/Loupe.h"
#include "editor/SelectionChrome.h"
#include "editor/ShapeTip.h"
#include "editor/ViewCoordinates.h"
#include "editor/WidthPreview.h"
#include "editor/WindowPick.h"

#include "halo/HaloView.h"

#include <QPaintEvent>
#include <QPainter>

void OverlayView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setWorldTransform(ViewCoordinates::flip(height()));
    draw(painter, event->region());
}

// The pass runs once per rectangle of the area, clipped to it. A drag step invalidates a thin
// frame of a few rectangles; painted through that frame as one complex clip, every pixel copy and
// every stroke of the chrome would take the rasterizer's slow clipped paths (several milliseconds
// at 4K), while a plain rectangle clip lets copies run at memory speed and lets each piece skip
// what lies outside its rectangle.
void OverlayView::draw(QPainter& painter, const QRegion& widgetArea) {
    const double h = height();
    for (const QRect& r : widgetArea) {
        const QRectF dirty = ViewCoordinates::fromWidget(QRectF(r), h) & bounds();
        if (dirty.isEmpty()) continue;
        painter.save();
        painter.setClipRect(dirty, Qt::IntersectClip);
        drawPass(painter, dirty);
        painter.restore();
    }
}

// While the halo shows, it draws the selection's bright edge, and the dashed outline is left out.
bool OverlayView::haloShowing() const { return halo && halo->isVisible(); }

void OverlayView::drawPass(QPainter& painter, const QRectF& dirty) {
    const QRectF all = bounds();
    const std::optional<QRectF>& selection = model.selection;
    // A selection being dragged changes at every step: its ring would be dimmed for one repaint.
    const bool steady = std::holds_alternative<Drag::Idle>(model.drag);
    paintBackdrop(painter, drawing, selection, dirty, height(), steady ? &scrimBand : nullptr);
    if (!selection) {
        paintHint(painter, all, dirty, !shot.windows.empty());
        if (model.pointedWindow) WindowPick::paintOutline(painter, *model.pointedWindow, shot.scale, all, dirty);
    } else {
        const QRectF s = *selection;
        const PaintContext context{shot.image, shot.scale, double(height()), dirty};
        painter.save();
        painter.setClipRect(s, Qt::IntersectClip);
        // The annotation of a running cross-fade is painted by drawCurrentWithSnap, over the others.
        const Annotation* animated = snapTarget();
        for (const Annotation* a : drawOrder())
            if (a != animated) paintAnnotation(painter, *a, context);
        drawCurrentWithSnap(painter, context);
        drawPickedOutline(painter);
        painter.restore();
        const bool copied = model.copiedUntil && Clock::now() < *model.copiedUntil;
        paintSelectionChrome(painter, drawing, {s, all, shot.scale, copied, haloShowing(), shownToolbar()}, dirty);
        drawWidthPreview(painter, s);
        drawShapeHint(painter);
    }
    if (!brandHidden(all, selection.value_or(QRectF()), shownToolbar())) paintBrand(painter, all, dirty);
    if (model.picking && model.pickPoint && !loupeOnLayer()) drawLoupe(painter, *model.pickPoint);
}

std::optional<QRegion> OverlayView::beyondDimmedCapture() const {
    if (model.selection || model.picking) return std::nullopt;
    const QRectF all = bounds();
    // The badges' antialiased edges reach a pixel past their rectangles (see paintHint).
    QRegion region = outerRegion(DrawingHelpers::grown(hintArea(all, !shot.windows.empty()), 1));
    region += windowOutlineRegion(model.pointedWindow);
    if (!brandHidden(all, QRectF(), shownToolbar())) region += outerRegion(DrawingHelpers::grown(brandArea(all), 1));
    for (const QObject* child : children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && widget->isVisible())
            region += widget->geometry();
    return region & rect();
}

void OverlayView::drawCurrentWithSnap(QPainter& painter, const PaintContext& context) const {
    const Annotation* animated = snapTarget();
    if (model.current && &*model.current != animated) paintAnnotation(painter, *model.current, context);
    if (animated) drawSnap(painter, *animated, context);
}

// The toolbar hides the preview while it is hidden itself; until the toolbar exists the preview
// shows whenever its time has not run out (the pass calls this only with a selection).
void OverlayView::drawWidthPreview(QPainter& painter, const QRectF& rect) const {
    if (!model.widthHintUntil || Clock::now() >= *model.widthHintUntil) return;
    WidthPreview::draw(painter, model.tool, model.lineWidth, model.color, model.hintPoint.value_or(rect.center()),
                       bounds());
}

void OverlayView::drawShapeHint(QPainter& painter) const {
    const std::optional<EditorState::ShapeHint>& hint = model.shapeHint;
    if (!hint || Clock::now() >= hint->until) return;
    ShapeTip::draw(painter, hint->at, bounds());
}

void OverlayView::drawLoupe(QPainter& painter, QPointF at) {
    Loupe::draw(painter, loupeImages, shot.image, at, height(), shot.scale);
}
