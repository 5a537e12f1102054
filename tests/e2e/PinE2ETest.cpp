// Pins under openbox on a real X display: the selection pinned with Ctrl+T stays above a window
// raised after it (the stacking order as the server has it), the wheel zooms it around the pointer,
// Ctrl+C puts its pixels on the clipboard (read by another connection), Escape closes it and the
// agent's memory comes back to what it was before; several pins keep out of a later capture and
// come back where they were, copy from their menu, and close by a double click and by their menu;
// a new pin has the keyboard.
#include "ClipboardReader.h"
#include "Pattern.h"
#include "ProcessMemory.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const QRect monitor(0, 0, 1920, 1080);

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.windowManager = true;
    return o;
}()));

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// The memory an idle agent may hold after the pin came and went, above its figure from before the
// capture that made it (resident, and its private part).
constexpr double marginMB = 5;
// The agent gives a capture's memory back 20 s after it; the test waits for that, with room for a
// loaded machine, and never times it.
constexpr auto idleDeadline = std::chrono::seconds(45);

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

bool clickAt(XSession& s, QPoint at, const QString& button = QStringLiteral("1"), int repeat = 1) {
    return s.xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                      QString::number(repeat), "--delay", "80", button});
}

// The agent's window with exactly this geometry, if it is mapped.
std::optional<XWindow> windowAt(XSession& s, const QRect& geometry) {
    for (const XWindow& w : s.agentWindows())
        if (w.geometry == geometry) return w;
    return std::nullopt;
}

bool overlaysUp(XSession& s) {
    for (const XWindow& w : s.agentWindows())
        if (w.geometry == monitor) return true;
    return false;
}

// A capture with the shortcut's command, the selection dragged out, then Ctrl+T: the pin is there
// with the selection's geometry once the overlays have gone.
std::optional<XWindow> pinSelection(XSession& s, const QRect& selection) {
    if (s.runGlimmerly({"--capture"}) != 0 || !XSession::waitUntil([&] { return overlaysUp(s); })) return std::nullopt;
    if (!drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)) || !s.key("ctrl+t")) return std::nullopt;
    std::optional<XWindow> pin;
    XSession::waitUntil([&] { return !overlaysUp(s) && (pin = windowAt(s, selection)); });
    return overlaysUp(s) ? std::nullopt : pin;
}

// The child of the root that holds the window: the manager's frame, or the window itself.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window) {
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
        window = tree->parent;
    }
}

// Where the window's frame stands among the root's children, bottom first; -1 when it is not there.
int stackingIndex(XSession& s, xcb_window_t window) {
    const xcb_window_t top = topLevelOf(s.connection(), window);
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(s.connection(), xcb_query_tree(s.connection(), s.root()), nullptr));
    if (!tree) return -1;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (ids[i] == top) return i;
    return -1;
}

// A plain green window of this test's own connection, managed by openbox like any application's.
xcb_window_t openClient(XSession& s, const QRect& geometry) {
    xcb_connection_t* c = s.connection();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {0x00ff00};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, s.root(), int16_t(geometry.x()), int16_t(geometry.y()),
                      uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    const QByteArray name("other window");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(name.size()),
                        name.constData());
    xcb_map_window(c, window);
    s.sync();
    return window;
}

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

