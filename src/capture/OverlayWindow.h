#pragma once

#include "editor/OverlayView.h"
#include "editor/ScreenShot.h"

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
    // Places the hidden window over a screen and makes its native window, so that open() on that
    // screen has nothing of this left to do.
    void place(QScreen* screen, const QRect& geometry);
    // Makes the window's buffer for the view's paint ahead of it, its pages faulted in by several
    // threads; a kept window's is in place already. On X11 the buffer has a pixmap of its size in
    // the server, which the server clears when it makes it: for a new window, asked for only once
    // the server has the picture on screen (20 ms at 4K after an idle spell, which would otherwise
    // come before the map or the dim).
    void prepareBackingStore();
    // Puts a new view for this shot in the window and shows it on the shot's screen; until the
    // view's first paint the screen under it stays as it was grabbed.
    void open(const ScreenShot& shot, OverlayView::Session session);
    // Hides the window; its view goes away once the event being handled is done with it.
    void close();
    void takeKeyboard();
    // For a hidden window kept for the next capture: waits for the server to be done with its
    // last picture, so that the next capture's first paint does not.
    void settleLastUpload();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintOnceWhenExposed();

    // Where the window is between open() and its first paint on screen.
    enum class Mapping { settled, awaitingExpose, exposed };

    OverlayView* content = nullptr;
    Mapping mapping = Mapping::settled;
    const uchar* populated = nullptr;  // the backing store's pixels, once faulted in
};
