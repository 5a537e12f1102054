#pragma once

#include <QRect>

#include <vector>

class QColor;
class QWindow;

// What the overlay windows need from the host beyond Qt's portable window calls.
namespace OverlayHost {

// The window has no background of its own: when it is mapped the server leaves the screen's pixels
// under it as they are (the picture just grabbed, which nothing else can draw over now) until our
// first paint replaces them, instead of filling it with a colour first. The window must have been
// created.
void keepScreenUntilPainted(QWindow* window);

// An overlay window and the part of the screen it covers, in the server's pixels.
struct Cover {
    QWindow* window = nullptr;
    QRect pixels;
};

// Dims what the overlays, windows that keep the screen, show, just after they were all asked to be
// mapped, with `scrim` drawn over them by the server (source-over, which rounds as the editor's own
// scrim does): the first pixels a person sees are then the frozen, dimmed picture, a whole paint
// before the editor's first frame, which then only needs to put what differs. Where the overlays have
// the root window's format, one fill over the root and its children covers them all (whatever else
// lies above them there is dimmed until it repaints); otherwise each window is dimmed on its own.
// True once every overlay shows the dimmed picture so; false, with nothing or only part of it
// dimmed, where the host has no such drawing, and under a compositing manager, where what a new
// window keeps need not be what the screen showed.
bool dimUntilPainted(const std::vector<Cover>& overlays, const QColor& scrim);

// Gives the window the keyboard focus now. The overlays bypass the window manager, so no manager
// focuses them, and Qt's own request carries the time of the last event it saw, which the server
// ignores when a manager focused a window later than that (a capture from the socket has no event).
void takeKeyboard(QWindow* window);

// Puts every visible overlay (our windows that bypass the window manager) directly below the
// window, which a manager frames and stacks: a manager keeps the windows it manages below those it
// does not, so a dialog of the editor shows above the overlays only once they stand below it. Called
// again whenever the manager may have restacked the window. The window must be mapped.
void stackOverlaysBelow(QWindow* window);

// Does, at launch and off any capture's path, what the first overlays would otherwise set up on
// this host: on Wayland, Qt loads its graphics integration (EGL, and Mesa with it) when the first
// window of the process is made, and the font configuration is read for the first text, together
// 50 to 100 ms that the first capture spent between its grab and its overlays. Nothing on X11.
void prepareFirstOverlays();

// True where an overlay covers its screen by asking to be full screen on it (Wayland: clients
// neither place windows nor bypass the compositor, but may ask for full screen on one output);
// false where it places itself over the screen's geometry (X11).
bool coversByFullScreen();

}  // namespace OverlayHost
