#include "capture/Capture.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

struct PixelCase {
    QRect geometry;
    double scale;
    QRect pixels;
};

TEST(CaptureTest, PixelRectKeepsTheTopLeftAndTruncatesTheScaledSize) {
    const PixelCase cases[] = {
        {QRect(0, 0, 1920, 1080), 1.0, QRect(0, 0, 1920, 1080)},
        {QRect(0, 0, 1512, 982), 2.0, QRect(0, 0, 3024, 1964)},
        // Qt keeps a screen's device-pixel origin and scales only its size.
        {QRect(1920, 0, 960, 540), 2.0, QRect(1920, 0, 1920, 1080)},
        {QRect(0, 0, 1281, 721), 1.5, QRect(0, 0, 1921, 1081)},
        {QRect(-1280, 200, 853, 480), 1.25, QRect(-1280, 200, 1066, 600)},
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(Capture::pixelRect(c.geometry, c.scale), c.pixels)
            << c.geometry.width() << "x" << c.geometry.height() << " at " << c.scale;
}

TEST(CaptureTest, ScreensWithTheSameGeometryAreCapturedOnce) {
    // A mirrored display reports the geometry of the one it mirrors.
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(Capture::distinctScreens({screen, screen}), QList<QScreen*>{screen});
    EXPECT_TRUE(Capture::distinctScreens({}).isEmpty());
}

struct WindowsCase {
    const char* what;
    QRect pixels;  // the screen's pixels on the host
    double scale;
    QSizeF points;
    std::vector<QRect> frames;
    std::vector<QRectF> expected;
};

TEST(CaptureTest, WindowFramesBecomeTheScreensViewRectanglesCutToIt) {
    const WindowsCase cases[] = {
        {"y flips: a frame at the top-left is at the top of the view",
         QRect(0, 0, 1920, 1080),
         1.0,
         QSizeF(1920, 1080),
         {QRect(10, 20, 300, 200)},
         {QRectF(10, 860, 300, 200)}},
        {"a second screen's device-pixel origin, scale 2",
         QRect(1920, 0, 1920, 1080),
         2.0,
         QSizeF(960, 540),
         {QRect(2020, 100, 400, 200)},
         {QRectF(50, 390, 200, 100)}},
        {"a frame across two screens keeps only this one's part",
         QRect(1920, 0, 1920, 1080),
         1.0,
         QSizeF(1920, 1080),
         {QRect(1800, 1000, 400, 200)},
         {QRectF(0, 0, 280, 80)}},
        {"frames elsewhere are left out, the order is kept",
         QRect(0, 0, 800, 600),
         1.0,
         QSizeF(800, 600),
         {QRect(100, 100, 50, 50), QRect(900, 0, 50, 50), QRect(0, 0, 800, 600)},
         {QRectF(100, 450, 50, 50), QRectF(0, 0, 800, 600)}},
        {"scale 1.5, whose pixels end within a point",
         QRect(0, 0, 1921, 1081),
         1.5,
         QSizeF(1281, 721),
         {QRect(-30, -30, 3000, 3000)},
         {QRectF(0, 721 - 1081 / 1.5, 1921 / 1.5, 1081 / 1.5)}},
    };
    for (const WindowsCase& c : cases) {
        const std::vector<QRectF> got = Capture::windowsOnScreen(c.frames, c.pixels, c.scale, c.points);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x(), c.expected[i].x(), 1e-9) << c.what;
            EXPECT_NEAR(got[i].y(), c.expected[i].y(), 1e-9) << c.what;
            EXPECT_NEAR(got[i].width(), c.expected[i].width(), 1e-9) << c.what;
            EXPECT_NEAR(got[i].height(), c.expected[i].height(), 1e-9) << c.what;
        }
    }
}

}  // namespace
