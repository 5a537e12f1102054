// The editor on a real X display: a selection dragged out with the pointer on one of two monitors,
// a rectangle drawn inside it with the R key's tool, and a screenshot of the display read back.
#include "Pattern.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRect left(0, 0, 1280, 720);
const QRect right(1280, 0, 1024, 768);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {left, right};
    return o;
}()));

// A colour as the screen shows it, to within the rounding of the scrim's blending.
bool near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

}  // namespace

TEST(EditorE2ETest, SelectionAndRectangleShowWhereTheyWereDrawn) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QImage pattern = Pattern::make(s.screenRect(), {left, right}, 1);
    ASSERT_TRUE(s.paintRoot(pattern));
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 2; })) << "no overlays";

    const QRect selection(QPoint(200, 150), QPoint(600, 450));
    ASSERT_TRUE(drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
    ASSERT_TRUE(s.key("r"));
    const QRect mark(QPoint(300, 250), QPoint(500, 380));
    ASSERT_TRUE(drag(s, mark.topLeft(), mark.bottomRight() + QPoint(1, 1)));

    const QRgb red = qRgb(255, 59, 48);
    QImage shot;
    const bool drawn = XSession::waitUntil([&] {
        shot = s.screenshot();
        // The far sides, so that a picture of the drag's halfway step does not count.
        return !shot.isNull() && near(shot.pixel(501, 315), red) && near(shot.pixel(400, 381), red);
    });
    ASSERT_TRUE(drawn) << "no rectangle on screen";

    // The rectangle's four sides, 3 points wide, centred on the corners dragged.
    for (const QPoint p : {QPoint(300, 315), QPoint(501, 315), QPoint(400, 250), QPoint(400, 381)})
        EXPECT_TRUE(near(shot.pixel(p), red)) << p.x() << "," << p.y();
    EXPECT_FALSE(near(shot.pixel(400, 315), red));

    // Undimmed inside the selection, dimmed around it and on the other monitor.
    const Pattern::Match inside = Pattern::compare(shot, pattern, QRect(220, 170, 70, 60));
    EXPECT_GT(inside.fraction, 0.9);
    EXPECT_NEAR(inside.darkening, 1.0, 0.03);
    for (const QRect& outside : {QRect(700, 300, 400, 300), QRect(1400, 200, 500, 400)}) {
        const Pattern::Match m = Pattern::compare(shot, pattern, outside);
        EXPECT_GT(m.fraction, 0.9);
        EXPECT_NEAR(m.darkening, 0.55, 0.05);
    }

    // White handle discs on the corners and edge middles of the selection.
    for (const QPoint p : {QPoint(200, 150), QPoint(400, 150), QPoint(601, 150), QPoint(601, 300), QPoint(601, 451),
                           QPoint(400, 451), QPoint(200, 451), QPoint(200, 300)})
        EXPECT_TRUE(near(shot.pixel(p - QPoint(1, 1)), qRgb(255, 255, 255), 24)) << p.x() << "," << p.y();

    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
}
