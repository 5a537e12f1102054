// What a person sees in the first moments of a capture on two 4K displays (at scale 1 and 2,
// GLIMMERLY_E2E_SCALE): from the press on, every sampled spot shows the live desktop until the
// overlay maps and then the frozen, dimmed picture; never black, never anything else. The server
// dims what each overlay keeps on screen, and the editor's first frame then sends only what differs
// from that (the hint and the brand), no whole picture, as another client sees the requests reach
// the server; and what is then on screen is the editor's frame, pixel for pixel.
#include "Pattern.h"
#include "RequestRecorder.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

const QList<QRect> monitors{QRect(0, 0, 3840, 2160), QRect(3840, 0, 3840, 2160)};

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = monitors;
    o.scale = GLIMMERLY_E2E_SCALE;
    return o;
}()));

// The editor's scrim: black at 45 % over the picture.
QRgb dimmed(QRgb c) {
    const auto dim = [](int v) { return int(v * 0.55 + 0.5); };
    return qRgb(dim(qRed(c)), dim(qGreen(c)), dim(qBlue(c)));
}

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
           && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The requests that drew over the whole of the window, on it or through it from the root, in the
// order the server took them, and a line for each.
QList<DrawRequest> fullSize(const QList<DrawRequest>& drawn, const XWindow& window, xcb_window_t root,
                            std::string* listing) {
    QList<DrawRequest> found;
    for (const DrawRequest& d : drawn)
        if ((d.drawable == window.id && d.rect.contains(QRect(QPoint(0, 0), window.geometry.size())))
            || (d.drawable == root && d.throughChildren && d.rect.contains(window.geometry))) {
            found.append(d);
            *listing += std::string(kindName(d.kind)) + " " + std::to_string(d.rect.width()) + "x"
                        + std::to_string(d.rect.height()) + "\n";
        }
    return found;
}

// Escape closes the editor: every overlay goes.
bool closedByEscape(XSession& s) {
    return s.key("Escape") && XSession::waitUntil([&] { return s.agentWindows().isEmpty(); });
}

}  // namespace

TEST(OverlayMapE2ETest, TheFirstPixelsAreTheFrozenPictureNeverBlack) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_TRUE(s.movePointer(monitors[1].center()));
    RequestRecorder recorder(s.display());
    ASSERT_TRUE(recorder.error().isEmpty()) << recorder.error().toStdString();
    for (int press = 0; press < 3; ++press) {
        const QImage pattern = Pattern::make(s.screenRect(), monitors, press);
        ASSERT_TRUE(s.paintRoot(pattern));
        // Spots away from the centred hint and the brand, on both displays.
        QList<QPoint> spots;
        for (const QRect& m : monitors)
            for (const QPoint offset : {QPoint(200, 150), QPoint(3000, 300), QPoint(600, 1800)})
                spots.append(m.topLeft() + offset);
        s.sync();
        ASSERT_TRUE(recorder.start()) << recorder.error().toStdString();
        ASSERT_TRUE(s.key("super+shift+x"));
        int frozenSeen = 0, samples = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000 && frozenSeen < 3 * spots.size()) {
            for (const QPoint spot : spots) {
                const QRgb live = pattern.pixel(spot) | 0xff000000u;
                const QRgb seen = s.pixel(spot);
                ++samples;
                if (near(seen, dimmed(live))) {
                    ++frozenSeen;
                    continue;
                }
                ASSERT_EQ(seen, live) << "press " << press << " at " << spot.x() << "," << spot.y() << " after "
                                      << clock.elapsed() << " ms: neither the desktop nor the frozen picture";
            }
        }
        EXPECT_GE(frozenSeen, 3 * spots.size()) << "the frozen picture never showed";
        // Escape goes to whichever overlay has the keyboard once it has taken it.
        ASSERT_TRUE(XSession::waitUntil([&] {
            const xcb_window_t focus = s.inputFocus();
            for (const XWindow& w : s.agentWindows())
                if (w.id == focus) return true;
            return false;
        }));
        // Whatever painting the map and the keyboard set off has reached the server by now.
        QThread::msleep(400);
        const QList<DrawRequest> drawn = recorder.stop();
        ASSERT_TRUE(recorder.error().isEmpty()) << recorder.error().toStdString();
        const QList<XWindow> overlays = s.agentWindows();
        for (const QRect& m : monitors) {
            const auto overlay =
                std::find_if(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.geometry == m; });
            ASSERT_NE(overlay, overlays.end()) << "press " << press << ": no overlay covers the display at " << m.x();
            std::string listing;
            const QList<DrawRequest> whole = fullSize(drawn, *overlay, s.root(), &listing);
            // The server's dim is the one request over the whole display.
            ASSERT_EQ(whole.size(), 1) << "press " << press << ", display at " << m.x() << ": full-size requests\n"
                                       << listing;
            EXPECT_EQ(whole.front().kind, DrawRequest::Kind::RenderFill);
            // The editor's pixels that went to its window: the hint's and the brand's, a small part.
            qint64 sent = 0;
            for (const DrawRequest& d : drawn)
                if (d.drawable == overlay->id && d.kind != DrawRequest::Kind::RenderFill)
                    sent += qint64(d.rect.width()) * d.rect.height();
            EXPECT_GT(sent, 0) << "press " << press << ": the editor's first frame never went to the display at "
                               << m.x();
            EXPECT_LT(sent, qint64(m.width()) * m.height() / 50)
                << "press " << press << ", display at " << m.x() << ": " << sent << " pixels sent";
        }
        ASSERT_TRUE(closedByEscape(s)) << s.logLines().join(u'\n').toStdString();
    }
}

