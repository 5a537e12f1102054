// The editor on a real X display: a selection dragged out with the pointer on one of two monitors,
// a rectangle drawn inside it with the R key's tool, and a screenshot of the display read back.
#include "Pattern.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <csignal>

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

// The moves of a rough rectangle drawn clockwise around `nominal` from its top-left corner, a point
// every 10 pixels, each up to 4 pixels off the side, and back near the start; with `pauses`, 10 ms
// after each, as a hand makes, so that no motion event is merged with the next.
QStringList roughRectangleMoves(const QRect& nominal, bool pauses) {
    const QPoint corners[] = {nominal.topLeft(), nominal.topRight(), nominal.bottomRight(), nominal.bottomLeft(),
                              nominal.topLeft()};
    QStringList script;
    int n = 0;
    for (int side = 0; side < 4; ++side) {
        const QPoint a = corners[side], b = corners[side + 1];
        const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) / 10;
        for (int i = 1; i <= steps; ++i, ++n) {
            const int off = (n * 7) % 9 - 4;  // -4 to 4
            const QPoint along = a + (b - a) * i / steps;
            const QPoint p = a.y() == b.y() ? along + QPoint(0, off) : along + QPoint(off, 0);
            script << "mousemove" << QString::number(p.x()) << QString::number(p.y());
            if (pauses)
                script << "sleep"
                       << "0.01";
        }
    }
    script << "mousemove" << QString::number(nominal.left() + 3) << QString::number(nominal.top() + 2);
    return script;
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

// A rough rectangle drawn with the pencil and held still becomes a true one: in the copied image its
// four sides are straight red lines where the rough stroke went, and nothing red strays from them.
TEST(EditorE2ETest, APencilStrokeHeldStillBecomesARectangle) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    QImage grey(s.screenRect().size(), QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(s.paintRoot(grey));
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 2; })) << "no overlays";
    const QRect selection(QPoint(100, 100), QPoint(699, 599));
    ASSERT_TRUE(drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
    ASSERT_TRUE(s.key("p"));

    // Around (200, 200)-(500, 440) clockwise; then the button stays down with the pointer still for
    // 0.9 s.
    const QRect nominal(QPoint(200, 200), QPoint(500, 440));
    QStringList script{"mousemove", "200", "200", "mousedown", "1"};
    script << roughRectangleMoves(nominal, true) << "sleep"
           << "0.9"
           << "mouseup"
           << "1";
    ASSERT_TRUE(s.xdotool(script));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.countLog("figura: rectangulo") == 1; }))
        << s.logLines().join("\n").toStdString();

    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
    QByteArray png;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), selection.size());

    // The red pixels (the pencil's 3-pixel line) and the box around them.
    const auto isRed = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110; };
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    ASSERT_FALSE(box.isNull()) << "nothing red";
    // Where the rough stroke was: within 6 pixels of the nominal rectangle (image coordinates).
    const QRect expected = nominal.translated(-selection.topLeft());
    EXPECT_LE(std::abs(box.left() - expected.left()), 6);
    EXPECT_LE(std::abs(box.right() - expected.right()), 6);
    EXPECT_LE(std::abs(box.top() - expected.top()), 6);
    EXPECT_LE(std::abs(box.bottom() - expected.bottom()), 6);
    // A rectangle drawn by the test on the box's sides: every red pixel lies on it, and it is red
    // all along its sides (straight sides, no gaps, no wobble).
    const QRect line = box.adjusted(1, 1, -1, -1);  // the middle of the 3-pixel line
    const auto offOutline = [&](int x, int y) {
        const int dx = std::min(std::abs(x - line.left()), std::abs(x - line.right()));
        const int dy = std::min(std::abs(y - line.top()), std::abs(y - line.bottom()));
        return (dx > 2 || y < line.top() - 2 || y > line.bottom() + 2)
               && (dy > 2 || x < line.left() - 2 || x > line.right() + 2);
    };
    int strays = 0, gaps = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixel(x, y)) && offOutline(x, y)) ++strays;
    for (int x = line.left(); x <= line.right(); ++x)
        for (int y : {line.top(), line.bottom()}) gaps += isRed(image.pixel(x, y)) ? 0 : 1;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x : {line.left(), line.right()}) gaps += isRed(image.pixel(x, y)) ? 0 : 1;
    EXPECT_EQ(strays, 0);
    EXPECT_LE(gaps, 4);
}

// Motion that queues up while the agent is busy reaches the stroke point by point: with the agent
// stopped (as a busy one is, for a moment) while most of a rough rectangle is drawn, the stroke
// still has its corners when it runs again, and held still it snaps as a rectangle. Were the
// queued motions merged, the stroke would be a single segment across to its last point.
TEST(EditorE2ETest, AStrokeDrawnWhileTheAgentIsBusyKeepsItsCorners) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    QImage grey(s.screenRect().size(), QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(s.paintRoot(grey));
    const int rectangles = s.countLog("figura: rectangulo");
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 2; })) << "no overlays";
    ASSERT_TRUE(drag(s, QPoint(100, 100), QPoint(700, 600)));
    ASSERT_TRUE(s.key("p"));

    ASSERT_TRUE(s.xdotool({"mousemove", "200", "200", "mousedown", "1", "mousemove", "210", "201"}));
    // At once, and for well under the hold's 0.55 s (the moves take a fraction of that), so that
    // only the merging of motions could spoil the stroke.
    ASSERT_EQ(::kill(pid_t(s.agentPid()), SIGSTOP), 0);
    const bool drawn = s.xdotool(roughRectangleMoves(QRect(QPoint(200, 200), QPoint(500, 440)), false));
    ASSERT_EQ(::kill(pid_t(s.agentPid()), SIGCONT), 0);
    ASSERT_TRUE(drawn);
    ASSERT_TRUE(s.xdotool({"sleep", "0.9", "mouseup", "1"}));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.countLog("figura: rectangulo") == rectangles + 1; }))
        << s.logLines().join("\n").toStdString();
    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
}
