#include "editor/EditorCommands.h"

#include "capture/CaptureSession.h"
#include "capture/OverlayWindow.h"
#include "editor/AnnotationPainter.h"
#include "editor/Beep.h"
#include "editor/OverlayView.h"
#include "editor/TextField.h"
#include "encoding/PngEncoder.h"
#include "l10n/L10n.h"
#include "log/Log.h"
#include "platform/ScopedEnv.h"
#include "settings/Prefs.h"
#include "toolbar/BarButton.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Light everywhere, so that dark ink painted over it is easy to find.
ScreenShot gradientShot(QSizeF points, double scale) {
    QImage image((points * scale).toSize(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(128 + x % 128, 128 + y % 128, 128 + (x * 7 + y * 3) % 128));
    return {nullptr, image, scale, points, QRect(QPoint(0, 0), points.toSize())};
}

// A two-point mark from a to b.
Annotation mark(Tool tool, QPointF a, QPointF b, QColor color = Qt::red, double width = 3) {
    Annotation m(tool, color, width, a);
    m.points.back() = b;
    return m;
}

// A real capture session with one overlay on the offscreen platform: the commands reach it the
// way they do on a desktop.
struct EditorCommandsTest : ::testing::Test {
    QTemporaryDir state;
    // The settings a save reads and writes, and no session bus: a save's notice goes nowhere.
    QTemporaryDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().toUtf8()};
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + config.path().toUtf8() + "/no-bus"};
    CaptureSession session;
    int finished = 0;
    int beeps = 0;
    OverlayView* view = nullptr;

    void open(double scale = 1) {
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        Beep::setListener([this] { ++beeps; });
        session.onFinish = [this] { ++finished; };
        session.start({gradientShot({400, 300}, scale)});
        view = session.windows.front()->view();
    }
    ~EditorCommandsTest() override { Beep::setListener({}); }

    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        const QKeyEvent event(QEvent::KeyPress, k, mods, text);
        return EditorCommands::handleKey(*view, event);
    }
    void wheel(int angleY, QPointF at = {50, 60}) {
        const QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                                Qt::NoScrollPhase, false);
        EditorCommands::scrollWheel(*view, event);
    }
    void typeIntoNewField(QPointF at, const QString& text) {
        view->startText(at);
        ASSERT_TRUE(view->openTextField());
        QTest::keyClicks(view->openTextField(), text);
    }
};

}  // namespace

TEST_F(EditorCommandsTest, EscapeLeavesTheEyedropperThenCommitsTheTextThenEndsTheCapture) {
    open();
    view->setSelection(QRectF(10, 10, 200, 100));
    typeIntoNewField({40, 40}, "Hola");
    view->startPicking();
    EXPECT_TRUE(view->state().picking);
    EXPECT_FALSE(view->openTextField()) << "the eyedropper commits the field first";
    ASSERT_EQ(view->state().annotations.size(), 1u);

    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(view->state().picking);
    EXPECT_EQ(finished, 0) << "the first escape only left the eyedropper";
    typeIntoNewField({40, 80}, "otra");
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(view->openTextField());
    EXPECT_EQ(view->state().annotations.size(), 2u) << "escape never discards typed text";
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_EQ(finished, 1);
}

TEST_F(EditorCommandsTest, ToolLettersToggleAndNeedASelection) {
    open();
    EXPECT_FALSE(key(Qt::Key_R, Qt::NoModifier, "r"));
    EXPECT_EQ(view->state().tool, std::nullopt);
    view->setSelection(QRectF(10, 10, 200, 100));
    EXPECT_TRUE(key(Qt::Key_R, Qt::ShiftModifier, "R"));
    EXPECT_EQ(view->state().tool, Tool::rectangle);
    EXPECT_TRUE(key(Qt::Key_R, Qt::NoModifier, "r"));
    EXPECT_EQ(view->state().tool, std::nullopt) << "the same letter again switches the tool off";
    EXPECT_TRUE(key(Qt::Key_T, Qt::NoModifier, "t"));
    EXPECT_TRUE(key(Qt::Key_X, Qt::NoModifier, "x"));
    EXPECT_EQ(view->state().tool, Tool::pixelate);
    EXPECT_FALSE(key(Qt::Key_Q, Qt::NoModifier, "q"));
}

