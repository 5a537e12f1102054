#include "editor/Loupe.h"

#include "ViewDriver.h"
#include "editor/LoupeImage.h"
#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"
#include "platform/ScopedEnv.h"
#include "toolbar/RecentColors.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ViewDriver;

namespace {

// The loupe drawn over a grey canvas that reaches 100 points beyond the capture on every side, at
// scale 1: canvas pixel (x + 100, y + 100) is the view's widget point (x, y).
constexpr int kMargin = 100;
QImage drawnLoupe(const ScreenShot& shot, QPointF at) {
    QImage canvas(shot.pointSize.toSize() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_RGB32);
    canvas.fill(QColor(128, 128, 128));
    QPainter painter(&canvas);
    painter.translate(kMargin, kMargin);
    painter.setWorldTransform(ViewCoordinates::flip(shot.pointSize.height()), true);
    Loupe::draw(painter, shot.image, at, shot.pointSize.height(), shot.scale);
    return canvas;
}

// The loupe's circle as the painter paints it straight onto a target: the cells as a texture
// scaled without smoothing in an antialiased circle, the centre cell's frame and the ring stroked
// over them.
void paintCircle(QPainter& painter, const ScreenShot& shot, QPointF at) {
    const double side = Loupe::kCells * Loupe::kZoom;
    const QRectF loupe(at.x() - side / 2, at.y() - side / 2, side, side);
    const QImage cells = shot.image.copy(Loupe::pixelRect(at, Loupe::kRadius, shot.pointSize.height(), shot.scale));
    QBrush texture(cells);
    texture.setTransform(QTransform::fromTranslate(loupe.x(), loupe.y() + side).scale(Loupe::kZoom, -Loupe::kZoom));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(texture);
    painter.drawEllipse(loupe);
    const QRectF centre(at.x() - Loupe::kZoom / 2, at.y() - Loupe::kZoom / 2, Loupe::kZoom, Loupe::kZoom);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.8f), 1));
    painter.drawRect(centre.adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(centre.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setPen(QPen(Qt::white, Loupe::kRing));
    painter.drawEllipse(loupe);
}

// A grey target with the display's scale as its pixel ratio, as the screen's backing store.
QImage screenTarget(const ScreenShot& shot) {
    QImage target(shot.image.size(), QImage::Format_RGB32);
    target.setDevicePixelRatio(shot.scale);
    target.fill(QColor(128, 128, 128));
    return target;
}

class LoupeInEditorTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};
    ScopedEnv backend{"GLIMMERLY_BACKEND", QByteArray("null")};
    OverlayView view{patternedShot({800, 600}), {}};

    QColor captureAt(QPointF p) const {
        return view.capture().image.pixelColor(int(p.x()), int(view.height() - p.y()));
    }
};

}  // namespace

TEST(LoupeTest, PixelsAreAddressedFromTheTopLeftAtTheDisplaysScale) {
    EXPECT_EQ(Loupe::pixelRect({10.5, 589.2}, 0, 600, 1), QRect(10, 10, 1, 1));
    EXPECT_EQ(Loupe::pixelRect({10.5, 589.2}, 5, 600, 2), QRect(16, 16, 11, 11));
    const ScreenShot shot = patternedShot({100, 100});
    EXPECT_FALSE(Loupe::pixelColor(shot.image, {-0.5, 50}, 100, 1));
    EXPECT_FALSE(Loupe::pixelColor(shot.image, {50, 100.5}, 100, 1));
    EXPECT_EQ(Loupe::pixelColor(shot.image, {0.2, 99.9}, 100, 1), shot.image.pixelColor(0, 0));
}

TEST(LoupeTest, AtTheDisplaysCornerTheLoupeShowsBlackBeyondTheImage) {
    const ScreenShot shot = patternedShot({400, 300});
    // Over pixel (0, 0): its centre cell spans widget points -5.5 to 6.5 each way.
    const QImage top = drawnLoupe(shot, {0.5, 299.5});
    auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x + kMargin, y + kMargin); };
    EXPECT_EQ(at(top, 0, 0), shot.image.pixelColor(0, 0)) << "the centre cell is the pixel under the pointer";
    EXPECT_EQ(at(top, 6 + 12 + 6, 0), shot.image.pixelColor(2, 0)) << "two cells right";
    EXPECT_EQ(at(top, 0, 6 + 24 + 6), shot.image.pixelColor(0, 3)) << "three cells down";
    EXPECT_EQ(at(top, -20, 0), QColor(Qt::black)) << "left of the image";
    EXPECT_EQ(at(top, 0, -20), QColor(Qt::black)) << "above the image";
    EXPECT_EQ(at(top, 0, -80), QColor(128, 128, 128)) << "outside the ring";

    // Over pixel (399, 299), the bottom-right corner.
    const QImage bottom = drawnLoupe(shot, {399.5, 0.5});
    EXPECT_EQ(at(bottom, 399, 299), shot.image.pixelColor(399, 299));
    EXPECT_EQ(at(bottom, 399 - 24, 299), shot.image.pixelColor(397, 299));
    EXPECT_EQ(at(bottom, 399 + 20, 299), QColor(Qt::black));
    EXPECT_EQ(at(bottom, 399, 299 + 20), QColor(Qt::black));
}

TEST(LoupeTest, TheBadgeMovesAboveTheLoupeNearTheBottom) {
    const QSizeF text(60, 14);
    const QRectF low = Loupe::badgeRect({300, 60}, text);
    EXPECT_GT(low.y(), 60 + 66) << "over the loupe";
    EXPECT_EQ(low.y(), 60 + 66 + 8);
    const QRectF high = Loupe::badgeRect({300, 400}, text);
    EXPECT_EQ(high.y() + high.height(), 400 - 66 - 8) << "its top 8 pt under the loupe";
    EXPECT_EQ(high.width(), 90);
}