// Under a compositing manager each window has a picture of its own off screen, and what a new
// overlay keeps need not be what the screen showed: the editor's first frame is then its whole
// picture. (The manager here is this test owning the manager's selection, which is what the agent
// asks about; nothing composites.)
TEST(OverlayMapE2ETest, UnderACompositingManagerTheFirstFrameIsTheWholePicture) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    xcb_connection_t* c = s.connection();
    const xcb_window_t manager = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, manager, s.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(sizeof name - 1), name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_set_selection_owner(c, manager, atom->atom, XCB_CURRENT_TIME);
    free(atom);
    s.sync();
    struct Release {
        XSession& s;
        xcb_window_t window;
        ~Release() {
            xcb_destroy_window(s.connection(), window);
            s.sync();
        }
    } release{s, manager};

    RequestRecorder recorder(s.display());
    ASSERT_TRUE(recorder.error().isEmpty()) << recorder.error().toStdString();
    ASSERT_TRUE(recorder.start()) << recorder.error().toStdString();
    ASSERT_TRUE(s.key("super+shift+x"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == monitors.size(); }));
    QThread::msleep(600);
    const QList<DrawRequest> drawn = recorder.stop();
    ASSERT_TRUE(recorder.error().isEmpty()) << recorder.error().toStdString();
    const QList<XWindow> overlays = s.agentWindows();
    for (const QRect& m : monitors) {
        const auto overlay =
            std::find_if(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.geometry == m; });
        ASSERT_NE(overlay, overlays.end()) << "no overlay covers the display at " << m.x();
        std::string listing;
        const QList<DrawRequest> whole = fullSize(drawn, *overlay, s.root(), &listing);
        EXPECT_TRUE(std::any_of(whole.begin(), whole.end(),
                                [](const DrawRequest& d) { return d.kind != DrawRequest::Kind::RenderFill; }))
            << "display at " << m.x() << ": the editor did not send its whole picture; full-size requests\n"
            << listing;
    }
    ASSERT_TRUE(closedByEscape(s)) << s.logLines().join(u'\n').toStdString();
}

// What the first frame leaves on screen is the frame the editor holds: a window of another client
// laid over every display and taken away again makes each overlay put back its whole picture,
// which must be what showed before, pixel for pixel (the server's dim rounds as the editor's
// scrim does, and nothing of the editor's own drawing is missing). Then the editor paints as
// usual.
TEST(OverlayMapE2ETest, TheFirstFrameIsTheEditorsWholePicture) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_TRUE(s.movePointer(monitors[0].center() + QPoint(0, 400)));
    ASSERT_TRUE(s.paintRoot(Pattern::make(s.screenRect(), monitors, 5)));
    const QImage desktop = s.screenshot();
    ASSERT_TRUE(s.key("super+shift+x"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == monitors.size(); }));
    // The hint and the brand are the last to come; the focus and whatever else the map set off
    // have settled well within this.
    QThread::msleep(600);
    const QImage first = s.screenshot();
    ASSERT_FALSE(first.isNull());

    xcb_connection_t* c = s.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t cover = xcb_generate_id(c);
    const uint32_t values[] = {0xff00ffu, 1u};
    const QRect all = s.screenRect();
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, s.root(), 0, 0, uint16_t(all.width()), uint16_t(all.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(c, cover);
    s.sync();
    ASSERT_TRUE(XSession::waitUntil([&] { return s.pixel(monitors[1].center()) == 0xffff00ffu; }));
    xcb_destroy_window(c, cover);
    s.sync();
    ASSERT_TRUE(XSession::waitUntil([&] {
        for (const QRect& m : monitors)
            for (const QPoint p : {m.topLeft(), m.center(), m.bottomRight()})
                if (s.pixel(p) == 0xffff00ffu) return false;
        return true;
    })) << "an overlay did not put its picture back";
    QThread::msleep(300);
    const QImage whole = s.screenshot();
    ASSERT_EQ(whole.size(), first.size());
    for (const QRect& m : monitors) {
        int differ = 0;
        QPoint at;
        for (int y = m.top(); y <= m.bottom(); ++y)
            for (int x = m.left(); x <= m.right(); ++x)
                if (first.pixel(x, y) != whole.pixel(x, y) && differ++ == 0) at = QPoint(x, y);
        EXPECT_EQ(differ, 0) << "display at " << m.x() << ": first at " << at.x() << "," << at.y() << " showed "
                             << std::hex << first.pixel(at) << " where the editor holds " << whole.pixel(at);
        // The editor's own drawing did show on the first frame: it is not the dimmed desktop all over.
        int drawn = 0;
        for (int y = m.top(); y <= m.bottom(); y += 2)
            for (int x = m.left(); x <= m.right(); x += 2)
                if (!near(first.pixel(x, y), dimmed(desktop.pixel(x, y)))) ++drawn;
        EXPECT_GT(drawn, 100) << "display at " << m.x() << ": neither hint nor brand showed";
    }
    // And the editor goes on painting as it is used: a drag selects, and the selection shows the
    // desktop undimmed.
    const QPoint from = monitors[0].topLeft() + QPoint(400, 300), to = from + QPoint(800, 500);
    ASSERT_TRUE(s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"}));
    ASSERT_TRUE(s.xdotool({"mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup", "1"}));
    const QPoint inside = (from + to) / 2;
    EXPECT_TRUE(XSession::waitUntil([&] { return s.pixel(inside) == desktop.pixel(inside); }))
        << "the selection does not show: " << std::hex << s.pixel(inside) << " where the desktop is "
        << desktop.pixel(inside);
    ASSERT_TRUE(closedByEscape(s)) << s.logLines().join(u'\n').toStdString();
}
