#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/ClosedShape.h"
#include "shapes/Corners.h"
#include "shapes/EllipseFit.h"
#include "shapes/Geometry.h"
#include "shapes/Quadrilateral.h"
#include "shapes/Resample.h"
#include "shapes/ShapeRecognizer.h"

using namespace ShapeRecognizer;

namespace {

double sideDirection(const Points& p, size_t i) { return direction(p[i + 1] - p[i]); }

// An oblong of w × h about the origin, tilted by `degrees`.
Points oblong(double w, double h, double degrees) {
    const Points corners{{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    return Strokes::rotated(Strokes::polygon(corners), {0, 0}, Strokes::radians(degrees));
}

}  // namespace

TEST(ClosedShapeTest, CircleRunningPastItsStartIsACircle) {
    const auto r = recognize(Strokes::ellipse({50, 50}, 80, 80, 0, 110, 1.1), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "circulo");
    ASSERT_EQ(r->points.size(), 73u);
    EXPECT_NEAR(r->points.front().x, r->points.back().x, 1e-9);
    EXPECT_NEAR(distance(r->points[0], {50, 50}), 80, 1.5);
}

TEST(ClosedShapeTest, EllipseSnapsLevelWithinEightDegrees) {
    const auto slight = recognize(Strokes::ellipse({0, 0}, 120, 60, Strokes::radians(5)), true);
    ASSERT_TRUE(slight.has_value());
    EXPECT_EQ(slight->name, "elipse");
    EXPECT_NEAR(slight->points[0].y, slight->points[72].y, 1e-9);
    EXPECT_NEAR(slight->points[0].y, slight->points[36].y, 1e-9) << "major axis exactly level";

    const auto tilted = recognize(Strokes::ellipse({0, 0}, 120, 60, Strokes::radians(20)), true);
    ASSERT_TRUE(tilted.has_value());
    EXPECT_EQ(tilted->name, "elipse");
    EXPECT_NEAR(direction(tilted->points[0] - tilted->points[36]), Strokes::radians(20), 0.01);
}

TEST(ClosedShapeTest, EllipseFitRefusesNarrowShapes) {
    EXPECT_FALSE(ellipseFit(ringResample(Strokes::ellipse({0, 0}, 100, 3.9, 0))).has_value());
    const auto fit = ellipseFit(ringResample(Strokes::ellipse({0, 0}, 100, 40, 0)));
    ASSERT_TRUE(fit.has_value());
    EXPECT_LT(fit->err, 0.05);
}

TEST(ClosedShapeTest, RectangleTiltsBelowSevenDegreesAreDrawnLevel) {
    const auto slight = recognize(oblong(240, 140, 5), true);
    ASSERT_TRUE(slight.has_value());
    EXPECT_EQ(slight->name, "rectangulo");
    ASSERT_EQ(slight->points.size(), 5u);
    EXPECT_EQ(slight->points[0].y, slight->points[1].y);
    EXPECT_EQ(slight->points[1].x, slight->points[2].x);

    const auto tilted = recognize(oblong(240, 140, 30), true);
    ASSERT_TRUE(tilted.has_value());
    EXPECT_EQ(tilted->name, "rectangulo");
    EXPECT_NEAR(sideDirection(tilted->points, 0), Strokes::radians(30), 0.02);
}

TEST(ClosedShapeTest, NearSquareBecomesASquareAndStandsOnItsCornerAtFortyFive) {
    struct Case {
        double w, h, degrees;
        const char* name;
        bool equalSides;
        double sideDegrees;  // the direction the first side must have, or NaN for its own tilt
    } cases[] = {
        {200, 210, 0, "rectangulo", true, 0},
        {200, 200, 40, "rombo", true, 45},
        {200, 200, 50, "rombo", true, 45},
        {200, 220, 45, "rombo", true, 45},
        {200, 300, 45, "rectangulo", false, std::nan("")},
    };
    for (const auto& c : cases) {
        const auto r = recognize(oblong(c.w, c.h, c.degrees), true);
        ASSERT_TRUE(r.has_value()) << c.w << "x" << c.h << " at " << c.degrees;
        EXPECT_EQ(r->name, c.name) << c.w << "x" << c.h << " at " << c.degrees;
        const double s0 = distance(r->points[0], r->points[1]), s1 = distance(r->points[1], r->points[2]);
        if (c.equalSides)
            EXPECT_NEAR(s0, s1, 1e-9);
        else
            EXPECT_GT(std::abs(s0 - s1), 50);
        const double dir = std::fmod(sideDirection(r->points, 0) + 2 * Strokes::pi, Strokes::pi / 2);
        const double want = std::isnan(c.sideDegrees) ? std::fmod(Strokes::radians(c.degrees), Strokes::pi / 2)
                                                      : std::fmod(Strokes::radians(c.sideDegrees), Strokes::pi / 2);
        EXPECT_NEAR(dir, want, std::isnan(c.sideDegrees) ? 0.03 : 1e-9) << c.w << "x" << c.h << " at " << c.degrees;
    }
}

TEST(ClosedShapeTest, RectangleCornerToleranceIsTwentyDegreesInclusive) {
    auto parallelogram = [](double degrees) {
        const double a = Strokes::radians(degrees);
        return Points{
            {0, 0}, {200, 0}, {200 + 120 * std::cos(a), 120 * std::sin(a)}, {120 * std::cos(a), 120 * std::sin(a)}};
    };
    EXPECT_TRUE(rectangle(parallelogram(70.1)).has_value());
    EXPECT_FALSE(rectangle(parallelogram(69.9)).has_value());
    EXPECT_FALSE(rectangle({{0, 0}, {0, 0}, {10, 10}, {0, 10}}).has_value()) << "a side of length 0";
}

TEST(ClosedShapeTest, RhombusKeepsTheDrawnDiagonals) {
    const double h = 100 * std::sqrt(3.0) / 2;
    const Points sixty{{0, 0}, {100, 0}, {150, h}, {50, h}};
    EXPECT_FALSE(rectangle(sixty).has_value());
    const auto v = rhombus(sixty);
    ASSERT_TRUE(v.has_value());
    EXPECT_NEAR(distance((*v)[0], (*v)[2]), distance(sixty[0], sixty[2]), 1e-9);
    EXPECT_NEAR(distance((*v)[1], (*v)[3]), distance(sixty[1], sixty[3]), 1e-9);

    const auto drawn = recognize(Strokes::polygon(sixty), true);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->name, "rombo");
    EXPECT_FALSE(rhombus({{0, 0}, {240, 0}, {180, 120}, {60, 120}}).has_value()) << "trapezoid";
}

TEST(ClosedShapeTest, RhombusByAxesFitsTheOutlineBox) {
    const Points diamond{{100, 0}, {200, 150}, {100, 300}, {0, 150}};
    const Points ring = ringResample(Strokes::polygon(diamond));
    const auto v = rhombusByAxes(ring, std::hypot(200.0, 300.0));
    ASSERT_TRUE(v.has_value());
    for (const Point& corner : diamond) {
        double nearest = 1e9;
        for (const Point& p : *v) nearest = std::min(nearest, distance(p, corner));
        EXPECT_LT(nearest, 3) << corner.x << "," << corner.y;
    }
    EXPECT_FALSE(rhombusByAxes(ringResample(Strokes::circle({0, 0}, 100)), std::hypot(200.0, 200.0)).has_value());
}

// A bow tie has four clean corners on its outline, as the polygon stage asks, but its polygon
// crosses itself: no stage after that one fits it either. The same corners visited in order make
// a rectangle.
TEST(ClosedShapeTest, CrossingCornersSkipThePolygonStage) {
    const Points bowTie = Strokes::polygon({{0, 0}, {200, 150}, {200, 0}, {0, 150}});
    const Points ring = ringResample(bowTie);
    const std::vector<size_t> corners = findCorners(ring);
    ASSERT_EQ(corners.size(), 4u);
    Points polygon;
    for (const size_t i : corners) polygon.push_back(ring[i]);
    EXPECT_LT(polygonDistance(ring, polygon) / 250, 0.04) << "the corners follow the outline";
    EXPECT_FALSE(isSimple(polygon));
    const auto crossed = recognize(bowTie, true);
    EXPECT_FALSE(crossed.has_value()) << (crossed ? crossed->name : std::string());

    const auto inOrder = recognize(Strokes::polygon({{0, 0}, {200, 0}, {200, 150}, {0, 150}}), true);
    ASSERT_TRUE(inOrder.has_value());
    EXPECT_EQ(inOrder->name, "rectangulo");
}
