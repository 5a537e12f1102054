// Copy Text in a real editor of a capture session on the offscreen platform, driven by its keys.
#include "editor/TextCopy.h"
#include "capture/CaptureSession.h"
#include "capture/OverlayWindow.h"
#include "editor/Beep.h"
#include "editor/OverlayView.h"
#include "toolbar/BarButton.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QStringList paragraph{QStringLiteral("Glimmerly reads the text under the selection"),
                            QStringLiteral("and puts it on the clipboard as plain text.")};

// A light capture of `points` with the paragraph written `copies` times down its left side.
ScreenShot textShot(QSize points, int copies) {
    QImage image(points, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    int y = 30;
    for (int i = 0; i < copies; ++i)
        for (const QString& line : paragraph) {
            p.drawText(20, y, line);
            y += 20;
        }
    p.end();
    return {nullptr, image, 1, QSizeF(points), QRect(QPoint(0, 0), points)};
}

struct TextCopyTest : ::testing::Test {
    QTemporaryDir state;
    CaptureSession session;
    int finished = 0;
    int beeps = 0;
    QStringList notices;
    OverlayView* view = nullptr;

    void open(const ScreenShot& shot) {
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        Beep::setListener([this] { ++beeps; });
        session.onFinish = [this] { ++finished; };
        session.onNotice = [this](const QString& title, const QString& text) { notices << title << text; };
        session.start({shot});
        view = session.windows.front()->view();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void select(QRectF area) { view->setSelection(area); }
    void copyText() { QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); }
    bool waitUntil(const std::function<bool()>& condition, int ms = 30000) { return QTest::qWaitFor(condition, ms); }
    ~TextCopyTest() override { Beep::setListener({}); }
};

}  // namespace

TEST_F(TextCopyTest, CtrlShiftCPutsTheTextOnTheClipboardTellsItsFirstLineAndEndsTheCapture) {
    open(textShot({800, 400}, 1));
    ASSERT_NE(view->textCopier(), nullptr);
    // View coordinates are y up: the paragraph lies at the top of the capture.
    select(QRectF(10, 400 - 60, 500, 50));
    copyText();
    ASSERT_TRUE(waitUntil([&] { return finished == 1; })) << "the capture did not end";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), paragraph.join(u'\n'));
    EXPECT_EQ(notices, QStringList({notices.value(0), paragraph.first()}));
    EXPECT_FALSE(notices.value(0).isEmpty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(TextCopyTest, WhileReadingTheSymbolTurnsTheEditorAnswersAndEscapeCancels) {
    open(textShot({1600, 1000}, 24));
    select(QRectF(0, 0, 1600, 1000));
    BarButton* button = view->copyTextButton();
    ASSERT_NE(button, nullptr);
    copyText();
    ASSERT_TRUE(view->textCopier()->reading());
    // The editor keeps handling events meanwhile: the symbol turns, a tool letter takes effect.
    ASSERT_TRUE(waitUntil([&] { return button->symbolTurn != 0; }, 2000)) << "the symbol did not turn";
    QTest::keyClick(view, Qt::Key_R);
    EXPECT_EQ(view->state().tool, Tool::rectangle);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->textCopier()->reading());
    EXPECT_EQ(button->symbolTurn, 0);
    QTest::qWait(100);
    EXPECT_EQ(finished, 0) << "Escape cancels the reading, not the capture";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(finished, 1) << "a second Escape ends the capture";
}

TEST_F(TextCopyTest, NothingFoundBeepsShowsANoticeAndKeepsTheEditor) {
    open(textShot({800, 400}, 1));
    select(QRectF(100, 20, 300, 200));  // below the paragraph: white only
    copyText();
    ASSERT_TRUE(waitUntil([&] { return beeps == 1; })) << "no beep";
    ASSERT_NE(view->textCopier()->notice(), nullptr);
    EXPECT_TRUE(view->textCopier()->notice()->isVisible());
    EXPECT_FALSE(view->textCopier()->notice()->text().isEmpty());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Without a selection there is nothing to read.
    view->setSelection(std::nullopt);
    copyText();
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(view->textCopier()->reading());
}
