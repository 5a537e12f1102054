#include "editor/OverlayView.h"

#include "ViewDriver.h"
#include "capture/CaptureSession.h"
#include "capture/OverlayWindow.h"
#include "editor/Beep.h"
#include "editor/TextField.h"
#include "ui/Theme.h"

#include "platform/ScopedEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace ViewDriver;

namespace {

// An 800 × 600 display with the selection (100, 200)-(400, 300): left 100, right 400, bottom 200,
// top 300. Beeps are counted instead of sounded.
struct Editor {
    // A pick stores a recent colour: in a settings folder of the test's own.
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};

    Editor() : view(patternedShot({800, 600}), {}) {
        Beep::setListener([this] { ++beeps; });
    }
    ~Editor() { Beep::setListener({}); }

    void select() {
        drag(view, {{100, 200}, {400, 300}});
        ASSERT_EQ(view.state().selection, QRectF(100, 200, 300, 100));
    }
    Annotation mark(Tool tool, QPointF a, QPointF b) {
        Annotation m(tool, Qt::red, 3, a);
        m.points.back() = b;
        return m;
    }

    OverlayView view;
    int beeps = 0;
};

class OverlayViewTest : public ::testing::Test, public Editor {};

template <typename T>
bool is(const OverlayView::Drag::State& s) {
    return std::holds_alternative<T>(s);
}

}  // namespace

TEST_F(OverlayViewTest, StartsAsDesigned) {
    EXPECT_EQ(view.size(), QSize(800, 600));
    EXPECT_FALSE(view.state().selection);
    EXPECT_TRUE(is<OverlayView::Drag::Idle>(view.state().drag));
    EXPECT_FALSE(view.state().tool);
    EXPECT_EQ(view.state().color, Theme::drawColors().front());
    EXPECT_EQ(view.state().lineWidth, 3.0);
}

TEST_F(OverlayViewTest, MouseDownFollowsTheTransitionsTable) {
    using D = OverlayView::Drag;
    struct Case {
        const char* name;
        std::function<void(Editor&)> setup;
        QPointF press;
        std::size_t to;  // index of the Drag alternative
        int beeps;
    };
    const auto withSelection = [](Editor& t) { t.select(); };
    const Case cases[] = {
        {"picking",
         [](Editor& t) {
             t.select();
             t.view.startPicking();
         },
         {150, 250},
         3,
         0},
        {"no selection", [](Editor&) {}, {150, 250}, 0, 0},
        {"near a handle", withSelection, {405, 305}, 2, 0},
        {"inside, text tool",
         [](Editor& t) {
             t.select();
             t.view.chooseTool(Tool::text);
         },
         {150, 250},
         3,
         0},
        {"inside, other tool",
         [](Editor& t) {
             t.select();
             t.view.chooseTool(Tool::arrow);
         },
         {150, 250},
         4,
         0},
        {"inside, no tool", withSelection, {150, 250}, 1, 0},
        {"outside, no annotations", withSelection, {600, 500}, 0, 0},
        {"outside, annotations",
         [](Editor& t) {
             t.select();
             t.view.addAnnotation(t.mark(Tool::line, {120, 220}, {200, 280}));
         },
         {600, 500},
         3,
         1},
        {"outside, open text field",
         [](Editor& t) {
             t.select();
             t.view.chooseTool(Tool::text);
             ViewDriver::drag(t.view, {{150, 250}});
         },
         {600, 500},
         3,
         1},
    };
    for (const Case& c : cases) {
        Editor t;
        c.setup(t);
        press(t.view, c.press);
        EXPECT_EQ(t.view.state().drag.index(), c.to) << c.name;
        EXPECT_EQ(t.beeps, c.beeps) << c.name;
        release(t.view, c.press);
        EXPECT_TRUE(is<D::Idle>(t.view.state().drag)) << c.name;
    }
}

