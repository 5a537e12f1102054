#include "capture/CaptureSession.h"

#include "capture/OverlayWindow.h"
#include "capture/OverlayWindowPool.h"
#include "editor/OverlayView.h"
#include "platform/OverlayHost.h"
#include "ui/Theme.h"

#include <QCursor>
#include <QEvent>
#include <QPointer>

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession() {
    for (auto& window : windows) {
        window->removeEventFilter(this);
        window->close();
    }
}

void CaptureSession::start(const std::vector<ScreenShot>& shots) {
    std::vector<std::unique_ptr<OverlayWindow>> opened;
    opened.reserve(shots.size());
    for (const ScreenShot& shot : shots)
        opened.push_back(pool ? pool->take(shot.geometry.size()) : std::make_unique<OverlayWindow>());
    windows = std::move(opened);
    // The views hold the session weakly: a view that outlives it (deleted later) calls nothing.
    const QPointer<CaptureSession> self(this);
    OverlayView::Session link{[self](OverlayView* view) {
                                  if (self) self->selectionStarted(view);
                              },
                              [self] {
                                  if (self) self->finish();
                              },
                              [self](const QString& title, const QString& text) {
                                  if (self && self->onNotice) self->onNotice(title, text);
                              },
                              {}};
    if (onPin)
        link.pin = [self](const QImage& picture, QPointF at) {
            if (self && self->onPin) self->onPin(picture, at);
        };
    for (size_t i = 0; i < windows.size(); ++i) {
        windows[i]->open(shots[i], link);
        windows[i]->installEventFilter(this);
    }
    if (windows.empty()) return;
    // The editors open with nothing selected: their first frame is the capture under the scrim,
    // which the server draws over what the windows keep on screen right after the maps, so that
    // their first paint sends only the little that differs.
    if (!OverlayHost::coversByFullScreen()) {
        std::vector<OverlayHost::Cover> covers;
        for (size_t i = 0; i < windows.size(); ++i)
            covers.push_back({windows[i]->windowHandle(), QRect(shots[i].geometry.topLeft(), shots[i].image.size())});
        if (OverlayHost::dimUntilPainted(covers, Theme::scrim()))
            for (auto& window : windows) window->showsDimmedCapture();
    }

    // The editor under the pointer takes the keyboard; the first one when the pointer is between
    // screens of different heights.
    const QPoint pointer = QCursor::pos();
    OverlayWindow* key = windows.front().get();
    for (auto& window : windows)
        if (window->geometry().contains(pointer)) {
            key = window.get();
            break;
        }
    giveKeyboard(key);
}

void CaptureSession::giveKeyboard(OverlayWindow* window) {
    holder = window;
    window->takeKeyboard();
}

bool CaptureSession::eventFilter(QObject* watched, QEvent* event) {
    // An overlay's activation can come late: asked for before its window was mapped, it happens
    // once the map is through, which may be after a quick drag on another display has given the
    // keyboard there. The overlay that is to have it takes it back.
    if (event->type() == QEvent::WindowActivate && holder && watched != holder.data() && holder->isVisible()) {
        const QPointer<OverlayWindow> wanted = holder;
        QMetaObject::invokeMethod(
            this,
            [wanted] {
                if (wanted && wanted->isVisible()) wanted->takeKeyboard();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void CaptureSession::selectionStarted(OverlayView* view) {
    for (auto& window : windows) {
        OverlayView* other = window->view();
        if (!other || other == view) continue;
        other->dropSelection();
    }
    if (view)
        if (auto* window = qobject_cast<OverlayWindow*>(view->window())) giveKeyboard(window);
}

void CaptureSession::finish() {
    // A view calls this from its own event handler: the views go away once that handler has
    // returned, the windows are hidden now so that the screens thaw at once.
    holder = nullptr;
    for (auto& window : windows) {
        window->removeEventFilter(this);
        window->close();
        if (pool)
            pool->keep(std::move(window));
        else
            window.release()->deleteLater();
    }
    windows.clear();
    if (onFinish) onFinish();
}
