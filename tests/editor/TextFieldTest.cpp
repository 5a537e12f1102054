#include "editor/TextField.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A stand-in for the editor view: the field only needs a parent of the display's height.
struct TextFieldTest : ::testing::Test {
    QWidget view;
    TextFieldTest() { view.resize(800, 600); }
};

}  // namespace

TEST_F(TextFieldTest, FontSizeFollowsTheThickness) {
    EXPECT_EQ(TextField::fontSizeFor(3), 18);
    EXPECT_EQ(TextField::fontSizeFor(36), 84);
    TextField field(&view, {100, 200}, 3, Qt::red);
    EXPECT_EQ(field.fontSize(), 18);
    EXPECT_EQ(field.font().weight(), QFont::DemiBold);
    field.setLineWidth(5);
    EXPECT_EQ(field.fontSize(), 22);
}

TEST_F(TextFieldTest, OpensAtTheClickAndKeepsItsBottomLeftCorner) {
    TextField field(&view, {100, 200}, 3, Qt::red);
    EXPECT_EQ(field.viewFrame().topLeft(), QPointF(100, 196));
    EXPECT_EQ(field.viewFrame().width(), TextField::openWidth);
    EXPECT_EQ(field.anchor(), QPointF(102, 200));
    // In the widget (y down) the field's bottom edge sits 196 points above the view's bottom.
    EXPECT_EQ(field.geometry().bottom() + 1, 600 - 196);
    EXPECT_EQ(field.geometry().left(), 100);

    field.setLineWidth(36);
    EXPECT_EQ(field.geometry().bottom() + 1, 600 - 196) << "a larger font grows the field upwards";
    EXPECT_GT(field.height(), QFontMetricsF(field.font()).height());
    EXPECT_EQ(field.anchor(), QPointF(102, 200));
}

TEST_F(TextFieldTest, GrowsAndShrinksWithTheTextButNeverBelowSixty) {
    TextField field(&view, {100, 200}, 3, Qt::red);
    QTest::keyClicks(&field, "i");
    EXPECT_EQ(field.viewFrame().width(), TextField::minimumWidth) << "one narrow character";
    const QString word = "Glimmerly annotations";
    field.setText(word);
    const double expected = QFontMetricsF(field.font()).horizontalAdvance(word) + 4 + TextField::slack;
    EXPECT_DOUBLE_EQ(field.viewFrame().width(), expected);
    EXPECT_NEAR(field.width(), expected, 1);
    field.clear();
    EXPECT_EQ(field.viewFrame().width(), TextField::minimumWidth);
}

TEST_F(TextFieldTest, ReturnEnterAndEscapeAskForTheCommitOtherKeysType) {
    TextField field(&view, {100, 200}, 3, Qt::red);
    QSignalSpy commits(&field, &TextField::commitRequested);
    QTest::keyClicks(&field, "Hola");
    EXPECT_EQ(commits.count(), 0);
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(commits.count(), 3);
    EXPECT_EQ(field.text(), "Hola") << "escape keeps what was typed";
}

TEST_F(TextFieldTest, IsTransparentAndTakesTheEditorsColour) {
    TextField field(&view, {100, 200}, 3, QColor(0, 122, 255));
    EXPECT_FALSE(field.hasFrame());
    EXPECT_EQ(field.textColor(), QColor(0, 122, 255));
    field.setTextColor(Qt::yellow);
    EXPECT_EQ(field.textColor(), QColor(Qt::yellow));

    QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    field.render(&image, {}, {}, QWidget::DrawChildren);
    bool opaque = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) opaque |= qAlpha(image.pixel(x, y)) == 255;
    EXPECT_FALSE(opaque) << "an empty field paints no background, only its faint placeholder";
}
