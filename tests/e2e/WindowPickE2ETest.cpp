// Picking a window in the editor under openbox, with two windows of another program that overlap:
// the pointer over the upper one outlines its frame (decorations included), a click makes exactly
// that frame the selection and Return copies its pixels; a click on the desktop does nothing and a
// drag that starts on a window still selects what it covers. Built at scale 1 and 2
// (GLIMMERLY_E2E_SCALE).
#include "ClipboardReader.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include "ui/Theme.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace {

const QRect monitor(0, 0, 1280, 720);

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.scale = GLIMMERLY_E2E_SCALE;
    o.windowManager = true;
    return o;
}()));

// A window of another program, on its own connection, filled with one colour and placed where the
// test asks (the user's position, which openbox keeps).
class ClientWindow {
public:
    ClientWindow(const QString& display, const QRect& place, uint32_t colour, const char* title)
        : c(xcb_connect(display.toLocal8Bit().constData(), nullptr)), w(xcb_generate_id(c)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        const uint32_t values[] = {colour};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, int16_t(place.x()), int16_t(place.y()),
                          uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, values);
        // WM_NORMAL_HINTS with USPosition and USSize.
        std::array<uint32_t, 18> hints{};
        hints[0] = 1 | 2;
        hints[1] = uint32_t(place.x());
        hints[2] = uint32_t(place.y());
        hints[3] = uint32_t(place.width());
        hints[4] = uint32_t(place.height());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            uint32_t(hints.size()), hints.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(qstrlen(title)),
                            title);
        xcb_map_window(c, w);
        xcb_flush(c);
    }
    ~ClientWindow() { xcb_disconnect(c); }
    ClientWindow(const ClientWindow&) = delete;
    ClientWindow& operator=(const ClientWindow&) = delete;

    // The window's outer frame on the screen as the window manager drew it, once it is framed.
    std::optional<QRect> frame(XSession& s) {
        const QMargins extents = s.frameExtents(w);
        if (extents.isNull()) return std::nullopt;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        std::optional<QRect> r;
        if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height).marginsAdded(extents);
        std::free(g);
        std::free(t);
        return r;
    }

private:
    xcb_connection_t* c;
    xcb_window_t w;
    xcb_window_t root = 0;
};

struct Desktop {
    ClientWindow lower{session().display(), QRect(120, 120, 500, 360), 0x2e7d32, "lower"};
    ClientWindow upper{session().display(), QRect(400, 220, 560, 330), 0x1565c0, "upper"};
    QRect lowerFrame, upperFrame;

    bool settle() {
        XSession& s = session();
        // Openbox frames each window and gives the last one mapped the focus, on top.
        const bool framed = XSession::waitUntil([&] {
            const auto a = lower.frame(s), b = upper.frame(s);
            if (!a || !b) return false;
            lowerFrame = *a;
            upperFrame = *b;
            return true;
        });
        // Time for openbox to draw the focused decoration.
        QThread::msleep(300);
        return framed;
    }
};

bool openEditor(XSession& s) {
    return s.runGlimmerly({"--capture"}) == 0 && XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); });
}

bool closedEditor(XSession& s) {
    return XSession::waitUntil([&] { return s.agentWindows().isEmpty(); });
}

bool isAccent(QRgb pixel) { return (pixel & 0xffffff) == (Theme::accent().rgb() & 0xffffff); }

// The middle of each edge of a frame, just inside it.
std::array<QPoint, 4> edgeMiddles(const QRect& r) {
    return {{QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y()), QPoint(r.center().x(), r.top()),
             QPoint(r.center().x(), r.bottom())}};
}

