#include "platform/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>

namespace X11Connection {

xcb_connection_t* fromQt() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection) {
    int wanted = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &wanted)) std::free(host);
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem && i < wanted; ++i) xcb_screen_next(&it);
    if (!it.rem) it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return it.data->root;
}

}  // namespace X11Connection
