// The X11 grabber against a real server: exact pixels, opaque, in both transfers.
#include "Pattern.h"
#include "XSessionEnvironment.h"

#include "platform/X11ScreenGrabber.h"

#include <gtest/gtest.h>

namespace {

XSessionOptions options() {
    XSessionOptions o;
    o.startAgent = false;
    o.monitors = {QRect(0, 0, 1280, 720), QRect(1280, 0, 1024, 768)};
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

using Transfer = X11ScreenGrabber::Transfer;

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
            ASSERT_EQ(grab.image.format(), QImage::Format_RGB32);
            ASSERT_EQ(grab.image.size(), m.size());
            const QImage expected = pattern.copy(m);
            bool same = true, opaque = true;
            for (int y = 0; y < m.height() && same && opaque; ++y) {
                const auto* got = reinterpret_cast<const QRgb*>(grab.image.constScanLine(y));
                const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
                for (int x = 0; x < m.width(); ++x) {
                    same = same && (got[x] & 0xffffff) == (want[x] & 0xffffff);
                    opaque = opaque && qAlpha(got[x]) == 0xff;
                }
            }
            EXPECT_TRUE(same) << grabber.method().toStdString() << " at " << m.x();
            EXPECT_TRUE(opaque) << "the pad byte must read as opaque alpha";
        }
    }
}

TEST(GrabberE2E, ARectangleOffTheScreenFailsWithTheServersReason) {
    REQUIRE_X_SESSION();
    for (Transfer transfer : {Transfer::sharedMemoryWhereOffered, Transfer::plainRequests}) {
        X11ScreenGrabber grabber(session().connection(), session().root(), transfer);
        const GrabResult grab = grabber.grab(QRect(session().screenRect().right() - 10, 0, 100, 100));
        EXPECT_FALSE(grab.ok());
        EXPECT_TRUE(grab.error.contains("X error")) << grab.error.toStdString();
    }
}

}  // namespace
