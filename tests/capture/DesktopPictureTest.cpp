#include "capture/DesktopPicture.h"

#include <gtest/gtest.h>

namespace {

ScreenShot filled(QRect geometry, double scale, QRgb colour) {
    ScreenShot shot;
    shot.scale = scale;
    shot.pointSize = QSizeF(geometry.size());
    shot.geometry = geometry;
    shot.image = QImage((QSizeF(geometry.size()) * scale).toSize(), QImage::Format_RGB32);
    shot.image.fill(colour);
    return shot;
}

}  // namespace

TEST(DesktopPictureTest, DisplaysStandInTheirPlacesAndTheGapsAreBlack) {
    // X11: positions in device pixels, one scale. A taller left display leaves a gap under the right.
    const std::vector<ScreenShot> shots{filled({0, 0, 100, 80}, 1, qRgb(255, 0, 0)),
                                        filled({100, 0, 50, 40}, 1, qRgb(0, 0, 255))};
    const QImage desktop = DesktopPicture::wholeDesktop(shots, DesktopPicture::Origins::devicePixels);
    ASSERT_EQ(desktop.size(), QSize(150, 80));
    EXPECT_EQ(desktop.pixel(99, 79), qRgb(255, 0, 0));
    EXPECT_EQ(desktop.pixel(100, 0), qRgb(0, 0, 255));
    EXPECT_EQ(desktop.pixel(149, 39), qRgb(0, 0, 255));
    EXPECT_EQ(desktop.pixel(120, 60), qRgb(0, 0, 0));
}

TEST(DesktopPictureTest, MixedScalesUseTheLargestAndEnlargeTheOthers) {
    // Wayland: positions in points; a scale-1 display beside a scale-2 one.
    const std::vector<ScreenShot> shots{filled({0, 0, 100, 50}, 1, qRgb(255, 0, 0)),
                                        filled({100, 0, 100, 50}, 2, qRgb(0, 255, 0))};
    const QImage desktop = DesktopPicture::wholeDesktop(shots, DesktopPicture::Origins::points);
    ASSERT_EQ(desktop.size(), QSize(400, 100));
    EXPECT_EQ(desktop.pixel(199, 99), qRgb(255, 0, 0)) << "the scale-1 display is enlarged to 200 × 100";
    EXPECT_EQ(desktop.pixel(200, 0), qRgb(0, 255, 0));
    EXPECT_EQ(desktop.pixel(399, 99), qRgb(0, 255, 0));
}

TEST(DesktopPictureTest, ARegionIsCutToItsDisplay) {
    ScreenShot shot = filled({0, 0, 100, 80}, 2, qRgb(1, 2, 3));
    EXPECT_EQ(DesktopPicture::region(shot, QRect(150, 100, 100, 100)).size(), QSize(50, 60));
    EXPECT_TRUE(DesktopPicture::region(shot, QRect(300, 0, 10, 10)).isNull());
}
