#include "toolbar/Bar.h"
#include "toolbar/BarButton.h"
#include "toolbar/BarEffect.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A parent that counts the presses that reach it, as the editor under the bar would see them.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

BarButton* button(const char* symbol = "rectangle") {
    return new BarButton(QString::fromLatin1(symbol), QStringLiteral("Tip"), QStringLiteral("Name"));
}

// Stripes under the bar, so that its translucent parts show what lies under them.
class Striped : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        for (int x = 0; x < width(); x += 3) p.fillRect(QRectF(x, 0, 1.5, height()), QColor(200, 40, 90));
    }
};

// A bar of a tool, the colour button and the primary button over stripes.
struct StripedBar {
    explicit StripedBar(bool picture) {
        under.resize(260, 70);
        bar = new Bar(&under);
        tool = button();
        colour = button("circle.fill");
        colour->swatch = QColor(30, 120, 255);
        colour->widthLabel = QStringLiteral("4");
        copy = button("doc.on.doc");
        copy->isPrimary = true;
        copy->label = QStringLiteral("Copy");
        copy->keyHint = QStringLiteral("Ctrl+C");
        for (BarButton* b : {tool, colour, copy}) bar->addButton(b);
        bar->move(8, 12);
        if (!picture) static_cast<BarEffect*>(bar->graphicsEffect())->followLook(bar, {});
    }
    // What the window shows: through its backing store, as on screen (QWidget::render takes
    // another path through the effect).
    QImage render() {
        if (!under.isVisible()) {
            under.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&under));
        }
        under.repaint();
        return under.screen()->grabWindow(under.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    Striped under;
    Bar* bar;
    BarButton* tool;
    BarButton* colour;
    BarButton* copy;
};

int worstDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

}  // namespace

// The bar is copied from a picture of it between repaints; every change of a button's look must
// show at once, and in the next picture. Each change goes to a bar drawn from its picture and to
// one that paints itself.
TEST(BarTest, ThePictureOfTheBarFollowsEveryChangeOfItsButtons) {
    StripedBar cached(true), straight(false);
    const std::pair<const char*, std::function<void(StripedBar&)>> changes[] = {
        {"as made", [](StripedBar&) {}},
        {"disabled", [](StripedBar& b) { b.tool->setEnabled(false); }},
        {"active with a dot",
         [](StripedBar& b) {
             b.tool->setEnabled(true);
             b.tool->isActive = true;
             b.tool->dotColor = QColor(0, 200, 0);
         }},
        {"turned", [](StripedBar& b) { b.tool->symbolTurn = 45; }},
        {"swatch", [](StripedBar& b) { b.colour->swatch = QColor(250, 200, 0); }},
        {"width label", [](StripedBar& b) { b.colour->widthLabel = QStringLiteral("12"); }},
        {"hovered", [](StripedBar& b) { b.copy->hovering = true; }},
        {"no key hint",
         [](StripedBar& b) {
             b.copy->keyHint.reset();
             b.bar->layoutButtons();
         }},
        {"a button hidden",
         [](StripedBar& b) {
             b.colour->hide();
             b.bar->layoutButtons();
         }},
    };
    QImage previous;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change(cached);
        change(straight);
        const QImage expected = straight.render();
        const QImage first = cached.render();
        EXPECT_EQ(first, expected) << "a picture of an earlier look was shown";
        EXPECT_NE(first, previous);
        previous = first;
        QTest::qWait(BarEffect::kSettleMs + 100);
        const QImage fromPicture = cached.render();
        // Blending the bar's layers into its picture first, then the picture over what lies under
        // it, rounds differently from blending each layer there: by two levels at most, and by one
        // somewhere over the stripes, which shows the picture was drawn.
        EXPECT_LE(worstDifference(fromPicture, expected), 2);
        EXPECT_NE(fromPicture, expected);
    }
}

TEST(BarTest, ButtonsAndSeparatorsAreLaidOutInTheOrderAdded) {
    Bar bar;
    auto* first = button();
    auto* second = button("circle");
    bar.addButton(first);
    bar.addSeparator();
    bar.addButton(second);
    EXPECT_EQ(bar.size(), QSize(89, 42));
    EXPECT_EQ(first->geometry(), QRect(5, 5, 32, 32));
    EXPECT_EQ(second->geometry(), QRect(52, 5, 32, 32));
    EXPECT_EQ(bar.buttons(), (std::vector<BarButton*>{first, second}));
}

TEST(BarTest, PressesOnTheBackgroundStayOnTheBar) {
    PressCounter editor;
    editor.resize(400, 200);
    auto* bar = new Bar(&editor);
    bar->addButton(button());
    bar->addSeparator();
    bar->addButton(button());
    bar->move(100, 100);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(45, 20));  // on the separator's slot
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, 2));    // on the rim
    EXPECT_EQ(editor.presses, 0);
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(editor.presses, 1);
}

