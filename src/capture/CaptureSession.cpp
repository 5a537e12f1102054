#include "capture/CaptureSession.h"

#include "capture/OverlayWindow.h"
#include "capture/OverlayWindowPool.h"
#include "editor/OverlayView.h"

#include <QCursor>
#include <QPointer>

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession() {
    for (auto& window : windows) window->close();
}

void CaptureSession::start(const std::vector<ScreenShot>& shots) {
    std::vector<std::unique_ptr<OverlayWindow>> opened;
    opened.reserve(shots.size());
    for (const ScreenShot& shot : shots)
        opened.push_back(pool ? pool->take(shot.geometry.size()) : std::make_unique<OverlayWindow>());
    windows = std::move(opened);
    // The views hold the session weakly: a view that outlives it (deleted later) calls nothing.
    const QPointer<CaptureSession> self(this);
    const OverlayView::Session link{[self](OverlayView* view) {
                                        if (self) self->selectionStarted(view);
                                    },
                                    [self] {
                                        if (self) self->finish();
                                    }};
    for (size_t i = 0; i < windows.size(); ++i) windows[i]->open(shots[i], link);
    if (windows.empty()) return;

    // The editor under the pointer takes the keyboard; the first one when the pointer is between
    // screens of different heights.
    const QPoint pointer = QCursor::pos();
    OverlayWindow* key = windows.front().get();
    for (auto& window : windows)
        if (window->geometry().contains(pointer)) {
            key = window.get();
            break;
        }
    key->takeKeyboard();
}

void CaptureSession::selectionStarted(OverlayView* view) {
    for (auto& window : windows) {
        OverlayView* other = window->view();
        if (!other || other == view) continue;
        other->dropSelection();
    }
    if (view)
        if (auto* window = qobject_cast<OverlayWindow*>(view->window())) window->takeKeyboard();
}

void CaptureSession::finish() {
    // A view calls this from its own event handler: the views go away once that handler has
    // returned, the windows are hidden now so that the screens thaw at once.
    for (auto& window : windows) {
        window->close();
        if (pool)
            pool->keep(std::move(window));
        else
            window.release()->deleteLater();
    }
    windows.clear();
    if (onFinish) onFinish();
}
