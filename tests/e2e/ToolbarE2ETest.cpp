// The toolbar with the pointer only, on a real X display, at scale 1 and 2 (GLIMMERLY_E2E_SCALE):
// a selection, the rectangle button, a red stroke; the colour button, yellow, a second stroke; the
// palette's eyedropper, a click on the pattern, a third stroke in that pixel's colour; the copy
// button. The clipboard's PNG (read with xclip) shows each stroke in its colour. A picture of the
// toolbar is compared with the one kept under reference/, so that a change of its look is seen.
//
// Where to click is worked out by the same layout code in this process (an editor of the display's
// size in points, never shown): the agent's buttons have widths that follow the fonts.
#include "Pattern.h"
#include "XSession.h"
#include "XSessionEnvironment.h"
#include "editor/OverlayView.h"
#include "toolbar/Bar.h"
#include "toolbar/BarButton.h"
#include "toolbar/ColorPalette.h"
#include "toolbar/PaletteGeometry.h"
#include "ui/Theme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kScale = GLIMMERLY_E2E_SCALE;
const QRect monitor(0, 0, 1280, 720);
const QRect selection(QPoint(200, 150), QPoint(599, 449));  // 400 × 300 pixels

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.scale = kScale;
    return o;
}()));

bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

bool click(XSession& s, QPointF at) {
    return s.xdotool({"mousemove", QString::number(qRound(at.x())), QString::number(qRound(at.y())), "click", "1"});
}

// Root-window pixels of a widget rectangle in points.
QRectF pixels(const QRectF& points) { return QRectF(points.topLeft() * kScale, points.size() * kScale); }

// Where the agent's editor puts its toolbar and palette for the selection, in root-window pixels.
struct Layout {
    QRectF bar;
    QRectF rectangle;
    QRectF colour;
    QRectF copy;
    QRectF palette;
};

Layout layoutFor(const QRect& dragged) {
    // The palette reads the recent colours: from a folder of this process's own, empty as the
    // agent's is.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("GLIMMERLY_IDIOMA", "en");
    ScreenShot shot;
    shot.scale = 1;
    shot.pointSize = QSizeF(monitor.size()) / kScale;
    shot.image = QImage(shot.pointSize.toSize(), QImage::Format_RGB32);
    shot.image.fill(Qt::gray);
    shot.geometry = QRect(QPoint(0, 0), shot.pointSize.toSize());
    OverlayView view(shot, {});
    const double height = shot.pointSize.height();
    const QRectF points(QPointF(dragged.left(), dragged.top()) / kScale,
                        QSizeF(dragged.width(), dragged.height()) / kScale);
    view.setSelection(QRectF(points.x(), height - points.y() - points.height(), points.width(), points.height()));
    Layout layout;
    const QPoint origin = view.toolbar()->pos();
    layout.bar = pixels(QRectF(view.toolbar()->geometry()));
    layout.rectangle = pixels(QRectF(view.toolButton(Tool::rectangle)->geometry().translated(origin)));
    layout.colour = pixels(QRectF(view.colourButton()->geometry().translated(origin)));
    layout.copy = pixels(QRectF(view.copyImageButton()->geometry().translated(origin)));
    view.showPalette();
    layout.palette = pixels(QRectF(view.openPalette()->geometry()));
    return layout;
}

QPointF inPalette(const Layout& layout, QPointF points) { return layout.palette.topLeft() + points * kScale; }

QString referencePath() { return QStringLiteral(GLIMMERLY_E2E_REFERENCES "/toolbar-scale%1.png").arg(int(kScale)); }

// The share of pixels that differ by more than the tolerance in any channel.
double differingShare(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += !near(a.pixel(x, y), b.pixel(x, y), tolerance);
    return double(differing) / double(a.width() * a.height());
}

}  // namespace

