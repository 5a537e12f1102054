#include "toolbar/Bar.h"
#include "toolbar/BarButton.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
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

}  // namespace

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
