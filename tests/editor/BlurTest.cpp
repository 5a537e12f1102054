#include "editor/Blur.h"

#include "editor/Export.h"
#include "editor/OverlayView.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Black words on white over the whole capture, line after line: the sharpest edges a screen shows.
ScreenShot textShot(QSize points, double scale) {
    ScreenShot shot;
    shot.scale = scale;
    shot.pointSize = QSizeF(points);
    shot.image = QImage(points * scale, QImage::Format_RGB32);
    shot.image.fill(Qt::white);
    QPainter p(&shot.image);
    QFont font;
    font.setPixelSize(int(12 * scale));
    p.setFont(font);
    p.setPen(Qt::black);
    for (int y = int(14 * scale); y < shot.image.height(); y += int(16 * scale))
        p.drawText(0, y, QStringLiteral("Contraseña: hunter2 · IBAN ES91 2100 0418 4502 0005 1332 · WWW"));
    shot.geometry = QRect(QPoint(0, 0), points);
    return shot;
}

Annotation blurArea(QRectF r, double width = 3) {
    Annotation a(Tool::blur, Qt::red, width, r.topLeft());
    a.points.back() = r.bottomRight();
    return a;
}

// The largest difference of one channel between neighbouring pixels inside the rectangle.
int sharpestEdge(const QImage& image, const QRect& area) {
    int worst = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const QRgb c = image.pixel(x, y), right = image.pixel(x + 1, y), below = image.pixel(x, y + 1);
            for (const QRgb n : {right, below})
                worst = std::max({worst, std::abs(qRed(c) - qRed(n)), std::abs(qGreen(c) - qGreen(n)),
                                  std::abs(qBlue(c) - qBlue(n))});
        }
    return worst;
}

}  // namespace

TEST(BlurTest, TheRadiusIsEightPointsAtTheDefaultThicknessAndGrowsWithIt) {
    EXPECT_EQ(Blur::radius(3), 8);
    EXPECT_GT(Blur::radius(12), Blur::radius(3));
}

// The exported area keeps no edge of the text under it, at either scale; around it the text is as
// sharp as it was.
TEST(BlurTest, TheExportKeepsNoEdgeOfTheTextUnderTheBlur) {
    for (const double scale : {1.0, 2.0}) {
        const ScreenShot shot = textShot({400, 300}, scale);
        const QRectF selection(0, 0, 400, 300);
        const Annotation area = blurArea(QRectF(50, 60, 300, 160));
        const std::optional<QImage> out = Export::renderSelection(shot, selection, {&area});
        ASSERT_TRUE(out);
        const QRect inside = QRect(int(50 * scale), int((300 - 220) * scale), int(300 * scale), int(160 * scale));
        EXPECT_LT(sharpestEdge(*out, inside), 24) << "scale " << scale;
        const QRect outside(0, 0, int(400 * scale), int(60 * scale));
        EXPECT_GT(sharpestEdge(*out, outside), 150) << "the text stays sharp around the blur";
    }
}

TEST(BlurTest, TheEditorShowsTheBlurExactlyAsTheExportHasIt) {
    const ScreenShot shot = textShot({400, 300}, 1);
    OverlayView view(shot, {});
    // The toolbar goes under the selection, off the blurred area.
    const QRectF selection(20, 70, 360, 220);
    view.setSelection(selection);
    view.addAnnotation(blurArea(QRectF(50, 90, 300, 160)));
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::optional<QImage> out = Export::renderSelection(shot, selection, view.drawOrder());
    ASSERT_TRUE(out);
    int differing = 0;
    // The blurred area in widget pixels (y down), and the same pixels of the export, whose origin is
    // the selection's top-left corner (20, 10).
    for (int y = 50; y < 210; ++y)
        for (int x = 50; x < 350; ++x) differing += shown.pixel(x, y) != out->pixel(x - 20, y - 10);
    EXPECT_EQ(differing, 0);
}