TEST_F(EditorCommandsTest, SelectAllTakesTheDisplayAndKeepsItsAnnotations) {
    open();
    view->setSelection(QRectF(10, 10, 200, 100));
    view->addAnnotation(Annotation(Tool::pencil, Qt::red, 3, QPointF(20, 20)));
    EXPECT_TRUE(key(Qt::Key_A, Qt::ControlModifier, "\x01"));
    EXPECT_EQ(view->state().selection, QRectF(0, 0, 400, 300));
    EXPECT_EQ(view->state().annotations.size(), 1u);
}

TEST_F(EditorCommandsTest, WheelStepsTheThicknessOnlyWithASelection) {
    open();
    wheel(120);
    EXPECT_EQ(view->state().lineWidth, 3) << "no selection";
    view->setSelection(QRectF(10, 10, 200, 100));
    wheel(6);
    EXPECT_EQ(view->state().lineWidth, 3) << "0.05 of a notch";
    EXPECT_FALSE(view->state().widthHintUntil) << "and no preview";
    for (int eighth = 0; eighth < 8; ++eighth) wheel(15);
    EXPECT_EQ(view->state().lineWidth, 4) << "eight eighths of a notch are one step";
    for (int eighth = 0; eighth < 7; ++eighth) wheel(-15);
    EXPECT_EQ(view->state().lineWidth, 4);
    wheel(-15, {50, 60});
    EXPECT_EQ(view->state().lineWidth, 3);
    wheel(-120, {50, 60});
    EXPECT_EQ(view->state().lineWidth, 2);
    ASSERT_TRUE(view->state().widthHintUntil);
    EXPECT_GT(*view->state().widthHintUntil, OverlayView::Clock::now());
    EXPECT_EQ(view->state().hintPoint, QPointF(50, 240)) << "the pointer in view coordinates (y up)";
}

TEST_F(EditorCommandsTest, WheelWhileTypingResizesTheFieldAndTheCommittedText) {
    open();
    view->setSelection(QRectF(10, 10, 300, 200));
    typeIntoNewField({40, 60}, "Hola");
    EXPECT_EQ(view->openTextField()->fontSize(), 18);
    wheel(120);
    wheel(120);
    EXPECT_EQ(view->openTextField()->fontSize(), 22);
    EXPECT_TRUE(key(Qt::Key_Escape));
    ASSERT_EQ(view->state().annotations.size(), 1u);
    EXPECT_EQ(view->state().annotations[0].fontSize, 22);
    EXPECT_EQ(view->state().annotations[0].text, "Hola");
    EXPECT_EQ(view->state().annotations[0].points.front(), QPointF(42, 60));
}

TEST_F(EditorCommandsTest, UndoWhileTypingDiscardsTheField) {
    open();
    view->setSelection(QRectF(10, 10, 300, 200));
    view->addAnnotation(Annotation(Tool::pencil, Qt::red, 3, QPointF(20, 20)));
    typeIntoNewField({40, 60}, "perdido");
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
    EXPECT_FALSE(view->openTextField());
    EXPECT_EQ(view->state().annotations.size(), 1u);
    EXPECT_EQ(view->state().annotations[0].tool, Tool::pencil);
}

