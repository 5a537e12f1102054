// Editing on a real X display with the pointer and the keys only: redo, a picked-up mark moved and
// deleted, numbered steps, a blur over text and the selection nudged with the arrow keys, each read
// back from the clipboard after Return.
#include "Pattern.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const QRect monitor(0, 0, 1024, 768);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    return o;
}()));

// The selection every test drags out, in screen pixels.
const QRect selection(QPoint(100, 100), QPoint(599, 449));

QString n(int v) { return QString::number(v); }

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", n(from.x()), n(from.y()), "mousedown", "1", "mousemove", n((from.x() + to.x()) / 2),
                      n((from.y() + to.y()) / 2), "mousemove", n(to.x()), n(to.y()), "mouseup", "1"});
}

bool click(XSession& s, QPoint at) { return s.xdotool({"mousemove", n(at.x()), n(at.y()), "click", "1"}); }

// A capture of the picture with the selection dragged out.
void open(XSession& s, const QImage& picture) {
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_TRUE(s.paintRoot(picture));
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); })) << "no overlay";
    ASSERT_TRUE(drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
}

// Return, then the clipboard's picture once the editor has closed.
QImage copied(XSession& s) {
    if (!s.key("Return")) return {};
    if (!XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) return {};
    QByteArray png;
    if (s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png) != 0) return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

QImage grey() {
    QImage image(monitor.size(), QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    return image;
}

bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 110 && qBlue(c) < 110; }

// The box around the red pixels of the picture, empty when there are none.
QRect redBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// Selection-relative positions as screen points.
QPoint at(int x, int y) { return selection.topLeft() + QPoint(x, y); }

}  // namespace

TEST(EditingE2ETest, RedoBringsBackOnlyTheFirstOfTwoUndoneMarks) {
    XSession& s = session();
    // Only the first mark, drawn alone: the picture the redo must give.
    open(s, grey());
    ASSERT_TRUE(s.key("r"));
    ASSERT_TRUE(drag(s, at(40, 40), at(160, 120)));
    const QImage alone = copied(s);
    ASSERT_FALSE(alone.isNull());

    open(s, grey());
    ASSERT_TRUE(s.key("r"));
    ASSERT_TRUE(drag(s, at(40, 40), at(160, 120)));
    ASSERT_TRUE(s.key("e"));
    ASSERT_TRUE(drag(s, at(250, 150), at(400, 300)));
    ASSERT_TRUE(s.key("ctrl+z"));
    ASSERT_TRUE(s.key("ctrl+z"));
    ASSERT_TRUE(s.key("ctrl+shift+z"));
    const QImage redone = copied(s);
    ASSERT_EQ(redone.size(), alone.size());
    EXPECT_TRUE(redone == alone) << "the clipboard holds exactly the first mark";
}

TEST(EditingE2ETest, APickedUpMarkMovesFiftyPointsTakesAColourAndDeleteTakesItAway) {
    XSession& s = session();
    // Grey, with a blue square outside the selection for the eyedropper.
    QImage picture = grey();
    const QRect blueSquare(800, 600, 100, 100);
    QPainter(&picture).fillRect(blueSquare, QColor(20, 60, 230));
    open(s, picture);
    ASSERT_TRUE(s.key("r"));
    ASSERT_TRUE(drag(s, at(40, 40), at(160, 120)));
    ASSERT_TRUE(s.key("r"));  // no tool: a press on the mark picks it up
    ASSERT_TRUE(drag(s, at(40, 80), at(90, 80)));
    // The eyedropper's colour goes to the picked-up mark.
    ASSERT_TRUE(s.key("i"));
    ASSERT_TRUE(click(s, blueSquare.center()));
    const QImage moved = copied(s);
    ASSERT_EQ(moved.size(), selection.size());
    EXPECT_TRUE(redBox(moved).isNull()) << "no red is left";
    QRect box;
    for (int y = 0; y < moved.height(); ++y)
        for (int x = 0; x < moved.width(); ++x)
            if (moved.pixel(x, y) == qRgb(20, 60, 230)) box |= QRect(x, y, 1, 1);
    // The rectangle's 3-pixel outline around (40, 40)-(160, 120), 50 points to the right.
    EXPECT_LE(std::abs(box.left() - 89), 2) << box.left();
    EXPECT_LE(std::abs(box.right() - 211), 2) << box.right();
    EXPECT_LE(std::abs(box.top() - 39), 2) << box.top();

    open(s, grey());
    ASSERT_TRUE(s.key("r"));
    ASSERT_TRUE(drag(s, at(40, 40), at(160, 120)));
    ASSERT_TRUE(s.key("r"));
    ASSERT_TRUE(click(s, at(160, 80)));
    ASSERT_TRUE(s.key("Delete"));
    const QImage deleted = copied(s);
    ASSERT_EQ(deleted.size(), selection.size());
    EXPECT_TRUE(redBox(deleted).isNull()) << "the mark is gone";
}

