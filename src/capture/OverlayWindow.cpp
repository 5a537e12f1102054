#include "capture/OverlayWindow.h"

#include "editor/OverlayView.h"
#include "platform/FreedMemory.h"
#include "platform/OverlayHost.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QWindow>

OverlayWindow::OverlayWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint
                           | Qt::NoDropShadowWindowHint) {
    // The view paints every pixel: no background fill of the window first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setWindowTitle(QStringLiteral("Glimmerly"));
    // The overlay looks the same whether it has the keyboard or not. With different active and
    // inactive palettes, Qt repaints every widget of a window when it is activated, which for a
    // full-screen view is a second full paint right after the first.
    QPalette same = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        same.setBrush(QPalette::Inactive, QPalette::ColorRole(role),
                      same.brush(QPalette::Active, QPalette::ColorRole(role)));
    setPalette(same);
}

void OverlayWindow::open(const ScreenShot& shot, OverlayView::Session session) {
    content = new OverlayView(shot, std::move(session), this);
    if (shot.screen) setScreen(shot.screen);
    setGeometry(shot.geometry);
    content->setGeometry(rect());
    content->show();
    winId();
    prepareBackingStore();
    OverlayHost::keepScreenUntilPainted(windowHandle());
    if (OverlayHost::coversByFullScreen()) {
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
        showFullScreen();
    } else {
        show();
    }
}

void OverlayWindow::prepareBackingStore() {
    QBackingStore* store = backingStore();
    // Qt's Wayland backing store has no buffer before its first paint (and asking for its device
    // then is not safe); it takes its buffers from a pool of its own.
    if (!store || OverlayHost::coversByFullScreen()) return;
    // Made now rather than at the first paint (same size, so the paint keeps it), and faulted in
    // by several threads: a new buffer for a 4K screen is 33 MB of fresh memory, which the first
    // paint would otherwise take in page by page.
    store->resize(size());
    const QPaintDevice* device = store->paintDevice();
    if (device && device->devType() == QInternal::Image) {
        const auto* image = static_cast<const QImage*>(device);
        FreedMemory::populate(image->constBits(), std::size_t(image->sizeInBytes()));
    }
}

void OverlayWindow::close() {
    hide();
    if (content) {
        content->hide();
        content->deleteLater();
        content = nullptr;
    }
}

void OverlayWindow::takeKeyboard() {
    raise();
    activateWindow();
    OverlayHost::takeKeyboard(windowHandle());
    if (content) content->setFocus(Qt::ActiveWindowFocusReason);
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    // A Wayland compositor applies a new window state (full screen on this output) only once the
    // window has committed a frame after it: the same size needs no new paint, so Qt would commit
    // nothing and sway, for one, would keep the screen as it was for its 200 ms grace period. One
    // pixel repainted is such a frame.
    if (watched == windowHandle() && event->type() == QEvent::WindowStateChange && content)
        content->update(QRect(0, 0, 1, 1));
    return QWidget::eventFilter(watched, event);
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    if (content) content->setGeometry(rect());
    QWidget::resizeEvent(event);
}
