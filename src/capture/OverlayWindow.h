#pragma once

#include "editor/OverlayView.h"
#include "editor/ScreenShot.h"

#include <QTimer>
#include <QWidget>

// One frameless, stay-on-top window covering one screen exactly, holding that screen's editor view.
// It bypasses the window manager (override-redirect on X11): no manager can then move it, frame it,
// keep a panel above it or refuse it the whole screen, and it stays above every managed window.
// A window can carry one capture after another (see OverlayWindowPool): each gets a new view.
class OverlayWindow : public QWidget {
    Q_OBJECT
public:
    OverlayWindow();

    OverlayView* view() const { return content; }
    // Places the hidden window over a screen and makes its native window and its buffer, so that
    // open() on that screen has nothing of this left to do.
    void place(QScreen* screen, const QRect& geometry);
    // Puts a new view for this shot in the window and shows it on the shot's screen; until the
    // view's first paint the screen under it stays as it was grabbed.
    void open(const ScreenShot& shot, OverlayView::Session session);
    // Hides the window, on Wayland once the compositor has answered its last frame (see
    // hideWhenFrameDone); its view goes away once the event being handled is done with it.
    void close();
    // Hides at once a window that close() left waiting for its last frame.
    void finishClosing();
    bool isClosing() const { return closing; }
    // The server shows this window's capture under the scrim all over (see
    // OverlayHost::dimUntilPainted): its first paint then puts on screen only what differs.
    void showsDimmedCapture() { dimmedByServer = true; }
    void takeKeyboard();
    // For a hidden window kept for the next capture: waits for the server to be done with its
    // last picture, so that the next capture's first paint does not.
    void settleLastUpload();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareBackingStore();
    void paintOnceWhenExposed();
    bool paintOverDim();
    void paintIntoStore(const QRegion& area);
    void hideWhenFrameDone();

    // Where the window is between open() and its first paint on screen.
    enum class Mapping { settled, awaitingExpose, exposed };

    OverlayView* content = nullptr;
    Mapping mapping = Mapping::settled;
    const uchar* populated = nullptr;  // the backing store's pixels, once faulted in
    bool dimmedByServer = false;       // see showsDimmedCapture
    bool limitedExpose = false;        // paintOverDim passes the first expose on
    bool enableInPaint = false;        // paintOverDim turns the view's updates back on in its paint
    bool closing = false;              // close() waits for the last frame before hiding
    QTimer closeDeadline;              // hides a closing window whose last frame is never answered
};
