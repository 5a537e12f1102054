#pragma once

#include "editor/ScreenShot.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class OverlayView;
class OverlayWindow;
class OverlayWindowPool;

// One capture across every display: one full-screen overlay window per shot, of which only one
// holds a selection at a time. The application delegate owns it while it runs.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    CaptureSession();
    ~CaptureSession() override;

    void start(const std::vector<ScreenShot>& shots);
    void selectionStarted(OverlayView* view);
    void finish();
    // The overlay that is to have the keyboard: the one under the pointer at the start, then the
    // one with the selection.
    OverlayWindow* keyboardHolder() const { return holder; }

    std::vector<std::unique_ptr<OverlayWindow>> windows;
    std::function<void()> onFinish;
    // Shows the editors' messages that outlive the capture (see OverlayView::Session::notify).
    std::function<void(const QString&, const QString&)> onNotice;
    // Opens a pin of an editor's selection (see OverlayView::Session::pin); without it the editors
    // cannot pin.
    std::function<void(const QImage&, QPointF)> onPin;
    // Where windows come from and go back to; without one each capture makes and drops its own.
    // Set by the creator before start(); it must outlive the session.
    OverlayWindowPool* pool = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveKeyboard(OverlayWindow* window);

    QPointer<OverlayWindow> holder;
};
