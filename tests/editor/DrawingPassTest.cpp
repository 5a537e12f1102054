#include "editor/OverlayView.h"

#include "ViewDriver.h"
#include "editor/ViewCoordinates.h"
#include "halo/HaloView.h"
#include "ui/Theme.h"

#include "platform/ScopedEnv.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ViewDriver;

namespace {

// Remembers the area of every paint event the view receives.
class RepaintRecorder : public QObject {
public:
    explicit RepaintRecorder(QWidget* w) { w->installEventFilter(this); }
    QRegion take() {
        QApplication::processEvents();
        return std::exchange(painted, {});
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QRegion painted;
};

// Paints the view's drawing pass over an area as its paint event does. (QWidget::render would
// make the shown view repaint everything afterwards, hiding what a step invalidated.)
void paint(OverlayView& view, QImage& image, const QRegion& area) {
    QPainter painter(&image);
    painter.setClipRegion(area);
    painter.setWorldTransform(ViewCoordinates::flip(view.height()));
    view.draw(painter, area);
}

// The whole view at its capture's scale, as a screen of that scale shows it.
QImage render(OverlayView& view) {
    QImage image(view.size() * view.capture().scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(view.capture().scale);
    paint(view, image, QRegion(view.rect()));
    return image;
}

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QRgb dimmedPixel(const QImage& capture, QPoint p) {
    QImage one = capture.copy(QRect(p, QSize(1, 1))).convertToFormat(QImage::Format_RGB32);
    QPainter(&one).fillRect(one.rect(), Theme::scrim());
    return one.pixel(0, 0);
}

class DrawingPassTest : public ::testing::Test {
protected:
    explicit DrawingPassTest(double scale = 1) : view(patternedShot({640, 480}, scale), {}), recorder(&view) {
        view.show();
        recorder.take();
        EXPECT_TRUE(view.haloView()->reduceMotion());
    }

    // Repaints only what the view invalidated since the last call over the picture before, and
    // expects it to equal a repaint of everything.
    void expectPartialRepaintIsComplete(const char* step, double largestShare) {
        const QRegion area = recorder.take();
        QImage partial = before;
        paint(view, partial, area);
        EXPECT_EQ(differingPixels(partial, render(view)), 0) << step;
        qint64 pixels = 0;
        for (const QRect& r : area) pixels += qint64(r.width()) * r.height();
        EXPECT_LE(double(pixels) / (view.width() * view.height()), largestShare) << step;
        ASSERT_FALSE(area.isEmpty()) << step;
        before = render(view);
    }

    // The desktop's animations are off (KDE's setting, read from a folder of the test's own): the
    // halo stands still and never pulses, so its frames do not mix with the steps' invalidations.
    struct StillDesktop {
        StillDesktop() {
            QFile file(home.path() + QStringLiteral("/kdeglobals"));
            if (file.open(QIODevice::WriteOnly)) file.write("[KDE]\nAnimationDurationFactor=0\n");
        }
        QTemporaryDir home;
        ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};
        ScopedEnv desktop{"XDG_CURRENT_DESKTOP", QByteArray("KDE")};
        ScopedEnv backend{"GLIMMERLY_BACKEND", std::nullopt};
    } still;
    OverlayView view;
    RepaintRecorder recorder;
    QImage before;
};

}  // namespace

TEST_F(DrawingPassTest, EachDragStepRepaintsOnlyWhatChanged) {
    press(view, {100, 100});
    dragTo(view, {300, 250});
    recorder.take();
    before = render(view);
    dragTo(view, {320, 262});
    expectPartialRepaintIsComplete("dragging out the selection", 0.3);
    release(view, {320, 262});

    recorder.take();
    before = render(view);
    press(view, {320, 262});  // top-right handle
    dragTo(view, {350, 240});
    // The halo's glow band around the old and the new selection is repainted too.
    expectPartialRepaintIsComplete("resizing", 0.4);
    release(view, {350, 240});

    view.chooseTool(Tool::marker);
    press(view, {150, 150});
    dragTo(view, {160, 155});
    recorder.take();
    before = render(view);
    dragTo(view, {175, 170});
    expectPartialRepaintIsComplete("a highlighter step", 0.05);
    release(view, {175, 170});

    view.chooseTool(Tool::arrow);
    press(view, {200, 200});
    dragTo(view, {230, 180});
    recorder.take();
    before = render(view);
    dragTo(view, {260, 150});
    expectPartialRepaintIsComplete("an arrow step", 0.05);
    release(view, {260, 150});

    view.chooseTool(std::nullopt);
    recorder.take();
    before = render(view);
    press(view, {250, 200});
    dragTo(view, {230, 190});
    expectPartialRepaintIsComplete("moving with annotations", 0.5);
    dragTo(view, {-100, 190});
    expectPartialRepaintIsComplete("moving against the edge", 0.5);
    release(view, {-100, 190});
}

TEST_F(DrawingPassTest, SizeBadgeInsideTheSelectionIsRepaintedAsItChanges) {
    press(view, {100, 100});
    dragTo(view, {400, 470});  // no room above: the badge sits inside the top-left corner
    recorder.take();
    before = render(view);
    dragTo(view, {460, 472});
    expectPartialRepaintIsComplete("dragging out a selection under the top edge", 0.5);
    release(view, {460, 472});
}

TEST_F(DrawingPassTest, TheCopiedConfirmationRepaintsOnlyTheBadge) {
    drag(view, {{100, 100}, {400, 300}});
    recorder.take();
    before = render(view);
    view.showCopied(OverlayView::Clock::now() + std::chrono::seconds(5));
    expectPartialRepaintIsComplete("the copied confirmation", 0.02);
}

TEST_F(DrawingPassTest, ScrimDimsOnlyOutsideAndMarksAreCutAtTheSelection) {
    const QImage& capture = view.capture().image;
    drag(view, {{100, 100}, {300, 250}});
    view.chooseTool(Tool::line);
    view.setColor(Qt::green);
    view.setLineWidth(5);
    drag(view, {{150, 150}, {600, 150}});  // clamped to the right edge at 300
    // The end as a shift constraint may leave it, beyond the selection.
    Annotation beyond = view.state().annotations.back();
    beyond.points.back() = QPointF(600, 150);
    view.undo();
    view.addAnnotation(beyond);
    const QImage shown = render(view);
    const auto at = [&](double x, double y) { return QPoint(int(x), int(view.height() - y)); };
    EXPECT_EQ(shown.pixel(at(50, 50)), dimmedPixel(capture, at(50, 50)));
    EXPECT_EQ(shown.pixel(at(200, 120)), capture.pixel(at(200, 120)));
    EXPECT_EQ(shown.pixel(at(250, 150)), QColor(Qt::green).rgb());
    EXPECT_EQ(shown.pixel(at(310, 150)), dimmedPixel(capture, at(310, 150)));
    EXPECT_EQ(shown.pixel(at(400, 150)), dimmedPixel(capture, at(400, 150)));
}

TEST_F(DrawingPassTest, WithoutSelectionEverythingIsDimmed) {
    const QImage shown = render(view);
    for (const QPoint p : {QPoint(5, 5), QPoint(630, 10), QPoint(320, 100)})
        EXPECT_EQ(shown.pixel(p), dimmedPixel(view.capture().image, p));
}

namespace {

class DrawingPassAtScaleTwoTest : public DrawingPassTest {
protected:
    DrawingPassAtScaleTwoTest() : DrawingPassTest(2) {}
};

}  // namespace

TEST_F(DrawingPassAtScaleTwoTest, CaptureShowsPixelForPixelAndStepsRepaintOnlyWhatChanged) {
    press(view, {100, 100});
    dragTo(view, {300, 250});
    recorder.take();
    before = render(view);
    dragTo(view, {331, 262});
    expectPartialRepaintIsComplete("dragging out the selection", 0.3);
    release(view, {331, 262});

    const QImage shown = render(view);
    const QImage& capture = view.capture().image;
    // View point (x, y) is pixel (2x, 2(480 - y)): the selection covers pixels 200-661 across and
    // 436-759 down.
    for (const QPoint p : {QPoint(220, 500), QPoint(400, 600), QPoint(640, 740)})
        EXPECT_EQ(shown.pixel(p), capture.pixel(p)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(150, 600), QPoint(700, 600), QPoint(400, 900)})
        EXPECT_EQ(shown.pixel(p), dimmedPixel(capture, p)) << p.x() << "," << p.y();
}

