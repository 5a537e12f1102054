// The windows' places as the window pick reads them from a real X server, with openbox and without a
// window manager (GLIMMERLY_E2E_WINDOW_MANAGER): topmost first, each with the frame the manager draws
// (the window itself where there is none), leaving out our own windows, unmapped ones and the
// desktop's background.
#include "XSessionEnvironment.h"

#include "platform/X11WindowStack.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

XSessionOptions options() {
    XSessionOptions o;
    o.startAgent = false;
    o.windowManager = GLIMMERLY_E2E_WINDOW_MANAGER;
    o.monitors = {QRect(0, 0, 1280, 720)};
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Windows made on the session's connection, at the places asked for (the user's position, which
// openbox keeps), destroyed at the end.
struct Windows {
    XSession& s = session();
    // Another program's connection, as the windows of other programs have.
    xcb_connection_t* c = xcb_connect(s.display().toLocal8Bit().constData(), nullptr);
    std::vector<xcb_window_t> made;

    xcb_window_t make(const QRect& r, bool map = true, const char* type = nullptr, uint16_t border = 0) {
        const xcb_window_t w = xcb_generate_id(c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s.root(), int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                          uint16_t(r.height()), border, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        std::vector<uint32_t> hints(18, 0);
        hints[0] = 1 | 2;  // USPosition, USSize
        hints[1] = uint32_t(r.x());
        hints[2] = uint32_t(r.y());
        hints[3] = uint32_t(r.width());
        hints[4] = uint32_t(r.height());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            uint32_t(hints.size()), hints.data());
        if (type) {
            const xcb_atom_t value = atom(c, type);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                                &value);
        }
        if (map) xcb_map_window(c, w);
        xcb_flush(c);
        made.push_back(w);
        return w;
    }
    ~Windows() { xcb_disconnect(c); }

    // Where the window's outer frame is: the manager's frame around it, or the window with its border.
    QRect frame(xcb_window_t w) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, s.root(), 0, 0), nullptr);
        QRect r;
        if (g && t)
            r = QRect(t->dst_x - g->border_width, t->dst_y - g->border_width, g->width + 2 * g->border_width,
                      g->height + 2 * g->border_width)
                    .marginsAdded(s.frameExtents(w));
        std::free(g);
        std::free(t);
        return r;
    }

    // Waits for the manager to have framed and listed every mapped window.
    bool settled(const std::vector<xcb_window_t>& mapped) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!GLIMMERLY_E2E_WINDOW_MANAGER) return true;
        const bool framed = XSession::waitUntil([&] {
            return std::all_of(mapped.begin(), mapped.end(),
                               [&](xcb_window_t w) { return !s.frameExtents(w).isNull(); });
        });
        QThread::msleep(200);
        return framed;
    }
};

}  // namespace

TEST(WindowStackTest, ListsTheFramesTopmostFirstWithoutOursTheUnmappedAndTheDesktop) {
    Windows windows;
    XSession& s = windows.s;
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    // Openbox names itself on the root window a moment before it manages the windows mapped then.
    if (GLIMMERLY_E2E_WINDOW_MANAGER) QThread::msleep(1500);
    windows.make(QRect(0, 0, 1280, 720), true, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_window_t lower = windows.make(QRect(100, 100, 400, 300), true, nullptr, 3);
    const xcb_window_t upper = windows.make(QRect(300, 200, 500, 300));
    const xcb_window_t ours = windows.make(QRect(700, 400, 300, 200));
    windows.make(QRect(50, 500, 200, 100), false);
    // (Openbox draws no frame around the desktop.)
    ASSERT_TRUE(windows.settled({lower, upper, ours}));

    X11WindowStack stack(s.connection(), s.root());
    const std::vector<QRect> frames = stack.frames({ours});
    const std::vector<QRect> expected{windows.frame(upper), windows.frame(lower)};
    EXPECT_EQ(frames, expected);
    if (GLIMMERLY_E2E_WINDOW_MANAGER)
        EXPECT_GT(expected.front().height(), 300) << "openbox's title bar is part of the frame";
    else
        EXPECT_EQ(expected.back(), QRect(100, 100, 406, 306)) << "the border is part of the window";

    // Raised, the lower window comes first.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(s.connection(), lower, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    s.sync();
    EXPECT_TRUE(XSession::waitUntil([&] { return stack.frames({ours}).front() == windows.frame(lower); }));
}
