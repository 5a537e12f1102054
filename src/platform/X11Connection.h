#pragma once

#include <xcb/xcb.h>

// The X connection Qt's xcb platform opened, and the root window of the screen DISPLAY names.
namespace X11Connection {

// Null when the application does not run on the xcb platform.
xcb_connection_t* fromQt();
xcb_window_t rootOf(xcb_connection_t* connection);

}  // namespace X11Connection
