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

const xcb_screen_t* screenWithRoot(xcb_connection_t* c, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

xcb_connection_t* openAnother(xcb_connection_t* like, xcb_window_t root) {
    const xcb_screen_t* known = screenWithRoot(like, root);
    if (!known) return nullptr;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* found = xcb_connection_has_error(c) ? nullptr : screenWithRoot(c, root);
    if (!found || found->width_in_pixels != known->width_in_pixels
        || found->height_in_pixels != known->height_in_pixels) {
        xcb_disconnect(c);
        return nullptr;
    }
    return c;
}

}  // namespace X11Connection