TEST_F(EditorCommandsTest, RedoKeysAndButtonMakeAgainWhatUndoTookBack) {
    open();
    view->setSelection(QRectF(10, 10, 300, 200));
    view->addAnnotation(mark(Tool::rectangle, {20, 20}, {60, 60}));
    view->addAnnotation(mark(Tool::arrow, {80, 80}, {120, 120}));
    BarButton* redo = view->redoBarButton();
    EXPECT_FALSE(redo->isEnabled()) << "nothing to redo yet";
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
    EXPECT_TRUE(view->state().annotations.empty());
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"));
    ASSERT_EQ(view->state().annotations.size(), 1u);
    EXPECT_EQ(view->state().annotations[0].tool, Tool::rectangle);
    redo->click();
    ASSERT_EQ(view->state().annotations.size(), 2u);
    EXPECT_EQ(view->state().annotations[1].tool, Tool::arrow);
    EXPECT_FALSE(redo->isEnabled());

    // A new edit after an undo leaves nothing to redo.
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
    view->addAnnotation(mark(Tool::line, {30, 30}, {90, 30}));
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(key(Qt::Key_Y, Qt::ControlModifier, "\x19"));
    ASSERT_EQ(view->state().annotations.size(), 2u);
    EXPECT_EQ(view->state().annotations[1].tool, Tool::line);
}

TEST_F(EditorCommandsTest, ArrowKeysMoveTheSelectionWithItsMarksWithinTheDisplayOrGrowIt) {
    open();
    view->setSelection(QRectF(10, 10, 300, 200));
    view->addAnnotation(mark(Tool::rectangle, {20, 20}, {60, 60}));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(key(Qt::Key_Right, Qt::KeypadModifier));
    EXPECT_EQ(*view->state().selection, QRectF(20, 10, 300, 200));
    EXPECT_EQ(view->state().annotations[0].points.front(), QPointF(30, 20)) << "the marks travel along";
    EXPECT_TRUE(key(Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier));
    EXPECT_EQ(*view->state().selection, QRectF(20, 0, 300, 200)) << "stopped at the display's bottom";
    EXPECT_EQ(view->state().annotations[0].points.front(), QPointF(30, 10));
    EXPECT_TRUE(key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier | Qt::KeypadModifier));
    EXPECT_TRUE(key(Qt::Key_Up, Qt::AltModifier | Qt::KeypadModifier));
    EXPECT_EQ(*view->state().selection, QRectF(20, 1, 310, 199));
    EXPECT_EQ(view->state().annotations[0].points.front(), QPointF(30, 10)) << "growing leaves the marks";
    // Undo after a move takes the mark back, where the moved selection holds it.
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier, "\x1a"));
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"));
    EXPECT_EQ(view->state().annotations[0].points.front(), QPointF(30, 10));
}

TEST_F(EditorCommandsTest, CopyIncludesTheOpenFieldConfirmsAndEndsTheCaptureLater) {
    open(2);
    view->setSelection(QRectF(10, 20, 100, 50));
    typeIntoNewField({20, 30}, "Hi");
    view->openTextField()->setTextColor(Qt::black);
    const std::optional<Export::CopyOutcome> outcome = EditorCommands::copyImage(*view);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->pixels, QSize(200, 100));
    EXPECT_FALSE(view->openTextField());
    ASSERT_EQ(view->state().annotations.size(), 1u) << "the field was committed first";

    const QImage pasted = QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG");
    ASSERT_EQ(pasted.size(), QSize(200, 100));
    int dark = 0;
    for (int y = 0; y < pasted.height(); ++y)
        for (int x = 0; x < pasted.width(); ++x) dark += qGray(pasted.pixel(x, y)) < 20;
    EXPECT_GT(dark, 20) << "the typed text is in the image";

    EXPECT_TRUE(view->state().copiedUntil);
    QFile log(Log::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        log.readAll().trimmed().endsWith(QString("copiado 200x100 png=%1 -> OK").arg(outcome->pngBytes).toUtf8()));
    EXPECT_EQ(finished, 0) << "the confirmation shows first";
    QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 2000);
}

