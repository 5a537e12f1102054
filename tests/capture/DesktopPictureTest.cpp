#include "capture/DesktopPicture.h"
#include "encoding/PngEncoder.h"
#include "encoding/RowSource.h"

#include <QPainter>

#include <cstdint>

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

TEST(DesktopPictureTest, MixedScalesAtDevicePixelPositionsKeepEachDisplaysOwnPixels) {
    // Mutter's physical layout: a scale-1 display beside a scale-2 one of 50 × 25 points, placed in
    // pixels.
    const std::vector<ScreenShot> shots{filled({0, 0, 100, 50}, 1, qRgb(255, 0, 0)),
                                        filled({100, 0, 50, 25}, 2, qRgb(0, 255, 0))};
    const QImage desktop = DesktopPicture::wholeDesktop(shots, DesktopPicture::Origins::devicePixels);
    ASSERT_EQ(desktop.size(), QSize(200, 50));
    EXPECT_EQ(desktop.pixel(99, 49), qRgb(255, 0, 0));
    EXPECT_EQ(desktop.pixel(100, 0), qRgb(0, 255, 0));
    EXPECT_EQ(desktop.pixel(199, 49), qRgb(0, 255, 0));
}

TEST(DesktopPictureTest, ARegionIsCutToItsDisplay) {
    ScreenShot shot = filled({0, 0, 100, 80}, 2, qRgb(1, 2, 3));
    EXPECT_EQ(DesktopPicture::region(shot, QRect(150, 100, 100, 100)).size(), QSize(50, 60));
    EXPECT_TRUE(DesktopPicture::region(shot, QRect(300, 0, 10, 10)).isNull());
}

namespace {

// A display whose every pixel differs from its neighbours, so that an enlargement that samples a
// little off, or a display put one pixel aside, shows.
ScreenShot noisy(QRect geometry, double scale, std::uint32_t seed) {
    ScreenShot shot = filled(geometry, scale, 0);
    std::uint32_t state = seed;
    for (int y = 0; y < shot.image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shot.image.scanLine(y));
        for (int x = 0; x < shot.image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (state >> 8);
        }
    }
    return shot;
}

// The whole desktop painted in one picture, each display drawn at its place.
QImage paintedWhole(const std::vector<ScreenShot>& shots, QSize size, const std::vector<QRect>& places) {
    QImage desktop(size, QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < shots.size(); ++i) painter.drawImage(QRectF(places[i]), shots[i].image);
    return desktop;
}

}  // namespace

// The pieces of a desktop, encoded as they are, make the file of the picture that joins them; and
// a display enlarged on its own has the pixels it gets when drawn into the whole desktop.
TEST(DesktopPictureTest, APngOfThePiecesIsTheJoinedDesktopPixelForPixel) {
    struct Case {
        const char* name;
        std::vector<ScreenShot> shots;
        DesktopPicture::Origins origins;
        QSize size;
        std::vector<QRect> places;
    };
    const std::vector<Case> cases{
        {"a gap under the smaller display",
         {noisy({0, 0, 120, 90}, 1, 1), noisy({120, 0, 70, 40}, 1, 2)},
         DesktopPicture::Origins::devicePixels,
         {190, 90},
         {{0, 0, 120, 90}, {120, 0, 70, 40}}},
        {"a scale-1 display enlarged beside a scale-2 one, not at the origin",
         {noisy({-50, 10, 61, 37}, 1, 3), noisy({11, 0, 40, 30}, 2, 4)},
         DesktopPicture::Origins::points,
         {202, 94},
         {{0, 20, 122, 74}, {122, 0, 80, 60}}},
        {"a display enlarged by a fraction, in several bands of rows",
         {noisy({0, 0, 50, 100}, 1, 6), noisy({50, 0, 40, 60}, 1.5, 7)},
         DesktopPicture::Origins::points,
         {135, 150},
         {{0, 0, 75, 150}, {75, 0, 60, 90}}},
        {"one display", {noisy({0, 0, 64, 48}, 2, 5)}, DesktopPicture::Origins::points, {128, 96}, {{0, 0, 128, 96}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopPicture::Layout layout = DesktopPicture::layout(c.shots, c.origins);
        ASSERT_EQ(layout.size, c.size);
        const QImage joined = DesktopPicture::join(layout);
        const QImage painted = paintedWhole(c.shots, c.size, c.places);
        EXPECT_EQ(joined, painted);

        const std::optional<RowSource> rows = RowSource::of(layout.size, layout.dotsPerMeter, layout.pieces);
        ASSERT_TRUE(rows.has_value());
        const std::optional<QByteArray> png = PngEncoder::encode(*rows);
        ASSERT_TRUE(png.has_value());
        const QImage back = QImage::fromData(*png, "PNG");
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), joined);
        EXPECT_EQ(back.dotsPerMeterX(), joined.dotsPerMeterX());
        EXPECT_EQ(back.dotsPerMeterY(), joined.dotsPerMeterY());
    }
}

TEST(DesktopPictureTest, OverlappingDisplaysMakeOnePieceWithTheLaterOnTop) {
    const std::vector<ScreenShot> shots{filled({0, 0, 100, 50}, 1, qRgb(255, 0, 0)),
                                        filled({50, 0, 100, 50}, 1, qRgb(0, 0, 255))};
    const DesktopPicture::Layout layout = DesktopPicture::layout(shots, DesktopPicture::Origins::devicePixels);
    ASSERT_EQ(layout.pieces.size(), 1u) << "rows of overlapping pieces would be ambiguous";
    const QImage joined = DesktopPicture::join(layout);
    EXPECT_EQ(joined.pixel(49, 0), qRgb(255, 0, 0));
    EXPECT_EQ(joined.pixel(50, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(RowSource::of(layout.size, layout.dotsPerMeter, layout.pieces).has_value());
}
