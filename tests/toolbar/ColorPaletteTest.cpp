#include "toolbar/ColorPalette.h"
#include "toolbar/PaletteGeometry.h"
#include "ui/Theme.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace PaletteGeometry;

namespace {

std::string describe(const Hit& hit) {
    if (std::holds_alternative<Eyedropper>(hit)) return "eyedropper";
    if (const auto* g = std::get_if<Grid>(&hit)) return "grid " + std::to_string(g->index);
    if (const auto* r = std::get_if<Recent>(&hit)) return "recent " + std::to_string(r->index);
    return "nothing";
}

}  // namespace

TEST(ColorPaletteTest, ClicksFindTheirTarget) {
    struct Case {
        QPointF at;
        int recents;
        std::string hit;
    };
    const Case cases[] = {
        {{17, 17}, 0, "grid 0"},     {{6, 6}, 0, "grid 0"},        // the grown square's corner
        {{28, 17}, 0, "grid 1"},                                   // where the grown squares of 0 and 1 meet
        {{113, 39}, 0, "grid 9"},    {{60, 65}, 3, "eyedropper"},  // the eyedropper row
        {{17, 91}, 3, "recent 0"},   {{61, 113}, 10, "recent 7"}, {{61, 113}, 7, "eyedropper"},  // an empty slot
        {{17, 91}, 0, "eyedropper"}, {{3, 81}, 0, "eyedropper"},  // below the line 3 pt above the recent rows
        {{3, 78}, 0, "nothing"},     {{118, 50}, 0, "nothing"},   {{60, 2}, 0, "nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(hitAt(c.at, c.recents)), c.hit) << c.at.x() << "," << c.at.y();
}

TEST(ColorPaletteTest, TheDashedEmptySlotsStartTheEyedropper) {
    ColorPalette palette(QList<QColor>{}, nullptr);
    int eyedropper = 0;
    std::vector<QColor> picked;
    palette.onEyedropper = [&] { ++eyedropper; };
    palette.onPick = [&](const QColor& c) { picked.push_back(c); };
    for (int j = 0; j < kRecentSlots; ++j)
        QTest::mouseClick(&palette, Qt::LeftButton, {}, recentDot(j).center().toPoint());
    EXPECT_EQ(eyedropper, kRecentSlots);
    EXPECT_TRUE(picked.empty());
    QTest::mouseClick(&palette, Qt::LeftButton, {}, gridDot(2).center().toPoint());
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(hex(picked[0]), QStringLiteral("#FFD60A"));

    // Drawn: the slots are dashed rings, empty in the middle.
    QImage image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    palette.render(&image);
    const QRgb background = image.pixel(60, 50);  // between the grid and the eyedropper row
    const QRectF slot = recentDot(0);
    EXPECT_EQ(image.pixel(slot.center().toPoint()), background);
    bool dashes = false, gaps = false;
    for (int x = int(slot.left()); x < int(slot.right()); ++x) {
        const QRgb top = image.pixel(x, int(slot.top()) + 1);
        (top == background ? gaps : dashes) = true;
    }
    EXPECT_TRUE(dashes && gaps) << "the ring is dashed";
}

TEST(ColorPaletteTest, RecentColoursArePickedAndTheSelectedColourIsRingedEverywhere) {
    const QColor red = Theme::drawColors()[0];
    ColorPalette palette(QList<QColor>{QColor(1, 2, 3), red}, nullptr);
    palette.selected = red;
    std::vector<QColor> picked;
    palette.onPick = [&](const QColor& c) { picked.push_back(c); };
    QTest::mouseClick(&palette, Qt::LeftButton, {}, recentDot(0).center().toPoint());
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], QColor(1, 2, 3));

    QImage image(int(kWidth), int(kHeight), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    palette.render(&image);
    const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
    // The ring is 2 pt wide on the circle grown by 3 pt: 2 to 4 pt outside the dot's edge.
    auto ringAt = [&](const QRectF& dot) {
        return QColor(image.pixel(QPoint(int(dot.center().x()), int(dot.top() - 3))));
    };
    EXPECT_EQ(ringAt(gridDot(0)), accent);
    EXPECT_EQ(ringAt(recentDot(1)), accent);
    EXPECT_NE(ringAt(gridDot(1)), accent);
    EXPECT_NE(ringAt(recentDot(0)), accent);
}

namespace {

// The editor under the palette: counts the presses that reach it.
struct PressCounter : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

}  // namespace

// A click whose callback is unset does nothing: it does not fall through to the other callback,
// and it does not reach the editor under the palette either.
TEST(ColorPaletteTest, AClickWhoseCallbackIsUnsetDoesNothing) {
    PressCounter editor;
    editor.resize(400, 400);
    ColorPalette onlyEyedropper(QList<QColor>{QColor(1, 2, 3)}, &editor);
    int eyedropper = 0;
    onlyEyedropper.onEyedropper = [&] { ++eyedropper; };
    QTest::mouseClick(&onlyEyedropper, Qt::LeftButton, {}, gridDot(0).center().toPoint());
    QTest::mouseClick(&onlyEyedropper, Qt::LeftButton, {}, recentDot(0).center().toPoint());
    EXPECT_EQ(eyedropper, 0) << "a colour click without onPick started the eyedropper";

    ColorPalette onlyPick(QList<QColor>{}, &editor);
    std::vector<QColor> picked;
    onlyPick.onPick = [&](const QColor& c) { picked.push_back(c); };
    QTest::mouseClick(&onlyPick, Qt::LeftButton, {}, eyedropperRow().center().toPoint());
    QTest::mouseClick(&onlyPick, Qt::LeftButton, {}, recentDot(0).center().toPoint());  // an empty slot
    EXPECT_TRUE(picked.empty()) << "an eyedropper click without onEyedropper picked a colour";

    ColorPalette neither(QList<QColor>{}, &editor);
    for (const QPointF at : {gridDot(0).center(), eyedropperRow().center(), recentDot(3).center()})
        QTest::mouseClick(&neither, Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(editor.presses, 0) << "a click on the palette reached the editor";
}