TEST(LoupeTest, OnAScaleTwoDisplayEachDevicePixelIsACell) {
    const ScreenShot shot = patternedShot({200, 150}, 2);
    QImage canvas(QSize(200, 150), QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    {
        QPainter painter(&canvas);
        painter.setWorldTransform(ViewCoordinates::flip(150));
        Loupe::draw(painter, shot.image, {100.2, 75.2}, 150, 2);
    }
    // The centre pixel is (200, 149); the cell one to the right is pixel (201, 149).
    EXPECT_EQ(canvas.pixelColor(100 + 12, 75), shot.image.pixelColor(201, 149));
    EXPECT_EQ(canvas.pixelColor(100 - 12, 75 - 12), shot.image.pixelColor(199, 148));
}

// One set of images carried from step to step, as the editor carries it: at each step the circle
// is the one the painter would paint there, to within one level of a channel, with the cells
// under the new position (also after steps that keep the sub-pixel position or change it, and at
// the display's corners, where cells lie beyond the capture).
TEST(LoupeTest, StepByStepTheCircleIsTheOneThePainterWouldPaint) {
    for (const double scale : {1.0, 2.0}) {
        const ScreenShot shot = patternedShot({400, 300}, scale);
        LoupeImage images;
        for (const QPointF at : {QPointF(200, 150), QPointF(209, 156), QPointF(209.5, 156.5), QPointF(0.5, 299.5),
                                 QPointF(399.5, 0.5), QPointF(200, 150), QPointF(123.25, 77.75)}) {
            QImage drawn = screenTarget(shot), painted = screenTarget(shot);
            {
                QPainter p(&drawn);
                p.setWorldTransform(ViewCoordinates::flip(300));
                Loupe::draw(p, images, shot.image, at, 300, scale);
            }
            {
                QPainter p(&painted);
                p.setWorldTransform(ViewCoordinates::flip(300));
                paintCircle(p, shot, at);
            }
            // The circle and its ring, without the badge 8 pt away.
            const QRect circle =
                QRectF((at.x() - 68) * scale, (300 - at.y() - 68) * scale, 136 * scale, 136 * scale).toAlignedRect()
                & drawn.rect();
            int differing = 0, worst = 0;
            for (int y = circle.top(); y <= circle.bottom(); ++y)
                for (int x = circle.left(); x <= circle.right(); ++x) {
                    const QRgb a = drawn.pixel(x, y), b = painted.pixel(x, y);
                    if (a == b) continue;
                    ++differing;
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            EXPECT_LE(worst, 1) << "scale " << scale << " at " << at.x() << "," << at.y();
            EXPECT_LE(differing, 16) << "scale " << scale << " at " << at.x() << "," << at.y();
        }
    }
}

TEST_F(LoupeInEditorTest, APickTakesTheCapturesPixelNotTheMarkOverItAndRemembersIt) {
    view.setSelection(QRectF(100, 200, 300, 200));
    Annotation mark(Tool::rectangle, Qt::green, 20, {150, 250});
    mark.points.back() = {350, 350};
    view.addAnnotation(mark);
    view.startPicking();
    const QPointF p(150, 250);  // on the mark's corner
    press(view, p);
    release(view, p);
    EXPECT_FALSE(view.state().picking);
    EXPECT_EQ(view.state().color, captureAt(p));
    EXPECT_NE(view.state().color, QColor(Qt::green));
    ASSERT_EQ(RecentColors::colors().size(), 1);
    EXPECT_EQ(RecentColors::colors().front(), captureAt(p));
    EXPECT_EQ(view.state().selection, QRectF(100, 200, 300, 200)) << "the click only picked";
}

TEST_F(LoupeInEditorTest, EscapeLeavesWithoutAColourOrARecentColour) {
    view.setSelection(QRectF(100, 200, 300, 200));
    view.startPicking();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.state().picking);
    EXPECT_EQ(view.state().color, Theme::drawColors()[0]);
    EXPECT_TRUE(RecentColors::colors().isEmpty());
}

TEST_F(LoupeInEditorTest, PressingITwiceThenPickingLeavesThePointerVisible) {
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setSelection(QRectF(100, 200, 300, 200));
    QTest::keyClick(&view, Qt::Key_I);
    QTest::keyClick(&view, Qt::Key_I);
    EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);
    press(view, {500, 500});
    release(view, {500, 500});
    EXPECT_FALSE(view.state().picking);
    EXPECT_NE(view.cursor().shape(), Qt::BlankCursor);
}

TEST_F(LoupeInEditorTest, MovingTheLoupeRepaintsOnlyWhereItWasAndWhereItIs) {
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.startPicking();
    hover(view, {300, 300});
    QApplication::processEvents();

    struct Recorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } recorder;
    view.installEventFilter(&recorder);
    hover(view, {310, 295});
    QApplication::processEvents();
    view.removeEventFilter(&recorder);
    QRegion allowed;
    for (const QPointF p : {QPointF(300, 300), QPointF(310, 295)})
        allowed += ViewCoordinates::toWidget(Loupe::dirtyArea(p), view.height()).toAlignedRect().adjusted(-1, -1, 1, 1);
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE((recorder.painted - allowed).isEmpty());
    EXPECT_EQ(view.state().pickPoint, QPointF(310, 295));
}
