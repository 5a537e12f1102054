#pragma once

#include <xcb/xcb.h>

// The X connection Qt's xcb platform opened, and the root window of the screen DISPLAY names.
namespace X11Connection {

// Null when the application does not run on the xcb platform.
xcb_connection_t* fromQt();
xcb_window_t rootOf(xcb_connection_t* connection);
// The screen whose root window `root` is; null when it is none of the connection's.
const xcb_screen_t* screenWithRoot(xcb_connection_t* connection, xcb_window_t root);

// A new connection to the server `like` talks to, for work that should not share its stream: the
// display DISPLAY names, taken only when it has the same root window of the same size as `like`.
// Null when there is no such connection to be had. The caller disconnects it.
xcb_connection_t* openAnother(xcb_connection_t* like, xcb_window_t root);

}  // namespace X11Connection