TEST(EditingE2ETest, ThreeStepsAreNumberedInOrder) {
    XSession& s = session();
    const QPoint spots[] = {at(80, 100), at(200, 100), at(320, 100)};
    // A step alone: number 1.
    open(s, grey());
    ASSERT_TRUE(s.key("n"));
    ASSERT_TRUE(click(s, spots[0]));
    const QImage alone = copied(s);

    open(s, grey());
    ASSERT_TRUE(s.key("n"));
    for (const QPoint p : spots) ASSERT_TRUE(click(s, p));
    const QImage three = copied(s);
    ASSERT_EQ(three.size(), selection.size());
    const auto circle = [](const QImage& image, QPoint p) {
        return image.copy(QRect(p - selection.topLeft() - QPoint(15, 15), QSize(30, 30)));
    };
    EXPECT_TRUE(circle(three, spots[0]) == circle(alone, spots[0])) << "the first step is 1";
    // The circles hold different numbers, and each is a red disc with a white digit.
    EXPECT_FALSE(circle(three, spots[1]) == circle(three, spots[0]));
    EXPECT_FALSE(circle(three, spots[2]) == circle(three, spots[1]));
    EXPECT_FALSE(circle(three, spots[2]) == circle(three, spots[0]));
    for (const QPoint p : spots) {
        const QImage c = circle(three, p);
        int red = 0, white = 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x) {
                red += isRed(c.pixel(x, y));
                white += qRed(c.pixel(x, y)) > 240 && qGreen(c.pixel(x, y)) > 240 && qBlue(c.pixel(x, y)) > 240;
            }
        EXPECT_GT(red, 300);
        EXPECT_GT(white, 10);
    }
    // A step placed after undoing the third takes the number 3 again.
    open(s, grey());
    ASSERT_TRUE(s.key("n"));
    for (const QPoint p : spots) ASSERT_TRUE(click(s, p));
    ASSERT_TRUE(s.key("ctrl+z"));
    ASSERT_TRUE(click(s, spots[2]));
    EXPECT_TRUE(copied(s) == three);
}

TEST(EditingE2ETest, ABlurOverTextLeavesNoReadableEdge) {
    XSession& s = session();
    QImage text(monitor.size(), QImage::Format_RGB32);
    text.fill(Qt::white);
    {
        QPainter p(&text);
        QFont font;
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int y = 14; y < text.height(); y += 16)
            p.drawText(0, y, QStringLiteral("Contraseña: hunter2 · IBAN ES91 2100 0418 4502 0005 1332 · WWW MMM"));
    }
    open(s, text);
    ASSERT_TRUE(s.key("b"));
    ASSERT_TRUE(drag(s, at(50, 50), at(450, 300)));
    const QImage out = copied(s);
    ASSERT_EQ(out.size(), selection.size());
    int sharpest = 0, sharpestOutside = 0;
    for (int y = 0; y + 1 < out.height(); ++y)
        for (int x = 0; x + 1 < out.width(); ++x) {
            const int d = std::max(std::abs(qGray(out.pixel(x, y)) - qGray(out.pixel(x + 1, y))),
                                   std::abs(qGray(out.pixel(x, y)) - qGray(out.pixel(x, y + 1))));
            if (x >= 50 && x < 449 && y >= 50 && y < 299)
                sharpest = std::max(sharpest, d);
            else if (y < 40)
                sharpestOutside = std::max(sharpestOutside, d);
        }
    EXPECT_LT(sharpest, 24);
    EXPECT_GT(sharpestOutside, 150) << "the text around the blur is as sharp as it was";
}

TEST(EditingE2ETest, TenRightArrowsMoveTheCopiedRegionTenPointsRight) {
    XSession& s = session();
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 2);
    open(s, pattern);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.key("Right"));
    const QImage out = copied(s);
    const QImage expected = pattern.copy(selection.translated(10, 0)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected) << "pixel for pixel";
}
