// Picking up a mark in a real view, with real mouse and key events: with no tool, a press on a mark
// picks it up instead of moving the selection.
#include "editor/EditorCommands.h"
#include "editor/MarkHitTest.h"
#include "editor/OverlayView.h"

#include "ViewDriver.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace ViewDriver;

namespace {

// An 800 × 600 display, the selection (100, 100)-(700, 500) with a rectangle (200, 200)-(300, 260)
// of width 3 and a line over it.
struct MarkPickingTest : ::testing::Test {
    OverlayView view{patternedShot({800, 600}), {}};

    MarkPickingTest() {
        view.setSelection(QRectF(100, 100, 600, 400));
        view.addAnnotation(twoPoint(Tool::rectangle, {200, 200}, {300, 260}));
        view.addAnnotation(twoPoint(Tool::line, {150, 400}, {350, 400}));
    }
    static Annotation twoPoint(Tool tool, QPointF a, QPointF b) {
        Annotation m(tool, Qt::red, 3, a);
        m.points.back() = b;
        return m;
    }
    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        const QKeyEvent event(QEvent::KeyPress, k, mods, text);
        return EditorCommands::handleKey(view, event);
    }
    const Annotation& mark(std::size_t i) const { return view.state().annotations.at(i); }
};

}  // namespace

TEST_F(MarkPickingTest, DraggingAPickedUpMarkMovesItAloneAndUndoRedoTakeTheMoveBackAndAgain) {
    drag(view, {{200, 230}, {220, 230}, {250, 230}});
    EXPECT_EQ(view.state().pickedMark, 0u);
    EXPECT_EQ(mark(0).points, (std::vector<QPointF>{{250, 200}, {350, 260}}));
    EXPECT_EQ(mark(1).points.front(), QPointF(150, 400)) << "the other mark stays";
    EXPECT_EQ(*view.state().selection, QRectF(100, 100, 600, 400)) << "the selection stays";
    view.undo();
    EXPECT_EQ(mark(0).points.front(), QPointF(200, 200));
    EXPECT_FALSE(view.state().pickedMark);
    view.redo();
    EXPECT_EQ(mark(0).points.front(), QPointF(250, 200));
    ASSERT_EQ(view.state().annotations.size(), 2u);
}

TEST_F(MarkPickingTest, APressInsideAnOutlineOrOnNoMarkMovesTheSelectionAsBefore) {
    drag(view, {{250, 230}, {260, 230}});
    EXPECT_FALSE(view.state().pickedMark);
    EXPECT_EQ(*view.state().selection, QRectF(110, 100, 600, 400));
    EXPECT_EQ(mark(0).points.front(), QPointF(210, 200)) << "marks travel with the selection";
    // With a tool the press draws, even on a mark.
    view.chooseTool(Tool::pencil);
    drag(view, {{210, 230}, {215, 235}});
    EXPECT_EQ(view.state().annotations.size(), 3u);
    EXPECT_FALSE(view.state().pickedMark);
}

TEST_F(MarkPickingTest, DeleteRemovesThePickedUpMarkAndEscapeFirstLetsItGo) {
    drag(view, {{250, 401}});
    ASSERT_EQ(view.state().pickedMark, 1u);
    EXPECT_TRUE(key(Qt::Key_Escape, Qt::NoModifier, "\x1b"));
    EXPECT_FALSE(view.state().pickedMark);
    EXPECT_FALSE(key(Qt::Key_Delete)) << "nothing picked: Delete is not the editor's";
    drag(view, {{250, 401}});
    EXPECT_TRUE(key(Qt::Key_Backspace, Qt::NoModifier, "\b"));
    ASSERT_EQ(view.state().annotations.size(), 1u);
    EXPECT_EQ(mark(0).tool, Tool::rectangle);
    view.undo();
    ASSERT_EQ(view.state().annotations.size(), 2u);
    EXPECT_EQ(mark(1).tool, Tool::line) << "back in its place";
}

TEST_F(MarkPickingTest, ColourWheelAndArrowsChangeThePickedUpMarkEachAsOneEdit) {
    drag(view, {{300, 230}});
    ASSERT_EQ(view.state().pickedMark, 0u);
    view.setColor(Qt::blue);
    EXPECT_EQ(mark(0).color, QColor(Qt::blue));
    for (int i = 0; i < 3; ++i) EditorCommands::scrollWheel(view, 1, QPointF(300, 300));
    EXPECT_EQ(mark(0).width, 6);
    EXPECT_EQ(mark(1).width, 3);
    EXPECT_TRUE(view.state().widthHintUntil) << "the preview card shows as for the pen";
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(key(Qt::Key_Right, Qt::KeypadModifier));
    EXPECT_TRUE(key(Qt::Key_Up, Qt::ShiftModifier | Qt::KeypadModifier));
    EXPECT_EQ(mark(0).points.front(), QPointF(205, 210));
    EXPECT_EQ(*view.state().selection, QRectF(100, 100, 600, 400));

    view.undo();  // the arrow keys' moves, together
    EXPECT_EQ(mark(0).points.front(), QPointF(200, 200));
    view.undo();  // the wheel's steps, together
    EXPECT_EQ(mark(0).width, 3);
    view.undo();
    EXPECT_EQ(mark(0).color, QColor(Qt::red));
}

TEST_F(MarkPickingTest, TheMovePointerShowsOverAMarkAndTheHandOverTheRest) {
    hover(view, {300, 230});
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor);
    hover(view, {250, 230});
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(MarkPickingTest, APickedUpMarkShowsADashedOutline) {
    const QImage before = view.grab().toImage();
    drag(view, {{300, 230}});
    const QImage picked = view.grab().toImage();
    const QRectF outline = MarkHitTest::outlineRect(mark(0));
    // The outline's left side in widget pixels (y down).
    const int x = int(outline.left()), top = int(600 - outline.bottom()), bottom = int(600 - outline.top());
    int changed = 0;
    for (int y = top; y < bottom; ++y) changed += picked.pixel(x, y) != before.pixel(x, y);
    EXPECT_GT(changed, (bottom - top) / 3) << "dashes along the outline";
    EXPECT_LT(changed, bottom - top) << "with gaps";
}
