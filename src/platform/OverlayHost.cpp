#include "platform/OverlayHost.h"

#include "platform/X11Connection.h"
#include "platform/XcbReply.h"

#include <xcb/render.h>

#include <QColor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QRegion>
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

namespace {

// The RENDER format of an overlay's window, asked for with a round trip the first time and kept
// with the window (the overlay windows are kept for the next capture); 0 when there is none.
xcb_render_pictformat_t windowFormat(xcb_connection_t* c, QWindow* window) {
    static const char* const formatProperty = "glimmerlyPictFormat";
    QVariant known = window->property(formatProperty);
    if (!known.isValid()) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr));
        known = uint(attributes ? formatOf(c, attributes->visual) : 0);
        window->setProperty(formatProperty, known);
    }
    return xcb_render_pictformat_t(known.toUInt());
}

// One source-over fill of `colour` on a new picture of `drawable`.
void fill(xcb_connection_t* c, xcb_drawable_t drawable, xcb_render_pictformat_t format, uint32_t valueMask,
          const uint32_t* values, const xcb_render_color_t& colour, const std::vector<xcb_rectangle_t>& rects) {
    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, drawable, format, valueMask, values);
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_OVER, picture, colour, uint32_t(rects.size()), rects.data());
    xcb_render_free_picture(c, picture);
}

// Whether a compositing manager draws the screen of `root` (it owns the selection
// _NET_WM_CM_Sn): each window then has a picture of its own off screen, and what a new window
// keeps is not what the screen showed. One round trip (two the first time).
bool composited(xcb_connection_t* c, xcb_window_t root) {
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem && it.data->root != root; xcb_screen_next(&it))
        ++number;
    static const xcb_atom_t selection = [&] {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(number);
        const XcbReply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
        return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }();
    if (selection == XCB_ATOM_NONE) return false;
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

bool dimUntilPainted(const std::vector<Cover>& overlays, const QColor& scrim) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || overlays.empty()) return false;
    // RENDER colours are premultiplied, in 16 bits a channel.
    const QColor premultiplied = QColor::fromRgba(qPremultiply(scrim.rgba()));
    const auto sixteen = [](int channel) { return uint16_t(channel * 257); };
    const xcb_render_color_t colour{sixteen(premultiplied.red()), sixteen(premultiplied.green()),
                                    sixteen(premultiplied.blue()), sixteen(premultiplied.alpha())};
    const xcb_window_t root = X11Connection::rootOf(c);
    const xcb_screen_t* screen = X11Connection::screenWithRoot(c, root);
    static const xcb_render_pictformat_t rootFormat = screen ? formatOf(c, screen->root_visual) : 0;
    bool likeRoot = rootFormat != 0;
    QRegion covered;
    for (const Cover& o : overlays) {
        if (!o.window) return false;
        likeRoot = likeRoot && windowFormat(c, o.window) == rootFormat;
        covered += o.pixels;
    }
    if (likeRoot) {
        // Drawn on the root through the overlays that cover it, in one fill: the server's rows of
        // two displays side by side are one run of memory each, where a fill of each window would
        // go over every row in two pieces and take twice as long as the same pixels in one.
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : covered)
            rects.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
        const uint32_t throughChildren = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
        fill(c, root, rootFormat, XCB_RENDER_CP_SUBWINDOW_MODE, &throughChildren, colour, rects);
    } else {
        // Clipped to each window by the server.
        const std::vector<xcb_rectangle_t> everything{{0, 0, UINT16_MAX, UINT16_MAX}};
        bool every = true;
        for (const Cover& o : overlays) {
            const xcb_render_pictformat_t format = windowFormat(c, o.window);
            if (format) fill(c, xcb_window_t(o.window->winId()), format, 0, nullptr, colour, everything);
            every = every && format != 0;
        }
        xcb_flush(c);
        return every && !composited(c, root);
    }
    xcb_flush(c);
    // Under a compositing manager the dim went over pictures that need not be the screen's.
    return !composited(c, root);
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

void stackOverlaysBelow(QWindow* window) {
    xcb_connection_t* c = X11Connection::fromQt();
    if (!c || !window) return;
    // The manager's frame is the window's ancestor that is a child of the root (without a manager,
    // the window itself).
    xcb_window_t top = xcb_window_t(window->winId());
    for (;;) {
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree) return;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
        top = tree->parent;
    }
    for (QWindow* overlay : QGuiApplication::topLevelWindows()) {
        if (overlay == window || !overlay->isVisible() || !(overlay->flags() & Qt::BypassWindowManagerHint)) continue;
        const uint32_t values[] = {top, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, xcb_window_t(overlay->winId()),
                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    xcb_flush(c);
}

void prepareFirstOverlays() {
    if (!coversByFullScreen()) return;
    // Asking whether OpenGL can be used from threads makes Qt's Wayland integration load it.
    QOpenGLContext::supportsThreadedOpenGL();
    QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Glimmerly"));
}

bool coversByFullScreen() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace OverlayHost