// A selection at rest is copied ahead, and the copy command hands over that copy; a mark added
// just before the command is in the copy all the same.
TEST_F(EditorCommandsTest, TheCopyMadeAheadIsTheCopyOfWhatTheEditorHoldsWhenCopying) {
    for (const bool lastChangeJustNow : {false, true}) {
        SCOPED_TRACE(lastChangeJustNow ? "a mark added just before" : "the copy made ahead");
        EditorCommandsTest::open(2);
        const QRectF selection(0, 0, 400, 300);
        view->setSelection(selection);
        view->addAnnotation(mark(Tool::rectangle, {30, 40}, {120, 90}));
        QTRY_VERIFY_WITH_TIMEOUT(view->copyInAdvance().madeFor(selection, view->drawOrder()), 2000);
        if (lastChangeJustNow) view->addAnnotation(mark(Tool::arrow, {200, 200}, {300, 250}, Qt::blue));
        const QImage rendered = *Export::renderSelection(view->capture(), selection, view->drawOrder());
        const std::optional<Export::CopyOutcome> outcome = EditorCommands::copyImage(*view);
        ASSERT_TRUE(outcome && outcome->written);
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/png"), PngEncoder::encode(rendered).value());
        QTRY_COMPARE_WITH_TIMEOUT(finished, lastChangeJustNow ? 2 : 1, 2000);
    }
}

TEST_F(EditorCommandsTest, NothingToExportBeepsAndKeepsTheEditor) {
    open();
    EXPECT_TRUE(key(Qt::Key_Return, Qt::NoModifier, "\r"));
    EditorCommands::saveImage(*view);
    EditorCommands::printImage(*view);
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(view->findChildren<QFileDialog*>().isEmpty());
}

TEST_F(EditorCommandsTest, SaveWritesThePngAndEndsTheCapture) {
    open(2);
    view->setSelection(QRectF(10, 20, 100, 50));
    view->addAnnotation(mark(Tool::rectangle, {20, 30}, {60, 50}));
    const QImage expected = *EditorCommands::renderSelection(*view);
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier, "\x13"));
    QFileDialog* dialog = view->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(".png"));
    EXPECT_TRUE(QFileInfo(dialog->selectedFiles().value(0)).fileName().startsWith(L10n::t("Captura") + " "));
    EXPECT_EQ(finished, 0) << "the overlays stay up while the dialog is open";

    QTemporaryDir dir;
    dialog->selectFile(dir.filePath("saved.png"));
    static_cast<QDialog*>(dialog)->accept();
    const QImage saved(dir.filePath("saved.png"), "PNG");
    EXPECT_EQ(saved.size(), QSize(200, 100));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(finished, 1);
}

// Saving without asking, Ctrl+S writes into the saving folder and ends the capture; Ctrl+Shift+S
// asks all the same, in the folder last saved into.
TEST_F(EditorCommandsTest, SavingWithoutAskingWritesIntoTheFolderAndCtrlShiftSStillAsks) {
    QTemporaryDir dir;
    ASSERT_EQ(Prefs::setSaveWithoutAsking(true), std::nullopt);
    ASSERT_EQ(Prefs::setSaveFolder(dir.filePath("set")), std::nullopt);
    ASSERT_EQ(Prefs::setNamePattern("shot-%n.png"), std::nullopt);
    open();
    view->setSelection(QRectF(10, 20, 100, 50));
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier, "\x13"));
    EXPECT_TRUE(view->findChildren<QFileDialog*>().isEmpty());
    EXPECT_EQ(QImage(dir.filePath("set/shot-1.png")).size(), QSize(100, 50));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Prefs::lastSaveFolder(), dir.filePath("set"));

    ASSERT_TRUE(QDir().mkpath(dir.filePath("last")));
    ASSERT_EQ(Prefs::setLastSaveFolder(dir.filePath("last")), std::nullopt);
    open();
    view->setSelection(QRectF(10, 20, 100, 50));
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "\x13"));
    QFileDialog* dialog = view->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->directory().absolutePath(), dir.filePath("last"));
    EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), "shot-1.png") << "the pattern's free name";
    dialog->reject();

    // A folder that cannot be made: the alert names it, and the editor stays with its selection.
    ASSERT_EQ(Prefs::setSaveFolder("/proc/Capturas"), std::nullopt);
    EXPECT_TRUE(key(Qt::Key_S, Qt::ControlModifier, "\x13"));
    QMessageBox* alert = view->findChild<QMessageBox*>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText().startsWith("/proc/Capturas: ")) << alert->informativeText().toStdString();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->state().selection, QRectF(10, 20, 100, 50));
}

