#include "editor/WindowPick.h"

#include "ViewDriver.h"
#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"
#include "ui/Theme.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace ViewDriver;

namespace {

// An 800 × 600 display with two windows of the capture: the top one over the lower one's right
// part, view coordinates, topmost first.
const QRectF top(300, 200, 300, 200);
const QRectF lower(100, 100, 400, 300);

ScreenShot withWindows() {
    ScreenShot shot = patternedShot({800, 600});
    shot.windows = {top, lower};
    return shot;
}

QImage render(OverlayView& view) {
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setWorldTransform(ViewCoordinates::flip(view.height()));
    view.draw(painter, QRegion(view.rect()));
    return image;
}

// The pixel just inside a view point, in the rendered image (y down).
QRgb at(const QImage& image, QPointF p) { return image.pixel(int(p.x()), image.height() - 1 - int(p.y())); }

}  // namespace

TEST(WindowPickTest, ThePointFindsTheTopmostWindowAndAClickStaysWithinReach) {
    EXPECT_EQ(WindowPick::windowAt({top, lower}, {350, 250}), top);
    EXPECT_EQ(WindowPick::windowAt({top, lower}, {150, 250}), lower);
    EXPECT_EQ(WindowPick::windowAt({top, lower}, {700, 50}), std::nullopt);
    const struct {
        QPointF release;
        bool click;
    } cases[] = {{{10, 10}, true}, {{13, 10}, true}, {{10, 6.9}, false}, {{12.2, 12.2}, false}, {{12, 12}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowPick::isClick({10, 10}, c.release), c.click) << c.release.x() << "," << c.release.y();
}

TEST(WindowPickTest, HoverOutlinesTheWindowUnderThePointerAndAClickSelectsItsFrame) {
    OverlayView view(withWindows(), {});
    hover(view, {350, 250});
    EXPECT_EQ(view.state().pointedWindow, top);
    hover(view, {150, 250});
    EXPECT_EQ(view.state().pointedWindow, lower);
    // Press and release 2 points apart, with a move between that stays within the reach.
    press(view, {150, 250});
    dragTo(view, {151, 251});
    EXPECT_FALSE(view.state().selection) << "no selection while the press may still be a click";
    release(view, {152, 250});
    EXPECT_EQ(view.state().selection, lower);
    EXPECT_FALSE(view.state().pointedWindow);
    // With a selection nothing is outlined.
    hover(view, {350, 250});
    EXPECT_FALSE(view.state().pointedWindow);
}

TEST(WindowPickTest, ThePointerLeavingTheDisplayTakesTheOutlineAlong) {
    OverlayView view(withWindows(), {});
    hover(view, {350, 250});
    ASSERT_EQ(view.state().pointedWindow, top);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.state().pointedWindow);
}

TEST(WindowPickTest, ADragFromAWindowSelectsWhatWasDraggedAndAClickOnTheDesktopNothing) {
    OverlayView view(withWindows(), {});
    hover(view, {350, 250});
    drag(view, {{350, 250}, {352, 251}, {450, 350}});
    EXPECT_EQ(view.state().selection, QRectF(350, 250, 100, 100));
    EXPECT_FALSE(view.state().pointedWindow);

    OverlayView desktop(withWindows(), {});
    hover(desktop, {700, 50});
    EXPECT_FALSE(desktop.state().pointedWindow);
    drag(desktop, {{700, 50}, {701, 50}});
    EXPECT_FALSE(desktop.state().selection);
}

TEST(WindowPickTest, TheOutlineIsDrawnAlongTheFrameInsideItAndGoesWithThePointer) {
    OverlayView view(withWindows(), {});
    const QImage before = render(view);
    hover(view, {350, 250});
    const QImage outlined = render(view);
    const QRgb accent = Theme::accent().rgb();
    EXPECT_EQ(at(outlined, {top.x() + 0.5, top.center().y()}), accent) << "left edge";
    EXPECT_EQ(at(outlined, {top.right() - 0.5, top.center().y()}), accent) << "right edge";
    EXPECT_EQ(at(outlined, {top.center().x(), top.bottom() - 0.5}), accent) << "top edge";
    EXPECT_EQ(at(outlined, {top.center().x(), top.y() + 0.5}), accent) << "bottom edge";
    EXPECT_NE(at(outlined, {top.x() - 1.5, top.center().y()}), accent) << "outside the frame";
    EXPECT_EQ(at(outlined, top.center()), at(before, top.center())) << "inside, the capture as it was";
    // The size badge stands over the frame's top-left corner, as a selection's does.
    EXPECT_NE(at(outlined, {top.x() + 10, top.bottom() + 16}), at(before, {top.x() + 10, top.bottom() + 16}));
    hover(view, {700, 50});
    EXPECT_EQ(render(view), before);
}