TEST_F(OverlayViewTest, PickingClickTakesTheColourAndLeavesTheSelectionAlone) {
    select();
    view.startPicking();
    drag(view, {{600, 500}, {700, 550}});
    EXPECT_FALSE(view.state().picking);
    EXPECT_EQ(view.state().color, view.capture().image.pixelColor(600, 100));
    EXPECT_EQ(view.state().selection, QRectF(100, 200, 300, 100));
}

TEST_F(OverlayViewTest, TinySelectionsAreDroppedOnRelease) {
    drag(view, {{100, 100}, {102, 150}});
    EXPECT_FALSE(view.state().selection);
    drag(view, {{100, 100}, {103, 103}});
    EXPECT_EQ(view.state().selection, QRectF(100, 100, 3, 3));
}

TEST_F(OverlayViewTest, NewSelectionStopsAtTheDisplayEdges) {
    drag(view, {{700, 500}, {900, 700}});
    EXPECT_EQ(view.state().selection, QRectF(700, 500, 100, 100));
    drag(view, {{50, 40}, {-30, -20}});
    EXPECT_EQ(view.state().selection, QRectF(0, 0, 50, 40));
}

TEST_F(OverlayViewTest, HandleGrabsWithinTheToleranceEvenWithAToolInside) {
    select();
    view.chooseTool(Tool::rectangle);
    // Top-right handle at (400, 300): 8 points left and below lies inside the selection.
    press(view, {392, 292});
    ASSERT_TRUE(is<OverlayView::Drag::Resizing>(view.state().drag));
    EXPECT_EQ(std::get<OverlayView::Drag::Resizing>(view.state().drag).handle, 4);
    release(view, {392, 292});
    press(view, {390, 290});
    EXPECT_TRUE(is<OverlayView::Drag::Drawing>(view.state().drag));
    release(view, {390, 290});
}

TEST_F(OverlayViewTest, ResizingPastTheOppositeEdgeFlipsAndStaysOnTheDisplay) {
    select();
    drag(view, {{100, 200}, {300, 250}, {450, 210}});
    EXPECT_EQ(view.state().selection, QRectF(400, 210, 50, 90));
    drag(view, {{450, 300}, {1200, 900}});  // top-right corner far off the display
    EXPECT_EQ(view.state().selection, QRectF(400, 210, 400, 390));
}

TEST_F(OverlayViewTest, MovingStopsFlushWithTheEdgeAndCarriesTheAnnotationsAsFar) {
    select();
    Annotation stroke = mark(Tool::pencil, {150, 250}, {160, 260});
    stroke.original = std::vector<QPointF>{{150, 250}, {155, 255}, {160, 260}};
    view.addAnnotation(stroke);
    // The pointer travels 500 points left and 20 up; the selection can only go 100 left.
    press(view, {250, 250});
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
    dragTo(view, {0, 260});
    dragTo(view, {-250, 270});
    release(view, {-250, 270});
    EXPECT_EQ(view.state().selection, QRectF(0, 220, 300, 100));
    const Annotation& moved = view.state().annotations.front();
    EXPECT_EQ(moved.points.front(), QPointF(50, 270));
    EXPECT_EQ(moved.points.back(), QPointF(60, 280));
    EXPECT_EQ(moved.original->at(1), QPointF(55, 275));
}

TEST_F(OverlayViewTest, ClickOutsideWithAnnotationsBeepsAndKeepsEverything) {
    select();
    view.addAnnotation(mark(Tool::rectangle, {120, 220}, {200, 280}));
    drag(view, {{600, 500}, {700, 550}});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(view.state().selection, QRectF(100, 200, 300, 100));
    EXPECT_EQ(view.state().annotations.size(), 1u);
}

TEST_F(OverlayViewTest, ClickOutsideCommitsTheOpenTextBeforeBeeping) {
    select();
    view.chooseTool(Tool::text);
    drag(view, {{150, 250}});
    ASSERT_TRUE(view.openTextField());
    view.openTextField()->setText("hola");
    drag(view, {{600, 500}});
    EXPECT_FALSE(view.openTextField());
    ASSERT_EQ(view.state().annotations.size(), 1u);
    EXPECT_EQ(view.state().annotations.front().text, "hola");
    EXPECT_EQ(beeps, 1);
}

