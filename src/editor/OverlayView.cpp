#include "editor/OverlayView.h"

#include "capture/CaptureSession.h"
#include "editor/TextField.h"
#include "editor/ViewCoordinates.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

QWidget* standIn(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->hide();
    return w;
}

}  // namespace

OverlayView::OverlayView(const ScreenShot& s, CaptureSession* owner, QWidget* parent)
    : QWidget(parent), shot(s), session(owner), bgImage(s.image), color(Theme::drawColors().front()),
      halo(standIn(this)), toolBar(standIn(this)), drawing(prepareDrawing(s.image, s.scale)) {
    resize(shot.pointSize.toSize());
    halo->setGeometry(rect());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every repaint paints its whole area from the capture; nothing below needs clearing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    buildBars();
}

OverlayView::~OverlayView() = default;

QPointF OverlayView::viewPoint(const QMouseEvent* event) const {
    return ViewCoordinates::fromWidget(event->position(), height());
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

void OverlayView::cancel() {
    if (textField)
        commitText();
    else if (session)
        session->finish();
}
