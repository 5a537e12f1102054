#include "platform/OverlayHost.h"

#include "platform/X11Connection.h"
#include "platform/XcbReply.h"

#include <xcb/render.h>

#include <QColor>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

namespace OverlayHost {

void keepScreenUntilPainted(QWindow* window) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || !window) return;
    // A window without a background pixmap or pixel is not painted by the server on exposure.
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, xcb_window_t(window->winId()), XCB_CW_BACK_PIXMAP, &none);
}

namespace {

// The RENDER picture format of a visual; 0 without the extension or the visual.
xcb_render_pictformat_t formatOf(xcb_connection_t* c, xcb_visualid_t visual) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_render_id);
    if (!ext || !ext->present) return 0;
    XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
    if (!formats) return 0;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen))
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth))
            for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem; xcb_render_pictvisual_next(&v))
                if (v.data->visual == visual) return v.data->format;
    return 0;
}

}  // namespace

void dimUntilPainted(QWindow* window, const QColor& scrim) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || !window) return;
    const auto id = xcb_window_t(window->winId());
    // The window's format is asked for once, with a round trip, and kept with the window (the
    // overlay windows are kept for the next capture).
    static const char* const formatProperty = "glimmerlyPictFormat";
    QVariant known = window->property(formatProperty);
    if (!known.isValid()) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        known = uint(attributes ? formatOf(c, attributes->visual) : 0);
        window->setProperty(formatProperty, known);
    }
    const auto format = xcb_render_pictformat_t(known.toUInt());
    if (!format) return;
    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, id, format, 0, nullptr);
    // RENDER colours are premultiplied, in 16 bits a channel.
    const QColor premultiplied = QColor::fromRgba(qPremultiply(scrim.rgba()));
    const auto sixteen = [](int channel) { return uint16_t(channel * 257); };
    const xcb_render_color_t colour{sixteen(premultiplied.red()), sixteen(premultiplied.green()),
                                    sixteen(premultiplied.blue()), sixteen(premultiplied.alpha())};
    // Clipped to the window by the server.
    const xcb_rectangle_t everything{0, 0, UINT16_MAX, UINT16_MAX};
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_OVER, picture, colour, 1, &everything);
    xcb_render_free_picture(c, picture);
    xcb_flush(c);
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