TEST_F(OverlayViewTest, CursorFollowsTheAreasUnderThePointer) {
    select();
    const auto cursorAt = [&](QPointF p) {
        hover(view, p);
        return view.cursor().shape();
    };
    EXPECT_EQ(cursorAt({250, 250}), Qt::OpenHandCursor);
    EXPECT_EQ(cursorAt({600, 500}), Qt::CrossCursor);
    EXPECT_EQ(cursorAt({103, 203}), Qt::CrossCursor);  // handle
    view.chooseTool(Tool::text);
    EXPECT_EQ(cursorAt({250, 251}), Qt::IBeamCursor);
    view.chooseTool(Tool::pencil);
    EXPECT_EQ(cursorAt({250, 250}), Qt::CrossCursor);
}

TEST_F(OverlayViewTest, EyedropperHidesThePointerUntilItEndsWhereverThePointerMoves) {
    select();
    view.chooseTool(Tool::text);
    QTest::keyClick(&view, Qt::Key_I);
    ASSERT_TRUE(view.state().picking);
    EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor);
    // Over every area, handles and the selection included, the loupe stands in for the pointer.
    for (const QPointF p : {QPointF(250, 250), QPointF(600, 500), QPointF(103, 203), QPointF(250, 251)}) {
        hover(view, p);
        EXPECT_EQ(view.cursor().shape(), Qt::BlankCursor) << p.x() << "," << p.y();
    }
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.state().picking);
    hover(view, {250, 251});
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
}

TEST(OverlayViewSessionTest, NewSelectionDropsTheOtherDisplaysSelectionAndAnnotations) {
    CaptureSession session;
    ScreenShot right = patternedShot({640, 480});
    right.geometry.moveLeft(800);
    session.start({patternedShot({800, 600}), right});
    ASSERT_EQ(session.windows.size(), 2u);
    OverlayView& a = *session.windows[0]->view();
    OverlayView& b = *session.windows[1]->view();

    drag(a, {{100, 100}, {300, 300}});
    a.chooseTool(Tool::rectangle);
    drag(a, {{150, 150}, {200, 200}});
    ASSERT_EQ(a.state().annotations.size(), 1u);
    drag(b, {{10, 10}, {60, 60}});
    EXPECT_FALSE(a.state().selection);
    EXPECT_TRUE(a.state().annotations.empty());
    EXPECT_EQ(b.state().selection, QRectF(10, 10, 50, 50));

    // A new selection on A in turn clears B.
    drag(a, {{400, 400}, {500, 450}});
    EXPECT_FALSE(b.state().selection);
    EXPECT_EQ(a.state().selection, QRectF(400, 400, 100, 50));
}

TEST(OverlayViewSessionTest, EscapeEndsTheCapture) {
    CaptureSession session;
    int finished = 0;
    session.onFinish = [&] { ++finished; };
    session.start({patternedShot({800, 600})});
    QTest::keyClick(session.windows[0]->view(), Qt::Key_Escape);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(session.windows.empty());
}

TEST(OverlayViewSessionTest, CancelCommitsAnOpenTextBeforeItEndsTheCapture) {
    CaptureSession session;
    int finished = 0;
    session.onFinish = [&] { ++finished; };
    session.start({patternedShot({800, 600})});
    OverlayView& view = *session.windows[0]->view();
    drag(view, {{100, 100}, {400, 300}});
    view.chooseTool(Tool::text);
    drag(view, {{150, 150}});
    ASSERT_TRUE(view.openTextField());
    view.openTextField()->setText("listo");
    view.cancel();
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(view.state().annotations.size(), 1u);
    EXPECT_EQ(view.state().annotations.front().text, "listo");
    EXPECT_EQ(view.state().annotations.front().points.front(), view.state().annotations.front().points.back());
    view.cancel();
    EXPECT_EQ(finished, 1);
}
