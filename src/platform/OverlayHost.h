#pragma once

class QWindow;

// What the overlay windows need from the host beyond Qt's portable window calls.
namespace OverlayHost {

// The server fills the window with black the moment it is mapped, before our first paint arrives,
// the way an opaque black window background behaves elsewhere (the window must have been created).
void fillBlackOnMap(QWindow* window);

// Gives the window the keyboard focus now. The overlays bypass the window manager, so no manager
// focuses them, and Qt's own request carries the time of the last event it saw, which the server
// ignores when a manager focused a window later than that (a capture from the socket has no event).
void takeKeyboard(QWindow* window);

}  // namespace OverlayHost