TEST(BarTest, EveryButtonCarriesItsTooltipAndAccessibleName) {
    BarButton b(QStringLiteral("printer"), QStringLiteral("Print  Ctrl+P"), QStringLiteral("Print"));
    EXPECT_EQ(b.toolTip(), QStringLiteral("Print  Ctrl+P"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&b);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Print"));
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
}

// The tooltip that Qt shows for a button is dark like the bar, whatever the desktop's tooltips are.
TEST(BarTest, AButtonsTooltipIsDarkLikeTheBar) {
    QWidget editor;
    editor.resize(400, 200);
    auto* bar = new Bar(&editor);
    auto* b = button();
    bar->addButton(b);
    bar->move(100, 100);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QHelpEvent help(QEvent::ToolTip, QPoint(16, 16), b->mapToGlobal(QPoint(16, 16)));
    QApplication::sendEvent(b, &help);
    QWidget* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        return tip != nullptr;
    })) << "no tooltip shown";
    const QImage look = tip->grab().toImage();
    const QColor middle = look.pixelColor(look.width() / 2, 1);
    EXPECT_LT(middle.lightness(), 80) << middle.name().toStdString();
    const QColor bar_ = Theme::barBackground().toRgb();
    EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase).rgb(), qRgb(bar_.red(), bar_.green(), bar_.blue()));
    QToolTip::hideText();
}

TEST(BarTest, TheBackgroundFollowsTheButtonsState) {
    struct Case {
        bool primary, active, pressed, hovering;
        QColor expected;
    };
    const Case cases[] = {
        {false, true, true, true, Theme::activePressedFill()}, {false, true, false, true, Theme::activeFill()},
        {false, false, true, true, Theme::pressFill()},        {false, false, false, true, Theme::hoverFill()},
        {false, false, false, false, Qt::transparent},         {true, true, true, true, Qt::transparent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarButton::targetBackground(c.primary, c.active, c.pressed, c.hovering), c.expected)
            << c.primary << c.active << c.pressed << c.hovering;
}

TEST(BarTest, PressingTheActiveToolShowsTheDeeperFillAndReleasingReturnsQuickly) {
    QWidget window;
    window.resize(100, 100);
    auto* b = new BarButton(QStringLiteral("rectangle"), {}, {}, &window);
    b->isActive = true;
    b->refresh(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(b->background(), Theme::activeFill());
    QSignalSpy clicks(b, &QAbstractButton::clicked);

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_TRUE(b->pressed);
    QTRY_COMPARE(b->background(), Theme::activePressedFill());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(clicks.count(), 1);
    // The release uses the short transition: done long before the 0.12 s of a hover.
    QTest::qWait(100);
    EXPECT_EQ(b->background(), Theme::activeFill());
}

TEST(BarTest, TheColourButtonIs32WideUntilItShowsAWidthLabel) {
    BarButton colour(QStringLiteral("circle.fill"), {}, {});
    colour.swatch = Theme::drawColors()[0];
    EXPECT_EQ(colour.preferredWidth(), 32);
    colour.widthLabel = QStringLiteral("3 px");
    EXPECT_GT(colour.preferredWidth(), 43);
}

TEST(BarTest, ThePrimaryButtonLosesTheHintWidthPlus18WithoutItsHint) {
    BarButton copy(QStringLiteral("doc.on.doc"), {}, {});
    copy.isPrimary = true;
    copy.label = QStringLiteral("Copy");
    copy.keyHint = QStringLiteral("Ctrl+C");
    const int withHint = copy.preferredWidth();
    const double hint = QFontMetricsF(BarButton::keyFont()).horizontalAdvance(QStringLiteral("Ctrl+C"));
    copy.keyHint.reset();
    EXPECT_NEAR(withHint - copy.preferredWidth(), hint + 18, 1.0);
    copy.label = QStringLiteral("Copia la imagen");
    EXPECT_GT(copy.preferredWidth(), withHint - hint - 18 + 20);
    copy.label.reset();
    EXPECT_EQ(copy.preferredWidth(), 32);
}

TEST(BarTest, TheActiveToolShowsADotInTheCurrentColour) {
    BarButton b(QStringLiteral("rectangle"), {}, {});
    b.isActive = true;
    b.dotColor = QColor(0, 255, 0);
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    b.render(&image);
    EXPECT_EQ(QColor(image.pixel(16, 27)), QColor(0, 255, 0));
    b.isActive = false;
    image.fill(Qt::black);
    b.render(&image);
    EXPECT_NE(QColor(image.pixel(16, 27)), QColor(0, 255, 0));
}
