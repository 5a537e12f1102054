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

}  // namespace
