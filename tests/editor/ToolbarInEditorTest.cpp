#include "editor/OverlayView.h"

#include "ViewDriver.h"
#include "editor/ViewCoordinates.h"
#include "halo/HaloView.h"
#include "platform/ScopedEnv.h"
#include "toolbar/Bar.h"
#include "toolbar/BarButton.h"
#include "toolbar/ColorPalette.h"
#include "toolbar/PaletteGeometry.h"
#include "toolbar/RecentColors.h"
#include "ui/Theme.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ViewDriver;

namespace {

class ToolbarInEditorTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};
    ScopedEnv backend{"GLIMMERLY_BACKEND", QByteArray("null")};
    OverlayView view{patternedShot({1440, 900}), {}};

    void SetUp() override {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void click(QWidget* widget, QPoint at = {}) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
    QRectF barInView() const { return ViewCoordinates::fromWidget(QRectF(view.toolbar()->geometry()), view.height()); }
};

}  // namespace

TEST_F(ToolbarInEditorTest, TheToolbarHidesWhileASelectionIsDraggedOutAndAppearsUnderIt) {
    EXPECT_TRUE(view.toolbar()->isHidden());
    press(view, {400, 600});
    dragTo(view, {700, 400});
    EXPECT_TRUE(view.toolbar()->isHidden());
    EXPECT_FALSE(view.haloView()->isHidden()) << "the halo follows the selection being dragged out";
    release(view, {700, 400});
    ASSERT_FALSE(view.toolbar()->isHidden());
    const QRectF bar = barInView();
    EXPECT_EQ(bar.y() + bar.height(), 400 - 12);
    EXPECT_NEAR(bar.center().x(), 550, 1);
    EXPECT_TRUE(view.isBarBelow());
}

TEST_F(ToolbarInEditorTest, ClickingAToolTwiceLeavesNoToolAndNoActiveButton) {
    view.setSelection(QRectF(400, 400, 300, 200));
    click(view.toolButton(Tool::pencil));
    EXPECT_EQ(view.state().tool, Tool::pencil);
    EXPECT_TRUE(view.toolButton(Tool::pencil)->isActive);
    click(view.toolButton(Tool::rectangle));
    EXPECT_FALSE(view.toolButton(Tool::pencil)->isActive);
    EXPECT_TRUE(view.toolButton(Tool::rectangle)->isActive);
    click(view.toolButton(Tool::rectangle));
    EXPECT_FALSE(view.state().tool);
    for (const ToolInfo& info : toolTable) EXPECT_FALSE(view.toolButton(info.tool)->isActive);
}

TEST_F(ToolbarInEditorTest, ButtonsNameTheirCommandsWithTheHostsKeys) {
    EXPECT_EQ(view.copyImageButton()->keyHint, QStringLiteral("Ctrl+C"));
    EXPECT_TRUE(view.copyImageButton()->toolTip().contains(QStringLiteral("Ctrl+C")));
    EXPECT_TRUE(view.toolButton(Tool::pencil)->toolTip().endsWith(QStringLiteral("  P")));
    for (const auto* button : view.toolbar()->buttons()) {
        EXPECT_FALSE(button->toolTip().isEmpty());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_FALSE(button->toolTip().contains(QChar(u'⌘'))) << button->toolTip().toStdString();
    }
}

TEST_F(ToolbarInEditorTest, TheColourButtonFollowsColourAndWidth) {
    view.setSelection(QRectF(400, 400, 300, 200));
    view.setLineWidth(3.7);
    EXPECT_EQ(view.colourButton()->widthLabel, QStringLiteral("3 px"));
    const int narrow = view.colourButton()->width();
    view.setLineWidth(12);
    EXPECT_GT(view.colourButton()->width(), narrow) << "the bar is laid out again";
    view.setColor(QColor(1, 2, 3));
    EXPECT_EQ(view.colourButton()->swatch, QColor(1, 2, 3));
    EXPECT_EQ(view.toolButton(Tool::arrow)->dotColor, QColor(1, 2, 3));
}

