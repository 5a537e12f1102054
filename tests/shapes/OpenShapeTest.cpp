#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/Angles.h"
#include "shapes/Arc.h"
#include "shapes/Geometry.h"
#include "shapes/OpenShape.h"
#include "shapes/Resample.h"
#include "shapes/ShapeRecognizer.h"

using namespace ShapeRecognizer;

namespace {

Points arrow(double shaft, double barb = 0.3) {
    const Point tip{shaft, 0};
    const Point b1{shaft - barb * shaft * 0.8, barb * shaft * 0.6}, b2{shaft - barb * shaft * 0.8, -barb * shaft * 0.6};
    return Strokes::join({Strokes::segment({0, 0}, tip, 40), Strokes::segment(tip, b1, 8), Strokes::segment(b1, tip, 8),
                          Strokes::segment(tip, b2, 8)});
}

std::string nameOf(const std::optional<Result>& r) { return r ? r->name : "nothing"; }

}  // namespace

TEST(OpenShapeTest, LineSnapsToFortyFiveKeepingStartAndLength) {
    const Point end{200 * std::cos(Strokes::radians(43)), 200 * std::sin(Strokes::radians(43))};
    const auto r = recognize(Strokes::segment({10, 20}, {10 + end.x, 20 + end.y}, 30), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "linea");
    ASSERT_EQ(r->points.size(), 2u);
    EXPECT_EQ(r->points[0], (Point{10, 20}));
    EXPECT_NEAR(distance(r->points[0], r->points[1]), 200, 1e-9);
    EXPECT_NEAR(direction(r->points[1] - r->points[0]), Angle::deg45, 1e-12);

    const Point a{0, 0}, b{200 * std::cos(Strokes::radians(40)), 200 * std::sin(Strokes::radians(40))};
    EXPECT_EQ(snapLine(a, b), (Points{a, b}));
}

TEST(OpenShapeTest, LineToleranceGrowsWithTheChord) {
    Points wobble;
    for (int i = 0; i <= 30; ++i) wobble.push_back({static_cast<double>(i), i % 2 ? 1.0 : -1.0});
    wobble.front().y = wobble.back().y = 0;
    EXPECT_EQ(nameOf(recognize(wobble, true)), "linea") << "30 long, within 0.05·30 + 2";
    // Going out and back: the chord is no more than half the diagonal.
    const Points back =
        Strokes::join({Strokes::segment({0, 0}, {100, 0}, 20), Strokes::segment({100, 0}, {40, 1}, 12)});
    EXPECT_NE(nameOf(recognize(back, true)), "linea");
}

TEST(OpenShapeTest, ArrowBarbLengthsAreClamped) {
    // Barbs are 0.22 of the shaft (from the tail to the simplified tip), within [12, 60].
    struct Case {
        double shaft, barb;
    } cases[] = {{40, 12}, {100, 0}, {400, 60}};
    for (const auto& c : cases) {
        const auto r = recognize(arrow(c.shaft), true);
        ASSERT_TRUE(r.has_value()) << c.shaft;
        ASSERT_EQ(r->name, "flecha") << c.shaft;
        ASSERT_EQ(r->points.size(), 5u);
        EXPECT_EQ(r->points[1], r->points[3]);
        const double shaft = distance(r->points[0], r->points[1]);
        EXPECT_NEAR(shaft, c.shaft, c.shaft * 0.02);
        const double barb = c.barb ? c.barb : 0.22 * shaft;
        EXPECT_NEAR(distance(r->points[1], r->points[2]), barb, 1e-9) << c.shaft;
        EXPECT_NEAR(distance(r->points[1], r->points[4]), barb, 1e-9) << c.shaft;
    }
}

TEST(OpenShapeTest, ArrowDrawnHeadFirstIsNoArrow) {
    const Point tip{200, 0}, b1{170, 20}, b2{170, -20};
    const Points headFirst = Strokes::join({Strokes::segment(b1, tip, 8), Strokes::segment(tip, b2, 8),
                                            Strokes::segment(b2, tip, 8), Strokes::segment(tip, {0, 0}, 40)});
    EXPECT_NE(nameOf(recognize(headFirst, true)), "flecha");
}

TEST(OpenShapeTest, CheckMarkOrientation) {
    auto check = [](Point a, Point v, Point b) {
        return Strokes::join({Strokes::segment(a, v, 12), Strokes::segment(v, b, 40)});
    };
    struct Case {
        const char* label;
        Points stroke;
        bool isCheck;
    } cases[] = {
        {"left to right", check({0, 40}, {30, 0}, {100, 100}), true},
        {"mirrored, right to left", check({100, 40}, {70, 0}, {0, 100}), true},
        {"upside down", check({0, -40}, {30, 0}, {100, -100}), false},
        {"second arm too short", check({0, 60}, {40, 0}, {80, 60}), false},
    };
    for (const auto& c : cases) {
        const auto r = recognize(c.stroke, true);
        EXPECT_EQ(nameOf(r) == "visto", c.isCheck) << c.label << ": " << nameOf(r);
        if (c.isCheck && r) {
            EXPECT_EQ(r->points[0], c.stroke.front());
        }
    }
}

TEST(OpenShapeTest, ArcStepsFollowTheSweep) {
    // A drawn semicircle measures a hair under 180°: 35 steps, 36 points.
    struct Case {
        double degrees;
        size_t points;  // 0: no arc
    } cases[] = {{180, 36}, {60, 13}, {40, 0}, {270, 54}};
    for (const auto& c : cases) {
        const auto r = recognize(Strokes::arc({0, 0}, 100, 0.2, Strokes::radians(c.degrees), 80), true);
        if (c.points == 0) {
            EXPECT_NE(nameOf(r), "arco") << c.degrees;
            continue;
        }
        ASSERT_EQ(nameOf(r), "arco") << c.degrees;
        EXPECT_EQ(r->points.size(), c.points) << c.degrees;
        EXPECT_NEAR(r->points.front().x, 100 * std::cos(0.2), 0.1) << "from the first point's angle";
    }
}

TEST(OpenShapeTest, ArcTurnsTheWayTheStrokeTurned) {
    const auto r = recognize(Strokes::arc({0, 0}, 100, 1.0, -Strokes::pi / 2, 60), true);
    ASSERT_EQ(nameOf(r), "arco");
    EXPECT_LT(cross(r->points[1] - r->points[0], r->points[2] - r->points[1]), 0) << "clockwise";
}

TEST(OpenShapeTest, FitCircleRefusesDegenerateInput) {
    EXPECT_FALSE(fitCircle(Strokes::segment({0, 0}, {100, 0}, 20)).has_value()) << "collinear";
    EXPECT_FALSE(fitCircle(Strokes::arc({0, 0}, 3.5, 0, 3, 20)).has_value()) << "radius 4 or less";
    const auto c = fitCircle(Strokes::arc({10, -5}, 50, 0, 2, 30));
    ASSERT_TRUE(c.has_value());
    EXPECT_NEAR(c->centre.x, 10, 1e-6);
    EXPECT_NEAR(c->centre.y, -5, 1e-6);
    EXPECT_NEAR(c->radius, 50, 1e-6);
}

TEST(OpenShapeTest, WobblyStraightStrokeGivesNothing) {
    Points wobble;
    for (int i = 0; i <= 100; ++i) wobble.push_back({2.0 * i, 12 * std::sin(i * 0.9)});
    wobble.front().y = wobble.back().y = 0;
    EXPECT_EQ(nameOf(recognize(wobble, true)), "nothing");
}
