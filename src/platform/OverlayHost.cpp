#include "platform/OverlayHost.h"

#include "platform/X11Connection.h"

#include <QWindow>

namespace OverlayHost {

void fillBlackOnMap(QWindow* window) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || !window) return;
    const uint32_t black = 0;  // the black pixel of every TrueColor visual
    xcb_change_window_attributes(c, xcb_window_t(window->winId()), XCB_CW_BACK_PIXEL, &black);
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

}  // namespace OverlayHost
