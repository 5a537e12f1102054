// What a person sees in the first moments of a capture on two 4K displays: from the press on, every
// sampled spot shows the live desktop until the overlay maps and then the frozen, dimmed picture;
// never black, never anything else. And each display's overlay gets its picture once: one full-size
// upload to the server per press, as another client sees the requests reach it, after the server
// has dimmed what the window keeps on screen.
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
            const auto uploads = std::count_if(whole.begin(), whole.end(), [](const DrawRequest& d) {
                return d.kind != DrawRequest::Kind::RenderFill;
            });
            EXPECT_EQ(uploads, 1) << "press " << press << ", display at " << m.x() << ": full-size requests\n"
                                  << listing;
            // The dim comes first: the screen shows the frozen, dimmed picture before the editor's
            // own frame has been painted and sent.
            EXPECT_TRUE(!whole.isEmpty() && whole.front().kind == DrawRequest::Kind::RenderFill)
                << "press " << press << ", display at " << m.x() << ": full-size requests\n"
                << listing;
        }
        ASSERT_TRUE(s.key("Escape"));
        ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }))
            << s.logLines().join(u'\n').toStdString();
    }
}