TEST_F(EditorCommandsTest, AFailedSaveSaysWhyAndKeepsTheEditorOpen) {
    open();
    view->setSelection(QRectF(10, 20, 100, 50));
    view->addAnnotation(Annotation(Tool::arrow, Qt::red, 3, QPointF(20, 30)));
    EditorCommands::saveImage(*view);
    QFileDialog* dialog = view->findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    dialog->selectFile("/proc/Captura.png");  // a folder no one may create files in, root included
    static_cast<QDialog*>(dialog)->accept();
    QMessageBox* alert = view->findChild<QMessageBox*>();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->informativeText().startsWith("/proc/Captura.png: "));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(view->state().selection, QRectF(10, 20, 100, 50));
    EXPECT_EQ(view->state().annotations.size(), 1u);
}

TEST_F(EditorCommandsTest, CancellingTheSaveChangesNothing) {
    open();
    view->setSelection(QRectF(10, 20, 100, 50));
    view->chooseTool(Tool::arrow);
    EditorCommands::saveImage(*view);
    view->findChild<QFileDialog*>()->reject();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(view->state().tool, Tool::arrow);
    EXPECT_EQ(view->state().selection, QRectF(10, 20, 100, 50));
}

TEST_F(EditorCommandsTest, CommittedTextLandsWhereItWasTyped) {
    open();
    view->setSelection(QRectF(0, 0, 400, 300));
    typeIntoNewField({100, 150}, "Hxg");
    TextField* field = view->openTextField();
    field->setTextColor(Qt::black);
    const QImage typed = field->grab().toImage();
    const QRect fieldGeometry = field->geometry();
    auto inkBox = [](const QImage& image, QPoint offset) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 10 && qAlpha(image.pixel(x, y)) > 200)
                    box |= QRect(x + offset.x(), y + offset.y(), 1, 1);
        return box;
    };
    const QRect onScreen = inkBox(typed, fieldGeometry.topLeft());
    const QImage exported = *EditorCommands::renderSelection(*view);
    const QRect inImage = inkBox(exported, {});
    ASSERT_FALSE(onScreen.isEmpty());
    ASSERT_FALSE(inImage.isEmpty());
    EXPECT_LE(std::abs(onScreen.left() - inImage.left()), 1);
    EXPECT_LE(std::abs(onScreen.top() - inImage.top()), 1);
    EXPECT_LE(std::abs(onScreen.bottom() - inImage.bottom()), 1);
}

TEST_F(EditorCommandsTest, TheViewRunsTheKeyMapForRealKeyPresses) {
    open();
    view->setSelection(QRectF(10, 10, 200, 100));
    QTest::keyClick(view, Qt::Key_E);
    EXPECT_EQ(view->state().tool, Tool::ellipse);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->state().selection, QRectF(0, 0, 400, 300));
    QTest::keyClick(view, Qt::Key_I);
    EXPECT_TRUE(view->state().picking);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->state().picking);
    EXPECT_EQ(finished, 0);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(finished, 1);
}

