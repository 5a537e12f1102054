#include "editor/OverlayView.h"

#include "capture/CaptureSession.h"

#include <QKeyEvent>
#include <QPainter>

OverlayView::OverlayView(const ScreenShot& s, CaptureSession* owner, QWidget* parent)
    : QWidget(parent), shot(s), session(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void OverlayView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect(), shot.image, QRectF(QPointF(event->rect().topLeft()) * shot.scale,
                                                  QSizeF(event->rect().size()) * shot.scale));
}

void OverlayView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && session)
        session->finish();
    else
        QWidget::keyPressEvent(event);
}