TEST(ToolbarE2ETest, ThreeStrokesInTheColoursChosenWithTheToolbarReachTheClipboard) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const Layout layout = layoutFor(selection);
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 4);
    ASSERT_TRUE(s.paintRoot(pattern));
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); })) << "no overlay";
    ASSERT_TRUE(drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));

    // The toolbar at rest, under the selection. Its background lets 5 % of the turning halo show
    // through, hence the tolerance.
    const QRect bar = layout.bar.toRect();
    const QPoint rim = bar.topLeft() + QPoint(bar.width() / 2, int(3 * kScale));
    ASSERT_TRUE(XSession::waitUntil([&] { return near(s.pixel(rim), qRgb(0x2B, 0x2E, 0x3B), 24); })) << "no toolbar";
    QTest::qWait(400);  // the buttons' transitions
    const QImage look = s.screenshot().copy(bar);
    if (qEnvironmentVariableIsSet("GLIMMERLY_UPDATE_REFERENCES")) {
        ASSERT_TRUE(look.save(referencePath()));
    } else {
        const QImage reference(referencePath());
        ASSERT_FALSE(reference.isNull()) << "no reference picture " << referencePath().toStdString();
        const double share = differingShare(look.convertToFormat(QImage::Format_RGB32),
                                            reference.convertToFormat(QImage::Format_RGB32), 16);
        if (share > 0.005) look.save(QDir(s.homeDir()).filePath("toolbar.png"));
        EXPECT_LE(share, 0.005) << "the toolbar looks different from " << referencePath().toStdString()
                                << "; this run's picture: " << QDir(s.homeDir()).filePath("toolbar.png").toStdString();
    }

    const QRect first(QPoint(230, 180), QPoint(330, 260));
    const QRect second(QPoint(370, 180), QPoint(470, 260));
    const QRect third(QPoint(230, 300), QPoint(330, 420));
    const QPoint picked(520, 400);

    ASSERT_TRUE(click(s, layout.rectangle.center()));
    ASSERT_TRUE(drag(s, first.topLeft(), first.bottomRight()));

    ASSERT_TRUE(click(s, layout.colour.center()));
    const QPointF yellow = inPalette(layout, PaletteGeometry::gridDot(2).center());
    ASSERT_TRUE(XSession::waitUntil([&] { return near(s.pixel(yellow.toPoint()), qRgb(255, 214, 10), 8); }))
        << "no palette";
    ASSERT_TRUE(click(s, yellow));
    ASSERT_TRUE(drag(s, second.topLeft(), second.bottomRight()));

    ASSERT_TRUE(click(s, layout.colour.center()));
    ASSERT_TRUE(XSession::waitUntil([&] { return near(s.pixel(yellow.toPoint()), qRgb(255, 214, 10), 8); }))
        << "no palette the second time";
    ASSERT_TRUE(click(s, inPalette(layout, PaletteGeometry::eyedropperRow().center())));
    QTest::qWait(200);
    ASSERT_TRUE(click(s, picked));
    ASSERT_TRUE(drag(s, third.topLeft(), third.bottomRight()));

    ASSERT_TRUE(click(s, layout.copy.center()));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the copy did not end the capture";

    QByteArray png;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), selection.size());
    // The middle of each rectangle's left side, 3 points wide.
    auto side = [&](const QRect& r) {
        return image.pixel(r.left() - selection.left(), r.center().y() - selection.top());
    };
    const QRgb pickedColour = pattern.pixel(picked);
    ASSERT_FALSE(near(pickedColour, qRgb(255, 59, 48), 24) || near(pickedColour, qRgb(255, 214, 10), 24));
    EXPECT_TRUE(near(side(first), qRgb(255, 59, 48), 2)) << std::hex << side(first);
    EXPECT_TRUE(near(side(second), qRgb(255, 214, 10), 2)) << std::hex << side(second);
    EXPECT_TRUE(near(side(third), pickedColour, 2)) << std::hex << side(third) << " vs " << pickedColour;
    // Inside the rectangles and at the picked pixel, the capture is untouched.
    EXPECT_EQ(image.pixel(first.center() - selection.topLeft()) & 0xffffff, pattern.pixel(first.center()) & 0xffffff);
    EXPECT_EQ(image.pixel(picked - selection.topLeft()) & 0xffffff, pickedColour & 0xffffff);
    EXPECT_EQ(s.countLog(QString("copiado 400x300 png=%1 -> OK").arg(png.size())), 1);
}

