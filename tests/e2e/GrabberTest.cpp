// The X11 grabber against a real server: exact pixels, opaque, in both transfers.
#include "Pattern.h"
#include "XSessionEnvironment.h"

#include "platform/X11ScreenGrabber.h"
#include "platform/XcbReply.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

XSessionOptions options() {
    XSessionOptions o;
    o.startAgent = false;
    o.monitors = {QRect(0, 0, 1280, 720), QRect(1280, 0, 1024, 768)};
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

using Transfer = X11ScreenGrabber::Transfer;

// Empty when the image is the pattern's part at m, pixel for pixel and opaque; else what is wrong.
std::string differences(const QImage& image, const QImage& pattern, const QRect& m) {
    if (image.format() != QImage::Format_RGB32 || image.size() != m.size()) return "wrong format or size";
    const QImage expected = pattern.copy(m);
    for (int y = 0; y < m.height(); ++y) {
        const auto* got = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < m.width(); ++x) {
            if ((got[x] & 0xffffff) != (want[x] & 0xffffff)) return "other pixels";
            if (qAlpha(got[x]) != 0xff) return "the pad byte must read as opaque alpha";
        }
    }
    return {};
}

std::vector<GrabScreen> everyMonitor() {
    std::vector<GrabScreen> all;
    for (const QRect& m : session().options().monitors)
        all.push_back({QStringLiteral("M%1").arg(all.size()), m, 1.0, m});
    return all;
}

// The server's screen ends where the monitors end: no row or column beyond them.
TEST(GrabberE2E, TheScreenIsTheSizeOfItsMonitors) {
    REQUIRE_X_SESSION();
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        session().connection(), xcb_get_geometry(session().connection(), session().root()), nullptr));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(QSize(geometry->width, geometry->height), QSize(1280 + 1024, 768));
}

// One monitor at a time, and all at once (every request sent before the first answer is read).
TEST(GrabberE2E, EachMonitorComesBackPixelForPixelAndOpaque) {
    REQUIRE_X_SESSION();
    const QImage pattern = Pattern::make(session().screenRect(), session().options().monitors, 2);
    session().paintRoot(pattern);
    for (Transfer transfer : {Transfer::sharedMemoryWhereOffered, Transfer::plainRequests}) {
        X11ScreenGrabber grabber(session().connection(), session().root(), transfer);
        ASSERT_TRUE(grabber.layoutSupported());
        EXPECT_EQ(grabber.method(), transfer == Transfer::plainRequests ? "GetImage" : "MIT-SHM");
        for (const QRect& m : session().options().monitors) {
            const GrabResult grab = grabber.grab(m);
            ASSERT_TRUE(grab.ok()) << grab.error.toStdString();
            EXPECT_EQ(differences(grab.image, pattern, m), "") << grabber.method().toStdString() << " at " << m.x();
        }
        for (int round = 0; round < 2; ++round) {
            const GrabScreensResult all = grabber.grabScreens(everyMonitor());
            ASSERT_TRUE(all.ok()) << all.error.toStdString();
            ASSERT_EQ(all.images.size(), session().options().monitors.size());
            for (std::size_t i = 0; i < all.images.size(); ++i)
                EXPECT_EQ(differences(all.images[i], pattern, session().options().monitors[qsizetype(i)]), "")
                    << grabber.method().toStdString() << " all at once, monitor " << i << ", round " << round;
        }
    }
}

// Without shared memory in place a grab goes by plain requests in bands; its released image has a
// segment made ready, through which the next grab of that size is served; a trim frees it again.
TEST(GrabberE2E, AGrabInBandsReadiesSharedMemoryForTheNextOne) {
    REQUIRE_X_SESSION();
    const QImage pattern = Pattern::make(session().screenRect(), session().options().monitors, 3);
    session().paintRoot(pattern);
    X11ScreenGrabber grabber(session().connection(), session().root());
    // 1024 × 768: the last band holds fewer rows than the others.
    const QRect m = session().options().monitors[1];
    ASSERT_FALSE(grabber.sharesMemoryFor(m));
    for (int round = 0; round < 2; ++round) {
        {
            const GrabResult grab = grabber.grab(m);
            ASSERT_TRUE(grab.ok()) << grab.error.toStdString();
            EXPECT_EQ(differences(grab.image, pattern, m), "") << "round " << round;
        }
        QDeadlineTimer deadline(5000);
        while (!grabber.sharesMemoryFor(m) && !deadline.hasExpired()) QThread::msleep(5);
        ASSERT_TRUE(grabber.sharesMemoryFor(m)) << "no segment was made ready after round " << round;
    }
    grabber.trim();
    EXPECT_FALSE(grabber.sharesMemoryFor(m));
}

TEST(GrabberE2E, ARectangleOffTheScreenFailsWithTheServersReason) {
    REQUIRE_X_SESSION();
    for (Transfer transfer : {Transfer::sharedMemoryWhereOffered, Transfer::plainRequests}) {
        X11ScreenGrabber grabber(session().connection(), session().root(), transfer);
        const GrabResult grab = grabber.grab(QRect(session().screenRect().right() - 10, 0, 100, 100));
        EXPECT_FALSE(grab.ok());
        EXPECT_TRUE(grab.error.contains("X error")) << grab.error.toStdString();

        // All at once with one of them off the screen: the capture fails naming it, and the
        // grabber goes on working.
        std::vector<GrabScreen> screens = everyMonitor();
        screens.push_back({QStringLiteral("Off"), {}, 1.0, QRect(session().screenRect().right() - 10, 0, 100, 100)});
        const GrabScreensResult failed = grabber.grabScreens(screens);
        EXPECT_FALSE(failed.ok());
        EXPECT_TRUE(failed.images.empty());
        EXPECT_TRUE(failed.error.startsWith("Off (")) << failed.error.toStdString();
        EXPECT_TRUE(grabber.grabScreens(everyMonitor()).ok());
    }
}

}  // namespace