TEST_F(ToolbarInEditorTest, APickedPaletteColourIsUsedButNotRemembered) {
    view.setSelection(QRectF(400, 400, 300, 200));
    click(view.colourButton());
    ColorPalette* palette = view.openPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->selected, Theme::drawColors()[0]);
    const QRectF p = ViewCoordinates::fromWidget(QRectF(palette->geometry()), view.height());
    EXPECT_EQ(p.y() + p.height(), barInView().y() - 8) << "under the toolbar, away from the selection";
    click(palette, PaletteGeometry::gridDot(2).center().toPoint());
    EXPECT_EQ(hex(view.state().color), QStringLiteral("#FFD60A"));
    EXPECT_EQ(view.openPalette(), nullptr);
    EXPECT_TRUE(RecentColors::colors().isEmpty());

    // The colour button toggles it; a press elsewhere on the editor closes it.
    click(view.colourButton());
    click(view.colourButton());
    EXPECT_EQ(view.openPalette(), nullptr);
    click(view.colourButton());
    press(view, {100, 800});
    release(view, {100, 800});
    EXPECT_EQ(view.openPalette(), nullptr);
}

TEST_F(ToolbarInEditorTest, TheEyedropperStartsFromThePaletteAndClosesIt) {
    view.setSelection(QRectF(400, 400, 300, 200));
    click(view.colourButton());
    click(view.openPalette(), PaletteGeometry::recentDot(4).center().toPoint());
    EXPECT_TRUE(view.state().picking);
    EXPECT_EQ(view.openPalette(), nullptr);
}

TEST_F(ToolbarInEditorTest, ADisplayOf759PointsShowsTheCopyButtonWithoutItsTitle) {
    for (const int width : {759, 760}) {
        OverlayView narrow(patternedShot({width, 600}), {});
        narrow.setSelection(QRectF(100, 200, 300, 200));
        EXPECT_EQ(narrow.copyImageButton()->label.has_value(), width >= 760) << width;
        EXPECT_EQ(narrow.copyImageButton()->keyHint.has_value(), width >= 760) << width;
        EXPECT_EQ(narrow.copyImageButton()->width() == 32, width < 760) << width;
    }
}

// The whole bar fits on every display from the smallest usual one up (640 points: 1280 pixels at
// scale 2), the colour button dropping its width label below 730 points, the bar its separators
// below 690 and its pin button below 665.
TEST_F(ToolbarInEditorTest, TheWholeToolbarFitsOnNarrowDisplays) {
    for (const int width : {640, 664, 665, 689, 690, 729, 730, 759, 1024}) {
        OverlayView narrow(patternedShot({width, 500}), {});
        narrow.setSelection(QRectF(width / 2.0 - 100, 200, 200, 150));
        const QRect bar = narrow.toolbar()->geometry();
        EXPECT_GE(bar.left(), 0) << width;
        EXPECT_LE(bar.right(), width - 1) << width;
        EXPECT_EQ(narrow.colourButton()->widthLabel.has_value(), width >= 730) << width;
        EXPECT_EQ(narrow.toolbar()->separatorsShown(), width >= 690) << width;
        EXPECT_EQ(narrow.pinBarButton()->isHidden(), width < 665) << width;
    }
}

TEST_F(ToolbarInEditorTest, DrawingNearTheToolbarFadesItUntilTheMouseIsReleased) {
    view.setSelection(QRectF(400, 400, 300, 200));
    view.chooseTool(Tool::pencil);
    const QRectF bar = barInView();
    press(view, {450, 410});
    dragTo(view, {460, 401});  // clamped into the selection: 401 is within 36 pt of the bar's top
    QTRY_COMPARE_WITH_TIMEOUT(view.toolbar()->opacity(), 0.12, 1000);
    EXPECT_LT(401 - (bar.y() + bar.height()), 36);
    release(view, {460, 401});
    QTRY_COMPARE_WITH_TIMEOUT(view.toolbar()->opacity(), 1.0, 1000);
}

TEST_F(ToolbarInEditorTest, ThePressesOnTheToolbarDoNotReachTheEditor) {
    view.setSelection(QRectF(400, 400, 300, 200));
    const std::optional<QRectF> before = view.state().selection;
    click(view.toolbar(), QPoint(2, 21));
    EXPECT_EQ(view.state().selection, before);
}
