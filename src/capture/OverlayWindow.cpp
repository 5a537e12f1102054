#include "capture/OverlayWindow.h"

#include "editor/OverlayView.h"
#include "platform/FreedMemory.h"
#include "platform/OverlayHost.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// A closing window hides without its frame's answer after this long: a compositor answers a frame
// within one refresh of the output, unless it shows the window nowhere (an output turned off), and
// Qt itself deems a window without an answer for 100 ms no longer shown.
constexpr int frameAnswerWaitMs = 250;

}  // namespace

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
    closeDeadline.setSingleShot(true);
    closeDeadline.setInterval(frameAnswerWaitMs);
    connect(&closeDeadline, &QTimer::timeout, this, &OverlayWindow::finishClosing);
}

void OverlayWindow::open(const ScreenShot& shot, OverlayView::Session session) {
    finishClosing();
    place(shot.screen, shot.geometry);
    content = new OverlayView(shot, std::move(session), this);
    content->setGeometry(rect());
    content->show();
    OverlayHost::keepScreenUntilPainted(windowHandle());
    windowHandle()->removeEventFilter(this);
    windowHandle()->installEventFilter(this);
    content->installEventFilter(this);
    dimmedByServer = false;
    // (On Wayland a window is exposed once its surface is configured: nothing to drop there.)
    mapping = OverlayHost::coversByFullScreen() ? Mapping::settled : Mapping::awaitingExpose;
    if (OverlayHost::coversByFullScreen())
        showFullScreen();
    else
        show();
    paintOnceWhenExposed();
}

void OverlayWindow::paintOnceWhenExposed() {
    // show() posts an update of the window and of every child shown with it, which Qt handles after
    // the paint that the map's expose brings: a second full paint and a second upload of the
    // picture (33 MB at 4K), just as the user starts to drag. The window is marked for painting
    // now instead, so that the expose paints it once.
    QCoreApplication::removePostedEvents(this, QEvent::UpdateLater);
    if (content) QCoreApplication::removePostedEvents(content, QEvent::UpdateLater);
    update();
}

bool OverlayWindow::paintOverDim() {
    QBackingStore* store = backingStore();
    if (!dimmedByServer || !content || !store || store->size() != size()) return false;
    const std::optional<QRegion> differs = content->beyondDimmedCapture();
    if (!differs) return false;
    // Qt puts on screen the whole of an exposed window and every pixel it paints, and marks a
    // window for painting as a whole when it is shown: the whole picture would go to the server
    // (33 MB at 4K), which already shows it dimmed but for the hint and the brand. What differs is
    // painted into the backing store here, outside Qt's painting, and the expose is passed on for
    // it alone, with the view's updates off: Qt's painting, which answers the expose, then paints
    // nothing and puts just that area from the store.
    paintIntoStore(*differs);
    content->setUpdatesEnabled(false);
    QExposeEvent limited(differs->translated(content->pos()));
    limitedExpose = true;
    QCoreApplication::sendEvent(windowHandle(), &limited);
    limitedExpose = false;
    // Then the rest goes into the store, so that it holds the whole frame for the partial repaints
    // that follow. Turning the updates back on asks for a repaint of the whole view, which Qt posts
    // for later when it is asked during the view's paint (this one): that request is dropped.
    enableInPaint = true;
    paintIntoStore(QRegion(content->rect()).subtracted(*differs));
    if (enableInPaint) {
        enableInPaint = false;
        content->setUpdatesEnabled(true);
    }
    QCoreApplication::removePostedEvents(content, QEvent::UpdateLater);
    return true;
}

void OverlayWindow::paintIntoStore(const QRegion& area) {
    if (area.isEmpty()) return;
    QBackingStore* store = backingStore();
    store->beginPaint(area.translated(content->pos()));
    // A rectangle at a time: the view writes the capture's pixels straight into the store only
    // under a clip of one rectangle (see paintBackdrop). render() puts the rectangle's top-left
    // corner at the offset given.
    for (const QRect& r : area)
        content->render(store->paintDevice(), content->pos() + r.topLeft(), QRegion(r), QWidget::DrawChildren);
    store->endPaint();
}

void OverlayWindow::place(QScreen* screen, const QRect& geometry) {
    if (screen) setScreen(screen);
    setGeometry(geometry);
    winId();
    prepareBackingStore();
}

