#include "pin/PinZoom.h"
#include "pin/PinKeys.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PinZoomTest, TheWheelDoublesEveryFourNotchesWithinTenToFourHundredPercent) {
    struct Case {
        double from;
        int notches;
        double to;
    };
    const Case cases[] = {
        {1, 4, 2},
        {1, 8, 4},
        {1, 9, 4},  // kept at 400 %
        {4, 1, 4},
        {1, -4, 0.5},
        {1, 1, std::exp2(0.25)},
        {1, -13, std::exp2(-13 / 4.0)},  // 10.5 %, the last step above 10 %
        {1, -14, 0.1},
        {0.1, -1, 0.1},
        {0.1, 1, std::exp2(-13 / 4.0)},  // from the clamped 10 %, one notch reaches the next step
        {1.5, 0, 1.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PinZoom::zoomAfter(c.from, c.notches), c.to, 1e-12) << c.from << " " << c.notches;
    // Steps up and down again land on 100 % exactly.
    double zoom = 1;
    for (int i = 0; i < 7; ++i) zoom = PinZoom::zoomAfter(zoom, 1);
    for (int i = 0; i < 7; ++i) zoom = PinZoom::zoomAfter(zoom, -1);
    EXPECT_DOUBLE_EQ(zoom, 1);
}

TEST(PinZoomTest, OpacityStepsByTenthsWithinTwentyToOneHundredPercent) {
    EXPECT_DOUBLE_EQ(PinZoom::opacityAfter(1, -1), 0.9);
    EXPECT_DOUBLE_EQ(PinZoom::opacityAfter(1, -20), 0.2);
    EXPECT_DOUBLE_EQ(PinZoom::opacityAfter(0.2, -1), 0.2);
    EXPECT_DOUBLE_EQ(PinZoom::opacityAfter(0.2, 3), 0.5);
    EXPECT_DOUBLE_EQ(PinZoom::opacityAfter(1, 1), 1);
    // A window system that stores the opacity in 32 bits hands back a hair off the tenth.
    EXPECT_DOUBLE_EQ(PinZoom::opacityAfter(0.6999999, 1), 0.8);
}

TEST(PinZoomTest, ThePointUnderThePointerStaysWhereItIs) {
    const QPointF origin(100, 200);
    const QPointF pointer(160, 230);  // 60, 30 into the picture
    const QPointF zoomed = PinZoom::zoomedOrigin(origin, pointer, 1, 2);
    EXPECT_EQ(zoomed, QPointF(40, 170));
    EXPECT_EQ(PinZoom::zoomedOrigin(zoomed, pointer, 2, 1), origin);
    EXPECT_EQ(PinZoom::windowSize({300, 200}, 2), QSize(600, 400));
    EXPECT_EQ(PinZoom::windowSize({3, 2}, 0.1), QSize(1, 1));
}

TEST(PinKeysTest, EscapeClosesAndCtrlCopiesAndSaves) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<PinCommand> command;
    };
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, PinCommand::close},
        {Qt::Key_Escape, Qt::KeypadModifier, PinCommand::close},
        {Qt::Key_C, Qt::ControlModifier, PinCommand::copy},
        {Qt::Key_S, Qt::ControlModifier, PinCommand::save},
        {Qt::Key_C, Qt::NoModifier, std::nullopt},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Escape, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_T, Qt::ControlModifier, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pinCommand(c.key, c.modifiers), c.command) << c.key;
}
