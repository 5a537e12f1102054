#include "platform/PortalScreenGrabber.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A desktop picture as a compositor composes outputs of mixed scales: at the largest scale (2), the
// scale-1 output's 1920×1080 points enlarged to 3840×2160 pixels beside the scale-2 output's own.
QImage composedDesktop() {
    QImage desktop(7680, 2160, QImage::Format_RGB32);
    QPainter p(&desktop);
    p.fillRect(QRect(0, 0, 3840, 2160), QColor(200, 10, 10));
    p.fillRect(QRect(3840, 0, 3840, 2160), QColor(10, 200, 10));
    p.fillRect(QRect(3840, 0, 2, 2), Qt::white);  // the scale-2 output's top-left pixels
    return desktop;
}

TEST(PortalCutTest, MixedScalesGiveEachScreenItsOwnPixelSizeAndContent) {
    const std::vector<GrabScreen> screens{{"A", QRect(0, 0, 1920, 1080), 1.0, {}},
                                          {"B", QRect(1920, 0, 1920, 1080), 2.0, {}}};
    const GrabScreensResult r = PortalScreenGrabber::cut(composedDesktop(), screens);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.images.size(), 2u);
    EXPECT_EQ(r.images[0].size(), QSize(1920, 1080));
    EXPECT_EQ(r.images[1].size(), QSize(3840, 2160));
    EXPECT_EQ(r.images[0].format(), QImage::Format_RGB32);
    EXPECT_EQ(r.images[0].pixel(1919, 1079), qRgb(200, 10, 10));
    EXPECT_EQ(r.images[1].pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(r.images[1].pixel(2, 2), qRgb(10, 200, 10));
}

TEST(PortalCutTest, ScreensWithALayoutOffsetAndAPictureOfTheWrongShapeFail) {
    // Qt's layout may start anywhere; the picture covers its bounding box.
    const std::vector<GrabScreen> offset{{"A", QRect(-1920, 0, 1920, 1080), 1.0, {}},
                                         {"B", QRect(0, 0, 1920, 1080), 2.0, {}}};
    const GrabScreensResult shifted = PortalScreenGrabber::cut(composedDesktop(), offset);
    ASSERT_TRUE(shifted.ok());
    EXPECT_EQ(shifted.images[1].pixel(0, 0), qRgb(255, 255, 255));

    // One screen asked for: the picture still shows the whole desktop.
    const GrabScreensResult second =
        PortalScreenGrabber::cut(composedDesktop(), {offset[1]}, QRect(-1920, 0, 3840, 1080));
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    ASSERT_EQ(second.images.size(), 1u);
    EXPECT_EQ(second.images[0].size(), QSize(3840, 2160));
    EXPECT_EQ(second.images[0].pixel(0, 0), qRgb(255, 255, 255));

    const std::vector<GrabScreen> tall{{"A", QRect(0, 0, 1920, 2160), 1.0, {}}};
    const GrabScreensResult wrong = PortalScreenGrabber::cut(composedDesktop(), tall);
    EXPECT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.failure, GrabFailure::failed);
    EXPECT_TRUE(wrong.images.empty());
}

TEST(PortalCutTest, MutterPhysicalLayoutPlacesEachScreenInItsOwnPixels) {
    // The picture of the whole desktop in the monitors' own pixels: a scale-1 monitor of 1920×1080
    // beside one of 1920×1080 pixels at scale 2, 960×540 points.
    QImage desktop(3840, 1080, QImage::Format_RGB32);
    desktop.fill(QColor(200, 10, 10));
    QPainter p(&desktop);
    p.fillRect(QRect(1920, 0, 1920, 1080), QColor(10, 200, 10));
    p.fillRect(QRect(3838, 1078, 2, 2), Qt::white);
    p.end();
    const std::vector<GrabScreen> screens{
        {"A", QRect(0, 0, 1920, 1080), 1.0, QRect(0, 0, 1920, 1080), {}},
        {"B", QRect(1920, 0, 960, 540), 2.0, QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)}};
    const GrabScreensResult r = PortalScreenGrabber::cut(desktop, screens);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.images[0].size(), QSize(1920, 1080));
    EXPECT_EQ(r.images[0].pixel(1919, 0), qRgb(200, 10, 10));
    ASSERT_EQ(r.images[1].size(), QSize(1920, 1080));
    EXPECT_EQ(r.images[1].pixel(0, 0), qRgb(10, 200, 10));
    EXPECT_EQ(r.images[1].pixel(1919, 1079), qRgb(255, 255, 255));
}

}  // namespace
