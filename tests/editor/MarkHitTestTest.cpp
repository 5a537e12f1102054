#include "editor/MarkHitTest.h"

#include <gtest/gtest.h>

#include <vector>

using namespace MarkHitTest;

namespace {

Annotation mark(Tool tool, std::vector<QPointF> points, double width = 2) {
    Annotation m(tool, Qt::red, width, points.front());
    m.points = std::move(points);
    return m;
}

Annotation text(const QString& words, QPointF at) {
    Annotation m(Tool::text, Qt::red, 3, at);
    m.text = words;
    return m;
}

struct HitCase {
    const char* name;
    QPointF p;
    bool hit;
};

}  // namespace

// Each kind of mark with a press on it, on its painted edge, 4 points beyond that edge (still a hit)
// and 5 points beyond (a miss). Widths are 2, so a line's painted edge is 1 point from its centre.
TEST(MarkHitTestTest, EachKindIsHitOnItsLineOrAreaAndUpToFourPointsBeyondItsEdge) {
    struct KindCases {
        Annotation mark;
        std::vector<HitCase> cases;
    };
    const QRectF box(0, 0, 100, 60);
    const std::vector<KindCases> kinds{
        {mark(Tool::line, {{0, 0}, {100, 0}}),
         {{"line: on it", {50, 0}, true},
          {"line: edge", {50, 1}, true},
          {"line: 4 beyond", {50, 5}, true},
          {"line: 5 beyond", {50, 6}, false},
          {"line: past its end", {107, 0}, false}}},
        {mark(Tool::pencil, {{0, 0}, {50, 0}, {50, 50}}),
         {{"pencil: on it", {50, 25}, true},
          {"pencil: 4 beyond", {55, 25}, true},
          {"pencil: 5 beyond", {56, 25}, false},
          {"pencil: inside its bend", {25, 25}, false}}},
        {mark(Tool::marker, {{0, 0}, {100, 0}}),
         {{"marker: edge of its 10-point band", {50, 5}, true},
          {"marker: 4 beyond", {50, 9}, true},
          {"marker: 5 beyond", {50, 10}, false}}},
        {mark(Tool::arrow, {{0, 0}, {100, 0}}),
         {{"arrow: shaft", {50, 0}, true},
          {"arrow: 4 beyond the shaft", {50, 5}, true},
          {"arrow: 5 beyond the shaft", {50, 6}, false},
          {"arrow: inside the head", {95, 2.5}, true}}},
        {mark(Tool::rectangle, {box.topLeft(), box.bottomRight()}),
         {{"rectangle: on the outline", {0, 30}, true},
          {"rectangle: 4 outside", {-5, 30}, true},
          {"rectangle: 5 outside", {-6, 30}, false},
          {"rectangle: 4 inside", {5, 30}, true},
          {"rectangle: 5 inside", {6, 30}, false},
          {"rectangle: its middle", {50, 30}, false}}},
        {mark(Tool::ellipse, {box.topLeft(), box.bottomRight()}),
         {{"ellipse: on the outline", {0, 30}, true},
          {"ellipse: 4 outside", {-5, 30}, true},
          {"ellipse: 5 outside", {-6, 30}, false},
          {"ellipse: 4 inside", {5, 30}, true},
          {"ellipse: 5 inside", {6, 30}, false},
          {"ellipse: top, 4 outside", {50, 65}, true},
          {"ellipse: top, 5 outside", {50, 66}, false},
          {"ellipse: the box's corner", {2, 2}, false}}},
        {mark(Tool::pixelate, {box.topLeft(), box.bottomRight()}),
         {{"pixelate: inside", {50, 30}, true},
          {"pixelate: edge", {0, 30}, true},
          {"pixelate: 4 beyond", {-4, 30}, true},
          {"pixelate: 5 beyond", {-5, 30}, false}}},
        {mark(Tool::blur, {box.topLeft(), box.bottomRight()}),
         {{"blur: inside", {50, 30}, true}, {"blur: 4 beyond", {104, 30}, true}, {"blur: 5 beyond", {105, 30}, false}}},
        // A step of width 2 is a disc of 26 points across, with a pointer line to (100, 50).
        {mark(Tool::step, {{50, 50}, {100, 50}}),
         {{"step: its centre", {50, 50}, true},
          {"step: its edge", {50, 63}, true},
          {"step: 4 beyond the disc", {50, 67}, true},
          {"step: 5 beyond the disc", {50, 68}, false},
          {"step: 4 beyond its pointer", {90, 55}, true},
          {"step: 5 beyond its pointer", {90, 56}, false}}},
        {text(QStringLiteral("Hola"), {10, 10}),
         {{"text: inside its box", {14, 16}, true},
          {"text: its left edge", {10, 16}, true},
          {"text: 4 left", {6, 16}, true},
          {"text: 5 left", {5, 16}, false},
          {"text: 5 below", {14, 5}, false}}},
    };
    for (const KindCases& kind : kinds)
        for (const HitCase& c : kind.cases) EXPECT_EQ(hits(kind.mark, c.p), c.hit) << c.name;
}

TEST(MarkHitTestTest, TheTopmostMarkInPaintingOrderWins) {
    const std::vector<Annotation> marks{
        mark(Tool::line, {{0, 30}, {100, 30}}),
        mark(Tool::rectangle, {{0, 0}, {100, 60}}),
        mark(Tool::pixelate, {{0, 0}, {100, 60}}),  // painted first of all, whatever its place
        mark(Tool::line, {{0, 30}, {100, 30}}),
    };
    EXPECT_EQ(markAt(marks, {50, 30}), 3u) << "the later of two lines";
    EXPECT_EQ(markAt(marks, {0, 10}), 1u) << "the rectangle's outline over the pixelated area";
    EXPECT_EQ(markAt(marks, {50, 50}), 2u) << "only the pixelated area";
    EXPECT_EQ(markAt(marks, {300, 300}), std::nullopt);
    EXPECT_EQ(markAt({}, {0, 0}), std::nullopt);
}