// The view tells where its frame differs from the capture under the scrim all over (what the server
// shows before the first paint): every pixel its drawing changes lies there, at scale 1 and 2, with
// the hint and the brand alone and with a window outlined under the pointer; not while it has a
// selection.
TEST(BeyondDimmedCaptureTest, HoldsEveryPixelTheDrawingChanges) {
    const struct {
        double scale;
        bool pointAtWindow;
    } cases[] = {{1, false}, {1, true}, {2, false}, {2, true}};
    for (const auto& c : cases) {
        ScreenShot shot = patternedShot({640, 480}, c.scale);
        shot.windows = {QRectF(40, 60, 300, 200)};
        OverlayView view(shot, {});
        view.show();
        if (c.pointAtWindow) hover(view, {100, 100});
        ASSERT_EQ(view.state().pointedWindow.has_value(), c.pointAtWindow);
        const std::optional<QRegion> differs = view.beyondDimmedCapture();
        ASSERT_TRUE(differs);
        QImage dimmed = shot.image.copy();
        QPainter(&dimmed).fillRect(dimmed.rect(), Theme::scrim());
        const QImage shown = render(view);
        int changed = 0, outside = 0;
        QPoint first;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) == dimmed.pixel(x, y)) continue;
                ++changed;
                if (!differs->contains(QPoint(int(x / c.scale), int(y / c.scale))) && outside++ == 0)
                    first = QPoint(x, y);
            }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0) << "scale " << c.scale << (c.pointAtWindow ? ", outlined" : "") << ": pixel " << first.x()
                              << "," << first.y() << " changed outside";
        // Small next to the display: the point of sending only it.
        qint64 area = 0;
        for (const QRect& r : *differs) area += qint64(r.width()) * r.height();
        EXPECT_LT(area, qint64(view.width()) * view.height() / (c.pointAtWindow ? 4 : 10));
    }
    OverlayView selected(patternedShot({640, 480}), {});
    selected.setSelection(QRectF(100, 100, 200, 150));
    EXPECT_FALSE(selected.beyondDimmedCapture());
}