void OverlayWindow::prepareBackingStore() {
    QBackingStore* store = backingStore();
    if (!store) return;
    // Made now rather than at the first paint (same size, so the paint keeps it), and faulted in
    // by several threads: a new buffer for a 4K screen is 33 MB of fresh memory, which the first
    // paint would otherwise take in page by page.
    store->resize(size());
    const bool wayland = OverlayHost::coversByFullScreen();
    if (wayland) {
        // Qt's Wayland backing store makes its buffer when a paint begins (its device before that
        // is not safe to ask for) and keeps it in a pool of its own, which the first real paint
        // takes it from. A kept window has its buffers already: a paint begun now would take the
        // one not shown last and copy the last one into it first.
        if (populated) return;
        store->beginPaint(QRegion());
    }
    const QPaintDevice* device = store->paintDevice();
    if (wayland) store->endPaint();
    if (device && device->devType() == QInternal::Image) {
        // A kept window's buffer is in place already: going over its pages again costs 3 ms at 4K.
        const auto* image = static_cast<const QImage*>(device);
        if (image->constBits() == populated) return;
        FreedMemory::populate(image->constBits(), std::size_t(image->sizeInBytes()));
        populated = image->constBits();
    }
}

void OverlayWindow::close() {
    const bool waitForFrame = OverlayHost::coversByFullScreen() && isVisible() && windowHandle();
    // Nothing is painted between now and the hiding: a paint would ask for another frame.
    if (waitForFrame)
        setUpdatesEnabled(false);
    else
        hide();
    if (content) {
        content->hide();
        content->deleteLater();
        content = nullptr;
    }
    if (waitForFrame) hideWhenFrameDone();
}

void OverlayWindow::hideWhenFrameDone() {
    // Qt's Wayland plugin before 6.4.3 takes the compositor's answer to a frame (the frame callback)
    // on a thread of its own, which releases the callback without a lock while hiding the window
    // on this thread releases it too: a hide at the moment the answer comes releases it twice, and
    // libwayland aborts the program (wl_proxy_unref: "proxy->refcount > 0"). An overlay with a
    // selection repaints while its halo turns, and a copy closes it during the halo's flare, so a
    // close often meets a frame under way. The plugin delivers an update request only once no frame
    // is awaited: the window hides then.
    closing = true;
    windowHandle()->removeEventFilter(this);
    windowHandle()->installEventFilter(this);
    windowHandle()->requestUpdate();
    closeDeadline.start();
}

void OverlayWindow::finishClosing() {
    if (!closing) return;
    closing = false;
    closeDeadline.stop();
    hide();
    setUpdatesEnabled(true);
}

void OverlayWindow::settleLastUpload() {
    // Qt's X11 backing store, before it paints over pixels it has put on screen, waits for the
    // server to have read them (a round trip). The next capture's first paint would wait so, and
    // on the second display behind the whole picture of the first one being put. Waited for here
    // instead, between captures, where it is a round trip to a server with nothing else to do.
    QBackingStore* store = backingStore();
    if (OverlayHost::coversByFullScreen() || !store || store->size().isEmpty()) return;
    store->beginPaint(QRegion(QRect(QPoint(0, 0), store->size())));
    store->endPaint();
}

void OverlayWindow::takeKeyboard() {
    raise();
    activateWindow();
    OverlayHost::takeKeyboard(windowHandle());
    if (content) content->setFocus(Qt::ActiveWindowFocusReason);
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    // The update request closing waited for: taken here, as it would otherwise repaint the window,
    // and the window hides once Qt's plugin, which delivers it, is done.
    if (watched == windowHandle() && event->type() == QEvent::UpdateRequest && closing) {
        QMetaObject::invokeMethod(this, &OverlayWindow::finishClosing, Qt::QueuedConnection);
        return true;
    }
    // Qt's X11 backend reports a window exposed both when the map is notified and when the
    // server's own expose event arrives, and each asks for the whole window to be put on screen.
    // Both come in the same batch of events, generated by the map before the first paint was
    // sent: the paint of the first answers both, and the second is dropped instead of uploading
    // the same picture again. Over the server's dim the first is answered by paintOverDim.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed() && !limitedExpose) {
        if (mapping == Mapping::awaitingExpose) {
            mapping = Mapping::exposed;
            QTimer::singleShot(0, this, [this] { mapping = Mapping::settled; });
            if (paintOverDim()) return true;
        } else if (mapping == Mapping::exposed) {
            mapping = Mapping::settled;
            return true;
        }
    }
    if (watched == content && event->type() == QEvent::Paint && enableInPaint) {
        enableInPaint = false;
        content->setUpdatesEnabled(true);
    }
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
