#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Strokes.h"
#include "shapes/ShapeRecognizer.h"

using namespace ShapeRecognizer;

namespace {

struct Figure {
    const char* label;
    std::function<Points()> stroke;
    const char* name;
    size_t count;  // 0: any count the name allows
};

Points arrowStroke() {
    return Strokes::join({Strokes::segment({0, 0}, {200, 0}, 40), Strokes::segment({200, 0}, {175, 18}, 6),
                          Strokes::segment({175, 18}, {200, 0}, 6), Strokes::segment({200, 0}, {175, -18}, 6)});
}

Points checkStroke() {
    return Strokes::join({Strokes::segment({0, 40}, {30, 0}, 12), Strokes::segment({30, 0}, {100, 100}, 40)});
}

const std::vector<Figure>& figures() {
    static const std::vector<Figure> table{
        {"line",
         [] {
             return Strokes::segment({0, 0}, {200, 60}, 40);
         },
         "linea", 2},
        {"arrow", arrowStroke, "flecha", 5},
        {"check", checkStroke, "visto", 3},
        {"quarter arc",
         [] {
             return Strokes::arc({0, 0}, 100, 0.3, Strokes::pi / 2);
         },
         "arco", 0},
        {"circle",
         [] {
             return Strokes::circle({300, 200}, 100);
         },
         "circulo", 73},
        {"ellipse",
         [] {
             return Strokes::ellipse({0, 0}, 150, 70, 0);
         },
         "elipse", 73},
        {"triangle",
         [] {
             return Strokes::polygon({{0, 0}, {200, 0}, {100, 170}});
         },
         "triangulo", 4},
        {"rectangle",
         [] {
             return Strokes::polygon({{0, 0}, {240, 0}, {240, 140}, {0, 140}});
         },
         "rectangulo", 5},
        {"rhombus",
         [] {
             return Strokes::polygon({{100, 0}, {200, 150}, {100, 300}, {0, 150}});
         },
         "rombo", 5},
        {"trapezoid",
         [] {
             return Strokes::polygon({{0, 0}, {240, 0}, {180, 120}, {60, 120}});
         },
         "cuadrilatero", 5},
        {"pentagram",
         [] {
             return Strokes::polygon(Strokes::pentagramTips({0, 0}, 120, Strokes::pi / 2), 20);
         },
         "estrella", 6},
        {"star outline",
         [] {
             return Strokes::polygon(Strokes::starOutline({0, 0}, 150, 60), 8);
         },
         "estrella", 11},
        {"heart",
         [] {
             return Strokes::heart({0, 0}, 8);
         },
         "corazon", 201},
    };
    return table;
}

}  // namespace

TEST(RecognizeTest, DrawnFiguresGiveTheirShapes) {
    for (const Figure& f : figures()) {
        const auto result = recognize(f.stroke(), true);
        ASSERT_TRUE(result.has_value()) << f.label;
        EXPECT_EQ(result->name, f.name) << f.label;
        if (f.count)
            EXPECT_EQ(result->points.size(), f.count) << f.label;
        else
            EXPECT_GE(result->points.size(), 13u) << f.label;
    }
}

TEST(RecognizeTest, MirroredStrokeWithYDownGivesTheMirroredAnswer) {
    for (const Figure& f : figures()) {
        const Points stroke = f.stroke();
        const auto up = recognize(stroke, true);
        const auto down = recognize(Strokes::mirroredY(stroke), false);
        ASSERT_TRUE(up && down) << f.label;
        EXPECT_EQ(down->name, up->name) << f.label;
        ASSERT_EQ(down->points.size(), up->points.size()) << f.label;
        // The same figure mirrored; figures built by angle (ellipses, barbs) list it in the
        // other turning direction, so the points are compared as a set.
        for (const Point& p : down->points) {
            double nearest = 1e300;
            for (const Point& q : up->points) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y + q.y));
            EXPECT_LT(nearest, 1e-9) << f.label << " point " << p.x << "," << p.y;
        }
    }
}

TEST(RecognizeTest, SameInputSameAnswerAcrossThreads) {
    // The first use of the template table may race; every thread must see the same answers.
    std::vector<std::optional<Result>> answers(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&, t] { answers[t] = recognize(Strokes::heart({0, 0}, 8, 120, 1.0), true); });
    for (auto& thread : threads) thread.join();
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->name, "corazon");
        EXPECT_EQ(answer->points, answers[0]->points);
    }
}

TEST(RecognizeTest, TooFewDistinctPointsGiveNothing) {
    // A perfect square through four distinct points, each repeated within 0.5.
    EXPECT_FALSE(recognize({{0, 0}, {0.3, 0}, {100, 0}, {100, 0.5}, {100, 100}, {100.2, 100.2}, {0, 100}}, true));
    Points jitter;
    for (int i = 0; i < 100; ++i) jitter.push_back({0.49 * std::cos(i), 0.49 * std::sin(i)});
    EXPECT_FALSE(recognize(jitter, true));
    EXPECT_FALSE(recognize({}, true));
}

TEST(RecognizeTest, DiagonalOfSixteenIsTheSmallestClassified) {
    EXPECT_FALSE(recognize(Strokes::segment({0, 0}, {15.9, 0}, 10), true));
    const auto sixteen = recognize(Strokes::segment({0, 0}, {16, 0}, 10), true);
    ASSERT_TRUE(sixteen.has_value());
    EXPECT_EQ(sixteen->name, "linea");
}

TEST(RecognizeTest, LargerGapIsClosedOnlyForALongerPath) {
    // Both end about 0.22 diagonals from their start; only the longer path counts as closed.
    const auto openLoop = recognize(Strokes::ellipse({0, 0}, 100, 100, 0, 90, 0.9), true);
    EXPECT_FALSE(openLoop.has_value()) << "open, and too wide an arc for an arc";
    const auto closedLoop = recognize(Strokes::ellipse({0, 0}, 100, 100, 0, 110, 1.1), true);
    ASSERT_TRUE(closedLoop.has_value());
    EXPECT_EQ(closedLoop->name, "circulo");
}

TEST(RecognizeTest, HugeCoordinatesNeverGiveNonFinitePoints) {
    // The fits overflow long before the coordinates do; such strokes give finite answers or none.
    for (double scale : {1e150, 1e300}) {
        const auto answer = recognize(Strokes::scaled(Strokes::circle({0, 0}, 1), scale, scale), true);
        if (!answer) continue;
        for (const Point& p : answer->points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}
