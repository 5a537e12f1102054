#include "platform/OverlayHost.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

namespace OverlayHost {

void keepScreenUntilPainted(QWindow* window) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || !window) return;
    // A window without a background pixmap or pixel is not painted by the server on exposure. A
    // copy of the screen dimmed by the server (CopyArea, then a RENDER fill) would look like the
    // editor's first frame, but in a software X server it takes longer than the client's whole
    // first paint, and the map waits for it.
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, xcb_window_t(window->winId()), XCB_CW_BACK_PIXMAP, &none);
}

void takeKeyboard(QWindow* window) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || !window) {
        if (window) window->requestActivate();
        return;
    }
    window->requestActivate();
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool coversByFullScreen() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace OverlayHost