TEST(PinE2ETest, APinStaysAboveARaisedWindowZoomsCopiesClosesAndGivesItsMemoryBack) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    // The figure from before: the agent idle once its start-up is over (the automatic update check,
    // to a closed port here, has had its answer).
    ASSERT_TRUE(XSession::waitUntil([&] { return s.countLog(QStringLiteral("actualizacion:")) > 0; },
                                    std::chrono::seconds(20)));
    const std::optional<ProcessMemory> before = ProcessMemory::of(s.agentPid());
    ASSERT_TRUE(before);

    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 1);
    ASSERT_TRUE(s.paintRoot(pattern));
    // Large enough that the picture alone (6.8 MB) would show in the figures if it stayed.
    const QRect selection(QPoint(0, 0), QSize(1700, 1000));
    const std::optional<XWindow> pin = pinSelection(s, selection);
    ASSERT_TRUE(pin) << s.logLines().join(u'\n').toStdString();
    EXPECT_EQ(s.countLog(QStringLiteral("fijado 1700x1000")), 1);
    const std::optional<ProcessMemory> pinned = ProcessMemory::of(s.agentPid());
    ASSERT_TRUE(pinned);

    // Another window raised over the pin's place stays under it.
    const xcb_window_t other = openClient(s, QRect(1500, 700, 400, 300));
    ASSERT_TRUE(XSession::waitUntil([&] {
        return stackingIndex(s, other) >= 0 && topLevelOf(s.connection(), other) != other;
    })) << "openbox did not frame the other window";
    // openbox places a window that names no position of its own: it is put where the test wants it.
    ASSERT_TRUE(s.xdotool({"windowmove", "--sync", QString::number(other), "1500", "700"}));
    ASSERT_TRUE(s.xdotool({"windowactivate", "--sync", QString::number(other)}));
    ASSERT_TRUE(s.xdotool({"windowraise", QString::number(other)}));
    s.sync();
    QTest::qWait(200);
    EXPECT_GT(stackingIndex(s, pin->id), stackingIndex(s, other));
    const QPoint overlap(1600, 800);
    EXPECT_TRUE(near(s.pixel(overlap), pattern.pixel(overlap), 2)) << std::hex << s.pixel(overlap);
    const QPoint otherOnly(1800, 800);
    EXPECT_TRUE(near(s.pixel(otherOnly), qRgb(0, 255, 0), 2)) << std::hex << s.pixel(otherOnly);

    // One notch up around the pointer, one back down.
    const QPoint pointer(600, 400);  // as far into the picture
    ASSERT_TRUE(clickAt(s, pointer, QStringLiteral("4")));
    const double step = std::exp2(0.25);
    const QRect zoomed(QPoint(int(std::lround(600 - 600 * step)), int(std::lround(400 - 400 * step))),
                       QSize(int(std::lround(1700 * step)), int(std::lround(1000 * step))));
    EXPECT_TRUE(XSession::waitUntil([&] { return windowAt(s, zoomed).has_value(); }))
        << "the pin is not at " << zoomed.x() << "," << zoomed.y() << " " << zoomed.width() << "x" << zoomed.height();
    ASSERT_TRUE(clickAt(s, pointer, QStringLiteral("5")));
    EXPECT_TRUE(XSession::waitUntil([&] { return windowAt(s, selection).has_value(); }));

    // Something else was copied last; a click gives the pin the keyboard, and Ctrl+C copies it.
    ClipboardReader reader(s.display());
    ASSERT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
    ASSERT_TRUE(reader.takeClipboard());
    ASSERT_TRUE(clickAt(s, pointer));
    ASSERT_TRUE(s.key("ctrl+c"));
    ASSERT_TRUE(reader.waitForOtherOwner(std::chrono::seconds(5)));
    const std::optional<QByteArray> png = reader.read(QStringLiteral("image/png"));
    ASSERT_TRUE(png);
    const QImage copied = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, pattern.copy(selection).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(windowAt(s, selection)->id, pin->id) << "a click does not move the pin";
    // The clipboard lets go of its copy of the picture.
    ASSERT_TRUE(reader.takeClipboard());

    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return !windowAt(s, selection); })) << "Escape left the pin open";
    xcb_destroy_window(s.connection(), other);
    s.sync();

    // The picture and its window held memory while the pin was open; once it has gone and the
    // agent has settled, it holds what it held before.
    std::optional<ProcessMemory> idle;
    const auto givenBack = [&] {
        idle = ProcessMemory::of(s.agentPid());
        if (!idle) return true;
#if GLIMMERLY_SANITIZED
        // The sanitizers' allocator keeps freed blocks in quarantine; the shared memory of the
        // pin's window and the capture goes back all the same.
        return idle->sharedMemory <= before->sharedMemory + 1;
#else
        // The resident figure alone would hide a leak behind the code pages the agent drops when it
        // settles: its private part is checked too.
        return idle->resident <= before->resident + marginMB
               && idle->privateMemory() <= before->privateMemory() + marginMB;
#endif
    };
    EXPECT_TRUE(XSession::waitUntil(givenBack, idleDeadline))
        << "before: " << before->describe().toStdString() << "\npinned: " << pinned->describe().toStdString()
        << "\nafter: " << (idle ? idle->describe().toStdString() : std::string("gone"));
    EXPECT_GT(pinned->privateMemory(), before->privateMemory() + 6.8) << "the figures did not see the pin";
}