// Escape with the palette open closes the palette, as any popup's Escape does, and keeps the marks:
// the copy after it still holds the rectangle drawn before.
TEST(ToolbarE2ETest, EscapeClosesTheOpenPaletteAndKeepsTheMarks) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const Layout layout = layoutFor(selection);
    QImage grey(s.screenRect().size(), QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    ASSERT_TRUE(s.paintRoot(grey));
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); })) << "no overlay";
    ASSERT_TRUE(drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
    const QRect mark(QPoint(230, 180), QPoint(330, 260));
    ASSERT_TRUE(click(s, layout.rectangle.center()));
    ASSERT_TRUE(drag(s, mark.topLeft(), mark.bottomRight()));

    ASSERT_TRUE(click(s, layout.colour.center()));
    const QPoint yellow = inPalette(layout, PaletteGeometry::gridDot(2).center()).toPoint();
    ASSERT_TRUE(XSession::waitUntil([&] { return near(s.pixel(yellow), qRgb(255, 214, 10), 8); })) << "no palette";
    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return !near(s.pixel(yellow), qRgb(255, 214, 10), 8); }))
        << "the palette stayed open";
    QTest::qWait(300);
    ASSERT_FALSE(s.agentWindows().isEmpty()) << "Escape with the palette open ended the capture";

    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the copy did not end the capture";
    QByteArray png;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), selection.size());
    EXPECT_TRUE(
        near(image.pixel(mark.left() - selection.left(), mark.center().y() - selection.top()), qRgb(255, 59, 48), 2));
}

// With the eyedropper on, the toolbar is no hole in it: over the bar the pointer stays hidden and
// the loupe is drawn above the bar, magnifying the capture under the pointer. A click on a button
// ends the eyedropper and does what the button does: the rectangle tool draws in the colour it had.
TEST(ToolbarE2ETest, TheLoupeFollowsThePointerOverTheToolbarAndItsButtonsStillAct) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const Layout layout = layoutFor(selection);
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 5);
    ASSERT_TRUE(s.paintRoot(pattern));
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); })) << "no overlay";
    ASSERT_TRUE(drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
    const QRect bar = layout.bar.toRect();
    const QPoint rim = bar.topLeft() + QPoint(bar.width() / 2, int(3 * kScale));
    ASSERT_TRUE(XSession::waitUntil([&] { return near(s.pixel(rim), qRgb(0x2B, 0x2E, 0x3B), 24); })) << "no toolbar";

    ASSERT_TRUE(s.movePointer(selection.center()));
    ASSERT_TRUE(s.key("i"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.pointerHidden(); })) << "the eyedropper shows the pointer";

    // Over a button and over the bar between two buttons: each loupe cell is one capture pixel.
    // Points a few pixels from any edge of the pattern's blocks, so that the pixel under the loupe's
    // centre is the same whichever way the pointer's position rounds.
    const auto awayFromEdges = [&](QPoint p) {
        for (int dx = 0; dx <= 8; ++dx)
            for (const int sign : {1, -1}) {
                const QPoint q = p + QPoint(sign * dx, 0);
                bool even = true;
                for (int y = -3; y <= 6 && even; ++y)
                    for (int x = -3; x <= 3 && even; ++x) even = pattern.pixel(q + QPoint(x, y)) == pattern.pixel(q);
                if (even) return q;
            }
        return p;
    };
    const QPoint overButton = awayFromEdges(layout.rectangle.center().toPoint());
    const QPoint overBar = awayFromEdges(QPoint(int(layout.rectangle.right()) + 1, overButton.y()));
    for (const QPoint at : {overButton, overBar}) {
        ASSERT_TRUE(s.movePointer(at));
        const QPoint cell = at + QPoint(0, int(40 * kScale));  // the third cell under the centre
        const QRgb expected = pattern.pixel(at + QPoint(0, 3));
        EXPECT_TRUE(XSession::waitUntil([&] { return near(s.pixel(cell), expected, 2); }))
            << "no loupe at " << at.x() << "," << at.y() << ": " << std::hex << s.pixel(cell) << " vs " << expected;
        EXPECT_TRUE(s.pointerHidden()) << "the pointer shows at " << at.x() << "," << at.y();
    }

    ASSERT_TRUE(click(s, layout.rectangle.center()));
    EXPECT_TRUE(XSession::waitUntil([&] { return !s.pointerHidden(); })) << "the click kept the eyedropper on";
    const QRect mark(QPoint(230, 180), QPoint(330, 260));
    ASSERT_TRUE(drag(s, mark.topLeft(), mark.bottomRight()));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the copy did not end the capture";
    QByteArray png;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), selection.size());
    EXPECT_TRUE(
        near(image.pixel(mark.left() - selection.left(), mark.center().y() - selection.top()), qRgb(255, 59, 48), 2));
}
