#include "editor/StepMarker.h"

#include "editor/AnnotationPainter.h"
#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"
#include "ui/Theme.h"

#include "ViewDriver.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace ViewDriver;

namespace {

Annotation step(int number, QPointF at, QColor color = Theme::drawColors().front(), double width = 3) {
    Annotation a(Tool::step, color, width, at);
    a.number = number;
    return a;
}

// The step painted alone on white, 200 × 200 points at scale 1, as the view paints it.
QImage painted(const Annotation& a) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setWorldTransform(ViewCoordinates::flip(200));
    paintAnnotation(p, a, PaintContext{});
    return image;
}

}  // namespace

TEST(StepMarkerTest, TheCircleIs28PointsAtTheDefaultThicknessAndGrowsWithIt) {
    EXPECT_EQ(StepMarker::diameter(3), 28);
    EXPECT_GT(StepMarker::diameter(10), StepMarker::diameter(3));
    const QImage image = painted(step(1, {100, 100}));
    const QRgb red = Theme::drawColors().front().rgb();
    // Along the row through the centre: the fill 13 points out, the white page 15 points out.
    EXPECT_EQ(image.pixel(100 - 13, 100), red);
    EXPECT_EQ(image.pixel(100 + 12, 100), red);
    EXPECT_EQ(image.pixelColor(100 - 15, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100 + 15, 100), QColor(Qt::white));
}

TEST(StepMarkerTest, TheNumberIsWhiteOnDarkColoursAndBlackOnLightOnes) {
    const QList<QColor>& colours = Theme::drawColors();
    EXPECT_EQ(StepMarker::numberColor(colours[0]), QColor(Qt::white)) << "red";
    EXPECT_EQ(StepMarker::numberColor(colours[4]), QColor(Qt::white)) << "blue";
    EXPECT_EQ(StepMarker::numberColor(colours[9]), QColor(Qt::white)) << "black";
    EXPECT_EQ(StepMarker::numberColor(colours[2]), QColor(Qt::black)) << "yellow";
    EXPECT_EQ(StepMarker::numberColor(colours[7]), QColor(Qt::black)) << "white";
    // The digit's pixels show inside the circle: white ones on red.
    const QImage image = painted(step(7, {100, 100}));
    int white = 0;
    for (int y = 90; y < 110; ++y)
        for (int x = 90; x < 110; ++x) white += image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 10);
}

TEST(StepMarkerTest, ADragLeavesAPointerLineAndAClickNone) {
    Annotation pointed = step(1, {50, 100});
    pointed.points.back() = QPointF(180, 100);
    EXPECT_TRUE(StepMarker::hasPointer(pointed));
    EXPECT_EQ(painted(pointed).pixel(150, 100), Theme::drawColors().front().rgb());
    EXPECT_FALSE(StepMarker::hasPointer(step(1, {50, 100})));
    EXPECT_EQ(painted(step(1, {50, 100})).pixelColor(150, 100), QColor(Qt::white));
}

TEST(StepMarkerTest, EachClickTakesTheNextNumberAfterTheHighestLeft) {
    OverlayView view(patternedShot({400, 300}), {});
    view.setSelection(QRectF(10, 10, 380, 280));
    view.chooseTool(Tool::step);
    for (double x : {50.0, 100.0, 150.0}) drag(view, {{x, 100}});
    const auto numbers = [&] {
        std::vector<int> n;
        for (const Annotation& a : view.state().annotations) n.push_back(a.number);
        return n;
    };
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    view.undo();
    drag(view, {{200, 100}});
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3})) << "undo gives the number back";
    // The first step deleted: the next goes on from the highest, 3.
    view.chooseTool(std::nullopt);
    drag(view, {{50, 100}});
    view.deleteMark();
    view.chooseTool(Tool::step);
    drag(view, {{250, 100}, {300, 150}});
    EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(view.state().annotations.back().points.back(), QPointF(300, 150)) << "the drag's pointer";
}
