#include "pin/PinWindow.h"

#include "l10n/L10n.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A picture whose pixels differ from their neighbours.
QImage picture(QSize pixels, double scale) {
    QImage image(pixels, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    image.setDevicePixelRatio(scale);
    return image;
}

// The pointer stays where it is on the screen (global coordinates) while the window moves under it.
void turnWheel(QWidget* widget, QPoint pointer, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(widget->mapFromGlobal(QPointF(pointer)), QPointF(pointer), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

struct PinWindowTest : ::testing::Test {
    QPointer<PinWindow> pin = new PinWindow(picture({200, 100}, 1), QPointF(300, 100));
    void SetUp() override {
        pin->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pin));
    }
    void TearDown() override { delete pin; }
    bool closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return pin.isNull();
    }
};

}  // namespace

TEST_F(PinWindowTest, OpensAtItsPlaceWithItsPixelsOneToOne) {
    EXPECT_EQ(pin->geometry(), QRect(300, 100, 200, 100));
    EXPECT_TRUE(pin->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(pin->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(pin->grab().toImage().convertToFormat(QImage::Format_RGB32), pin->picture());
}

TEST_F(PinWindowTest, TheWheelZoomsAroundThePointerAndCtrlWheelChangesTheOpacity) {
    const QPoint at(350, 120);  // over the picture's point (50, 20) at 100 %
    for (int notch = 0; notch < 4; ++notch) turnWheel(pin, at, 120);
    EXPECT_DOUBLE_EQ(pin->zoom(), 2);
    EXPECT_EQ(pin->geometry(), QRect(300 - 50, 100 - 20, 400, 200));
    for (int notch = 0; notch < 40; ++notch) turnWheel(pin, at, -120);
    EXPECT_DOUBLE_EQ(pin->zoom(), 0.1);
    EXPECT_EQ(pin->size(), QSize(20, 10));
    // A high-resolution wheel's eighths of a notch add up to one.
    for (int part = 0; part < 8; ++part) turnWheel(pin, pin->pos(), 15);
    EXPECT_NEAR(pin->zoom(), 0.105, 0.001);

    turnWheel(pin, at, -120, Qt::ControlModifier);
    turnWheel(pin, at, -120, Qt::ControlModifier);
    EXPECT_NEAR(pin->windowOpacity(), 0.8, 0.01);
    for (int notch = 0; notch < 20; ++notch) turnWheel(pin, at, -120, Qt::ControlModifier);
    EXPECT_NEAR(pin->windowOpacity(), 0.2, 0.01);
    EXPECT_NEAR(pin->zoom(), 0.105, 0.001) << "Ctrl+wheel leaves the zoom";
}

TEST_F(PinWindowTest, ADragMovesItAndAClickDoesNot) {
    QTest::mousePress(pin, Qt::LeftButton, {}, {10, 10});
    QTest::mouseRelease(pin, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(pin->pos(), QPoint(300, 100));
    QTest::mousePress(pin, Qt::LeftButton, {}, {10, 10});
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 50), pin->mapToGlobal(QPointF(70, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pin, &move);
    EXPECT_EQ(pin->pos(), QPoint(360, 140));
}

TEST_F(PinWindowTest, CtrlCCopiesThePictureAtItsOwnResolutionWhateverTheZoom) {
    turnWheel(pin, pin->pos(), -120);
    QTest::keyClick(pin, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("image/png") && data->hasFormat("image/tiff"));
    const QImage copied = QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, pin->picture());
}

TEST_F(PinWindowTest, CtrlSOpensTheSaveDialogAboveThePin) {
    QTest::keyClick(pin, Qt::Key_S, Qt::ControlModifier);
    QFileDialog* dialog = pin->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    dialog->reject();
    EXPECT_FALSE(closed()) << "the pin stays";
}

TEST_F(PinWindowTest, EscapeClosesAndFreesIt) {
    QTest::keyClick(pin, Qt::Key_Escape);
    EXPECT_TRUE(closed());
}

TEST_F(PinWindowTest, ADoubleClickClosesIt) {
    QTest::mouseDClick(pin, Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(closed());
}

TEST_F(PinWindowTest, ItsMenuCopiesSavesZoomsBackAndCloses) {
    for (int notch = 0; notch < 3; ++notch) turnWheel(pin, pin->pos(), 120);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pin->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pin, &event);
    QMenu* menu = pin->openMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) titles << action->text();
    EXPECT_EQ(titles, QStringList({L10n::t("Copiar") + "\tCtrl+C", L10n::t("Guardar") + "\tCtrl+S",
                                   L10n::t("Zoom al 100 %"), L10n::t("Cerrar") + "\tEsc"}));
    menu->actions().at(2)->trigger();
    EXPECT_DOUBLE_EQ(pin->zoom(), 1);
    EXPECT_EQ(pin->size(), QSize(200, 100));
    menu->actions().last()->trigger();
    EXPECT_TRUE(closed());
}
