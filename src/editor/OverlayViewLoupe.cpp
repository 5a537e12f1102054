// The eyedropper: the loupe follows the pointer, and a click takes the capture's colour under the
// loupe's centre cell as the editor's colour and one of the recent colours.
#include "editor/Loupe.h"
#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"
#include "log/Log.h"
#include "toolbar/Bar.h"
#include "toolbar/RecentColors.h"

#include <QPaintEvent>
#include <QPainter>

#include <functional>

namespace {

// The loupe over everything else of the view, the toolbar included. It takes no pointer events, so
// that clicks still reach the view and the toolbar's buttons beneath.
class LoupeLayer : public QWidget {
public:
    LoupeLayer(QWidget* parent, std::function<void(QPainter&)> paint) : QWidget(parent), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    // One rectangle of the area at a time, as the view paints: under a clip of several
    // rectangles the loupe's images would no longer be laid as plain copies.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setWorldTransform(ViewCoordinates::flip(height()));
        for (const QRect& r : event->region()) {
            painter.save();
            painter.setClipRect(ViewCoordinates::fromWidget(QRectF(r), height()), Qt::IntersectClip);
            paint_(painter);
            painter.restore();
        }
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace

void OverlayView::pickColor(QPointF p) {
    if (const std::optional<QColor> colour = Loupe::pixelColor(shot.image, p, height(), shot.scale)) {
        setColor(*colour);
        // The colour is taken either way; only the next editor's list lacks it.
        if (const std::optional<QString> failure = RecentColors::add(*colour))
            Log::write(QStringLiteral("colores recientes: no guardados (") + *failure + u')');
    }
    leavePicking();
}

void OverlayView::movePickPoint(QPointF p) {
    if (model.pickPoint == p) return;
    QRegion dirty;
    if (model.pickPoint) dirty += outerRegion(Loupe::dirtyArea(*model.pickPoint));
    model.pickPoint = p;
    dirty += outerRegion(Loupe::dirtyArea(p));
    // The layer is transparent: repainting the view's area repaints the layer's part of it as well.
    update(dirty);
}

bool OverlayView::loupeOnLayer() const { return loupeLayer && loupeLayer->isVisible(); }

void OverlayView::coverBarsForPicking() {
    if (!loupeLayer)
        loupeLayer = new LoupeLayer(this, [this](QPainter& painter) {
            if (model.picking && model.pickPoint) drawLoupe(painter, *model.pickPoint);
        });
    // A view that was never shown (the developer modes' pictures) keeps the loupe in its own pass.
    if (isVisible()) {
        loupeLayer->setGeometry(rect());
        loupeLayer->show();
        loupeLayer->raise();
    }
    QList<QWidget*> widgets = toolBar->findChildren<QWidget*>();
    widgets.prepend(toolBar);
    for (QWidget* widget : widgets) {
        if (widget->testAttribute(Qt::WA_SetCursor)) barCursors.emplace_back(widget, widget->cursor());
        widget->setCursor(Qt::BlankCursor);
        widget->installEventFilter(this);
    }
}

void OverlayView::uncoverBars() {
    if (loupeLayer) loupeLayer->hide();
    QList<QWidget*> widgets = toolBar->findChildren<QWidget*>();
    widgets.prepend(toolBar);
    for (QWidget* widget : widgets) {
        widget->removeEventFilter(this);
        widget->unsetCursor();
    }
    for (const auto& [widget, shape] : barCursors)
        if (widget) widget->setCursor(shape);
    barCursors.clear();
}

bool OverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (!model.picking) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter: {
        const auto* pointer = static_cast<QSinglePointEvent*>(event);
        movePickPoint(ViewCoordinates::fromWidget(mapFromGlobal(pointer->globalPosition()), height()));
        return false;
    }
    case QEvent::MouseButtonPress:
        // The press acts on the button; the eyedropper ends first, as Escape ends it.
        leavePicking();
        return false;
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}
