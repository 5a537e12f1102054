#include "editor/OverlayView.h"

#include "ViewDriver.h"
#include "editor/TextField.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ViewDriver;

namespace {

// An 800 × 600 display with the selection (0, 0)-(500, 400) and a tool chosen.
class StrokesTest : public ::testing::Test {
protected:
    StrokesTest() : view(patternedShot({800, 600}), {}) { drag(view, {{0, 0}, {500, 400}}); }
    const Annotation& stroke(Tool tool, std::initializer_list<QPointF> path, Qt::KeyboardModifiers mods = {}) {
        view.chooseTool(tool);
        drag(view, path, mods);
        EXPECT_FALSE(view.state().current);
        return view.state().annotations.back();
    }

    OverlayView view;
};

}  // namespace

TEST_F(StrokesTest, ShiftSquaresRectanglesAndEllipsesTowardsThePointer) {
    for (Tool tool : {Tool::rectangle, Tool::ellipse}) {
        const Annotation& a = stroke(tool, {{10, 10}, {30, 15}, {40, 20}}, Qt::ShiftModifier);
        EXPECT_EQ(a.points, (std::vector<QPointF>{{10, 10}, {40, 40}}));
        const Annotation& b = stroke(tool, {{100, 100}, {70, 105}}, Qt::ShiftModifier);
        EXPECT_EQ(b.points, (std::vector<QPointF>{{100, 100}, {70, 130}}));
    }
    // The squared corner is not clamped again: it may reach past the selection.
    const Annotation& c = stroke(Tool::rectangle, {{450, 380}, {480, 395}}, Qt::ShiftModifier);
    EXPECT_EQ(c.points.back(), QPointF(480, 410));
    EXPECT_EQ(stroke(Tool::rectangle, {{10, 10}, {40, 20}}).points.back(), QPointF(40, 20));
}

TEST_F(StrokesTest, ShiftTurnsLinesAndArrowsToMultiplesOf45Degrees) {
    for (Tool tool : {Tool::line, Tool::arrow}) {
        const Annotation& flat = stroke(tool, {{100, 100}, {110, 104}}, Qt::ShiftModifier);
        EXPECT_NEAR(flat.points.back().x(), 100 + std::sqrt(116.0), 1e-9);
        EXPECT_NEAR(flat.points.back().y(), 100, 1e-9);
        const Annotation& diagonal = stroke(tool, {{100, 100}, {110, 110}}, Qt::ShiftModifier);
        EXPECT_NEAR(diagonal.points.back().x(), 110, 1e-9);
        EXPECT_NEAR(diagonal.points.back().y(), 110, 1e-9);
    }
}

TEST_F(StrokesTest, ShiftLeavesFreehandAndPixelationAlone) {
    EXPECT_EQ(stroke(Tool::pixelate, {{10, 10}, {40, 20}}, Qt::ShiftModifier).points.back(), QPointF(40, 20));
    EXPECT_EQ(stroke(Tool::pencil, {{10, 10}, {40, 20}}, Qt::ShiftModifier).points.size(), 3u);
}

TEST_F(StrokesTest, FreehandStrokesGainOnePointPerDragEvent) {
    for (Tool tool : {Tool::pencil, Tool::marker}) {
        EXPECT_EQ(stroke(tool, {{50, 50}}).points, (std::vector<QPointF>{{50, 50}, {50, 50}}));
        EXPECT_EQ(stroke(tool, {{50, 50}, {51, 52}, {53, 55}, {60, 60}, {70, 61}}).points.size(), 4u + 2u);
    }
}

TEST_F(StrokesTest, ClickWithATwoPointToolAddsADegenerateAnnotation) {
    const Annotation& a = stroke(Tool::rectangle, {{50, 50}});
    EXPECT_EQ(a.points, (std::vector<QPointF>{{50, 50}, {50, 50}}));
    EXPECT_EQ(view.state().annotations.size(), 1u);
    EXPECT_EQ(a.color, view.state().color);
    EXPECT_EQ(a.width, view.state().lineWidth);
}

TEST_F(StrokesTest, DrawingPastTheSelectionKeepsItsPointsOnTheBorder) {
    const Annotation& a = stroke(Tool::pencil, {{400, 300}, {600, 350}, {450, 700}, {-20, -30}});
    EXPECT_EQ(a.points, (std::vector<QPointF>{{400, 300}, {400, 300}, {500, 350}, {450, 400}, {0, 0}}));
    EXPECT_EQ(stroke(Tool::arrow, {{100, 100}, {900, 100}}).points.back(), QPointF(500, 100));
}

TEST_F(StrokesTest, DrawOrderPaintsPixelatedAreasFirst) {
    stroke(Tool::pencil, {{10, 10}, {20, 20}});
    stroke(Tool::pixelate, {{30, 30}, {80, 80}});
    stroke(Tool::arrow, {{100, 100}, {150, 150}});
    const auto order = view.drawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0]->tool, Tool::pixelate);
    EXPECT_EQ(order[1]->tool, Tool::pencil);
    EXPECT_EQ(order[2]->tool, Tool::arrow);
}

TEST_F(StrokesTest, UndoFirstBringsBackTheHandDrawnStrokeThenRemovesIt) {
    stroke(Tool::line, {{10, 10}, {20, 20}});
    Annotation snappedStroke(Tool::pencil, Qt::red, 3, QPointF(0, 0));
    const std::vector<QPointF> hand{{100, 100}, {120, 104}, {140, 101}, {160, 99}};
    snappedStroke.points = {{100, 100}, {160, 100}};
    snappedStroke.original = hand;
    view.addAnnotation(snappedStroke);
    view.undo();
    ASSERT_EQ(view.state().annotations.size(), 2u);
    EXPECT_EQ(view.state().annotations.back().points, hand);
    EXPECT_FALSE(view.state().annotations.back().original);
    view.undo();
    ASSERT_EQ(view.state().annotations.size(), 1u);
    EXPECT_EQ(view.state().annotations.back().tool, Tool::line);
    view.undo();
    view.undo();
    EXPECT_TRUE(view.state().annotations.empty());
}

TEST_F(StrokesTest, UndoClosesAnOpenTextFieldAndLosesItsText) {
    stroke(Tool::arrow, {{10, 10}, {60, 60}});
    view.chooseTool(Tool::text);
    drag(view, {{100, 100}});
    ASSERT_TRUE(view.openTextField());
    view.openTextField()->setText("perdido");
    view.undo();
    EXPECT_FALSE(view.openTextField());
    EXPECT_EQ(view.state().annotations.size(), 1u);
}