TEST_F(EditorCommandsTest, ExportShowsWhatTheEditorShowsInsideTheSelectionWithoutItsChrome) {
    for (double scale : {1.0, 2.0}) {
        CaptureSession local;
        local.start({gradientShot({400, 300}, scale)});
        OverlayView* v = local.windows.front()->view();
        v->setSelection(QRectF(40.5, 100, 200, 150));  // room for the toolbar below, the badge above
        v->showCopied(OverlayView::Clock::now() + std::chrono::seconds(5));
        const QImage clean = *EditorCommands::renderSelection(*v);
        const QRect source = Export::sourcePixels(*v->state().selection, scale, 300, v->capture().image.size());
        EXPECT_EQ(clean.convertToFormat(QImage::Format_RGB32),
                  v->capture().image.copy(source).convertToFormat(QImage::Format_RGB32))
            << "no scrim, outline, handles, badge or brand";

        v->addAnnotation(mark(Tool::pixelate, {50, 110}, {201, 231}, Qt::black));
        v->addAnnotation(mark(Tool::arrow, {60, 120}, {180, 210}, Qt::blue, 5));
        QImage screen((QSizeF(400, 300) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        screen.setDevicePixelRatio(scale);
        // The drawing pass alone: the toolbar is a child widget over it.
        v->render(&screen, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QImage exported = *EditorCommands::renderSelection(*v);
        // Inside the selection, away from the outline and handles along its edge.
        const QRect inner = QRect(QPoint(0, 0), exported.size())
                                .adjusted(int(14 * scale), int(14 * scale), -int(14 * scale), -int(14 * scale));
        int different = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                different += exported.pixel(x, y) != screen.pixel(x + source.x(), y + source.y());
        EXPECT_EQ(different, 0) << "scale " << scale;
    }
}

TEST_F(EditorCommandsTest, CtrlCommandsTypedInTheFieldReachTheEditor) {
    open();
    view->setSelection(QRectF(10, 10, 300, 200));
    typeIntoNewField({40, 60}, "perdido");
    QTest::keyClick(view->openTextField(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(view->openTextField()) << "undo throws the field away";
    EXPECT_TRUE(view->state().annotations.empty());

    typeIntoNewField({40, 60}, "Hola");
    QTest::keyClick(view->openTextField(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(view->openTextField()) << "copy commits the text into the image";
    ASSERT_EQ(view->state().annotations.size(), 1u);
    EXPECT_TRUE(view->state().copiedUntil);
}

// Ctrl+T (typed in an open field too) hands the session the selection as the copy renders it, the
// field's text included, with the place of its top-left pixel on the desktop, and ends the capture.
// A pin that is most of the capture holds pixels of its own, not the capture's.
TEST_F(EditorCommandsTest, PinningHandsTheRenderedSelectionAndItsPlaceToTheSessionAndEndsTheCapture) {
    std::vector<std::pair<QImage, QPointF>> pinned;
    session.onPin = [&](const QImage& picture, QPointF at) { pinned.emplace_back(picture, at); };
    Beep::setListener([this] { ++beeps; });
    session.onFinish = [this] { ++finished; };
    ScreenShot shot = gradientShot({400, 300}, 2);
    shot.geometry.moveTo(1920, 100);
    session.start({shot});
    view = session.windows.front()->view();

    EXPECT_TRUE(key(Qt::Key_T, Qt::ControlModifier, "\x14"));
    EXPECT_EQ(beeps, 1) << "nothing selected";
    EXPECT_TRUE(pinned.empty());

    view->setSelection(QRectF(10.5, 20, 100, 50));
    view->addAnnotation(mark(Tool::rectangle, {20, 30}, {60, 50}));
    typeIntoNewField({40, 40}, "Hola");
    QTest::keyClick(view->openTextField(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(pinned.size(), 1u);
    EXPECT_EQ(view->state().annotations.size(), 2u) << "the field's text went into the picture";
    const QImage expected = *EditorCommands::renderSelection(*view);
    EXPECT_EQ(pinned[0].first, expected);
    EXPECT_EQ(pinned[0].first.devicePixelRatio(), 2);
    EXPECT_EQ(pinned[0].second, QPointF(1920 + 10.5, 100 + 300 - 20 - 50));
    EXPECT_EQ(finished, 1);

    const QImage& captured = view->capture().image;
    view->setSelection(QRectF(0, 0, 400, 300));
    view->undo();
    view->undo();
    EditorCommands::pinSelection(*view);
    ASSERT_EQ(pinned.size(), 2u);
    EXPECT_EQ(pinned[1].first.size(), captured.size());
    const uchar* bits = pinned[1].first.constBits();
    EXPECT_FALSE(bits >= captured.constBits() && bits < captured.constBits() + captured.sizeInBytes());
}

TEST_F(EditorCommandsTest, AViewWithoutASessionToTakeAPinBeeps) {
    open();
    view->setSelection(QRectF(10, 20, 100, 50));
    EditorCommands::pinSelection(*view);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(finished, 0);
}