TEST(PinE2ETest, PinsKeepOutOfALaterCaptureComeBackAndCloseByDoubleClickAndByTheirMenu) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 2);
    ASSERT_TRUE(s.paintRoot(pattern));

    const std::optional<XWindow> first = pinSelection(s, QRect(100, 100, 400, 300));
    ASSERT_TRUE(first) << s.logLines().join(u'\n').toStdString();
    // Dragged away from its place, the pin shows other pixels than the desktop's there.
    ASSERT_TRUE(drag(s, QPoint(300, 250), QPoint(500, 600)));
    const QRect moved(300, 450, 400, 300);
    ASSERT_TRUE(XSession::waitUntil([&] { return windowAt(s, moved).has_value(); }));

    // While the next capture is up, the first pin is not on screen; it comes back when it ends.
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return overlaysUp(s); }));
    EXPECT_FALSE(windowAt(s, moved)) << "the pin stayed up during the capture";
    ASSERT_TRUE(drag(s, QPoint(1200, 100), QPoint(1600, 400)));
    ASSERT_TRUE(s.key("ctrl+t"));
    const QRect secondPlace(1200, 100, 400, 300);
    ASSERT_TRUE(XSession::waitUntil([&] { return !overlaysUp(s) && windowAt(s, secondPlace) && windowAt(s, moved); }))
        << "both pins are not there";

    // A screenshot leaves them out too: the desktop's own pixels where the first pin stands.
    QByteArray screenshot;
    ASSERT_EQ(s.runGlimmerly({"--screenshot", "-"}, &screenshot), 0);
    const QImage shot = QImage::fromData(screenshot, "PNG");
    ASSERT_EQ(shot.size(), monitor.size());
    EXPECT_EQ(shot.copy(moved).convertToFormat(QImage::Format_RGB32),
              pattern.copy(moved).convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(XSession::waitUntil([&] { return windowAt(s, moved) && windowAt(s, secondPlace); }))
        << "the pins did not come back after the screenshot";

    ASSERT_TRUE(clickAt(s, moved.center(), QStringLiteral("1"), 2));
    EXPECT_TRUE(XSession::waitUntil([&] { return !windowAt(s, moved); })) << "the double click left the pin open";
    EXPECT_TRUE(windowAt(s, secondPlace));

    // The menu's first item copies, as PNG and TIFF; its last one closes. (The TIFF is read here,
    // away from the memory figures: Qt keeps a large transfer's bytes for a while after it.)
    ClipboardReader reader(s.display());
    ASSERT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
    ASSERT_TRUE(reader.takeClipboard());
    ASSERT_TRUE(clickAt(s, secondPlace.center(), QStringLiteral("3")));
    QTest::qWait(300);
    ASSERT_TRUE(s.key("Down"));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(reader.waitForOtherOwner(std::chrono::seconds(5))) << "the menu's Copy did not copy";
    const std::optional<QByteArray> png = reader.read(QStringLiteral("image/png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32),
              pattern.copy(secondPlace).convertToFormat(QImage::Format_RGB32));
    const std::optional<QByteArray> tiff = reader.read(QStringLiteral("image/tiff"));
    ASSERT_TRUE(tiff);
    EXPECT_TRUE(tiff->startsWith("II*") || tiff->startsWith("MM")) << "no TIFF";

    ASSERT_TRUE(clickAt(s, secondPlace.center(), QStringLiteral("3")));
    QTest::qWait(300);
    ASSERT_TRUE(s.key("Up"));
    ASSERT_TRUE(s.key("Return"));
    EXPECT_TRUE(XSession::waitUntil([&] { return !windowAt(s, secondPlace); })) << "the menu's Close left the pin open";

    // A new pin has the keyboard at once: Escape without a click first closes it.
    const QRect third(700, 500, 300, 200);
    ASSERT_TRUE(pinSelection(s, third));
    EXPECT_TRUE(XSession::waitUntil([&] { return windowAt(s, third) && windowAt(s, third)->id == s.inputFocus(); }))
        << "the pin did not take the keyboard";
    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return !windowAt(s, third); })) << "Escape left the new pin open";
}