std::optional<QImage> pastedPng(ClipboardReader& reader) {
    const std::optional<QByteArray> png = reader.read("image/png");
    if (!png) return std::nullopt;
    return QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(WindowPickE2ETest, HoverOutlinesTheUpperWindowAndAClickCopiesExactlyItsFrame) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.settle()) << "openbox did not frame the windows";
    const QRect& upper = desktop.upperFrame;
    ASSERT_TRUE(upper.intersects(desktop.lowerFrame));
    ASSERT_TRUE(monitor.contains(upper));
    const QImage screen = s.screenshot().convertToFormat(QImage::Format_RGB32);
    ClipboardReader reader(s.display());
    ASSERT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
    ASSERT_TRUE(reader.takeClipboard());

    ASSERT_TRUE(s.movePointer(QPoint(40, 680)));
    ASSERT_TRUE(openEditor(s));
    // Over the part of the upper window that covers the lower one.
    const QPoint over = (upper & desktop.lowerFrame).center();
    ASSERT_TRUE(s.movePointer(over));
    const bool outlined = XSession::waitUntil([&] {
        for (const QPoint& p : edgeMiddles(upper))
            if (!isAccent(s.pixel(p))) return false;
        return true;
    });
    const QImage hovered = s.screenshot();
#ifdef GLIMMERLY_E2E_OUTPUT
    QDir().mkpath(GLIMMERLY_E2E_OUTPUT);
    hovered.save(QDir(GLIMMERLY_E2E_OUTPUT).filePath(QStringLiteral("window-pick-%1.png").arg(GLIMMERLY_E2E_SCALE)));
#endif
    EXPECT_TRUE(outlined) << "the upper window's frame is not outlined";
    for (const QPoint& p : edgeMiddles(desktop.lowerFrame))
        EXPECT_FALSE(!upper.contains(p) && isAccent(hovered.pixel(p))) << "the lower window is outlined too";
    for (const QPoint& p : edgeMiddles(upper.adjusted(-2, -2, 2, 2)))
        EXPECT_FALSE(isAccent(hovered.pixel(p))) << "the outline reaches outside the frame";

    ASSERT_TRUE(s.xdotool({"click", "1"}));
    QThread::msleep(200);
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(reader.waitForOtherOwner(std::chrono::seconds(5))) << "nothing was copied";
    const std::optional<QImage> copied = pastedPng(reader);
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), upper.size());
    EXPECT_EQ(*copied, screen.copy(upper)) << "the copy is not the frame's pixels";
    EXPECT_TRUE(closedEditor(s));
}

TEST(WindowPickE2ETest, AClickOnTheDesktopDoesNothingAndADragFromAWindowStillSelects) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    Desktop desktop;
    ASSERT_TRUE(desktop.settle());
    ClipboardReader reader(s.display());
    ASSERT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
    ASSERT_TRUE(reader.takeClipboard());

    const QPoint bare(60, 660);
    ASSERT_FALSE(desktop.lowerFrame.contains(bare) || desktop.upperFrame.contains(bare));
    ASSERT_TRUE(s.movePointer(bare));
    ASSERT_TRUE(openEditor(s));
    QThread::msleep(300);
    const QImage before = s.screenshot();
    ASSERT_TRUE(s.xdotool({"click", "1"}));
    QThread::msleep(300);
    EXPECT_EQ(s.screenshot(), before) << "a click on the desktop changed the editor";
    ASSERT_FALSE(s.agentWindows().isEmpty()) << "a click on the desktop ended the capture";

    // From inside the upper window, past the click's reach, to inside the lower one.
    const QPoint from = desktop.upperFrame.center();
    const QPoint to = from + QPoint(150, 100);
    ASSERT_TRUE(s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                           "mousemove", QString::number(from.x() + 2), QString::number(from.y() + 1), "mousemove",
                           QString::number(to.x()), QString::number(to.y()), "mouseup", "1"}));
    QThread::msleep(200);
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(reader.waitForOtherOwner(std::chrono::seconds(5))) << "nothing was copied";
    const std::optional<QImage> copied = pastedPng(reader);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->size(), QSize(150, 100));
    EXPECT_TRUE(closedEditor(s));
}
