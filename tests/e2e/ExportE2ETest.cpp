// Copy, save and a refused save on a real X display: a selection dragged out over a test pattern,
// an arrow drawn in it, Return; the clipboard read back with xclip, the saved file with pngcheck.
// Built at scale 1 and 2 (GLIMMERLY_E2E_SCALE) and under openbox (GLIMMERLY_E2E_WINDOW_MANAGER): the
// image always has the dragged size in pixels and, outside the marks, exactly the pattern's pixels.
#include "ClipboardReader.h"
#include "Pattern.h"
#include "SmallDisk.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const QRect monitor(0, 0, 1280, 720);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.scale = GLIMMERLY_E2E_SCALE;
    o.windowManager = GLIMMERLY_E2E_WINDOW_MANAGER;
    return o;
}()));

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

// Opens the editor over the pattern and drags out `selection` (root-window pixels, inclusive).
QImage openWithSelection(XSession& s, const QRect& selection, int variant) {
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, variant);
    if (!s.paintRoot(pattern) || s.runGlimmerly({"--capture"}) != 0
        || !XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }))
        return {};
    if (!drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1))) return {};
    return pattern;
}

// Pixels of `image` (placed at `origin` on the screen) that differ from the pattern, outside `marks`.
int differencesOutside(const QImage& image, const QImage& pattern, QPoint origin, const QRect& marks) {
    int differences = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!marks.contains(origin + QPoint(x, y))
                && (image.pixel(x, y) & 0xffffff) != (pattern.pixel(origin + QPoint(x, y)) & 0xffffff))
                ++differences;
    return differences;
}

// Replaces the dialog's file name with a typed path.
bool typePath(XSession& s, const QString& path) { return s.key("ctrl+a") && s.xdotool({"type", "--delay", "5", path}); }

bool pngcheck(XSession& s, const QString& path) { return s.run("pngcheck", {"-q", path}) == 0; }

// Saves the open editor's selection as `file` through the save dialog: true once the editor has
// closed.
bool saveThroughDialog(XSession& s, const QString& file) {
    const qsizetype overlays = s.agentWindows().size();
    return s.key("ctrl+s") && XSession::waitUntil([&] { return s.agentWindows().size() > overlays; })
           && typePath(s, file) && s.key("Return") && XSession::waitUntil([&] { return s.agentWindows().isEmpty(); });
}

const QRect selection(QPoint(200, 150), QPoint(599, 449));  // 400 × 300 pixels

}  // namespace

TEST(ExportE2ETest, ReturnCopiesPngAndTiffThatOutliveTheEditor) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QImage pattern = openWithSelection(s, selection, 1);
    ASSERT_FALSE(pattern.isNull()) << "no editor";
    ASSERT_TRUE(s.key("a"));
    const QRect arrow(QPoint(300, 250), QPoint(500, 380));
    ASSERT_TRUE(drag(s, arrow.topLeft(), arrow.bottomRight()));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";

    QByteArray targets;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets), 0);
    EXPECT_TRUE(targets.contains("image/png\n")) << targets.constData();
    EXPECT_TRUE(targets.contains("image/tiff\n")) << targets.constData();

    QByteArray png;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0);
    const QString file = QDir(s.homeDir()).filePath("pasted.png");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(png);
    out.close();
    EXPECT_TRUE(pngcheck(s, file));
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), selection.size());
    // The arrow's shaft and head (3 points wide, a 13.5-point head) stay within this margin.
    const int margin = int(20 * GLIMMERLY_E2E_SCALE);
    EXPECT_EQ(differencesOutside(image, pattern, selection.topLeft(), arrow.adjusted(-margin, -margin, margin, margin)),
              0);
    EXPECT_GT(differencesOutside(image, pattern, selection.topLeft(), QRect()), 100) << "the arrow is in the image";
    EXPECT_EQ(s.countLog(QString("copiado 400x300 png=%1 -> OK").arg(png.size())), 1);

    QByteArray tiff;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/tiff", "-o"}, &tiff), 0);
    EXPECT_TRUE(tiff.startsWith(QByteArray("MM\0*", 4)) || tiff.startsWith(QByteArray("II*\0", 4)));
    const QString tiffFile = QDir(s.homeDir()).filePath("pasted.tiff");
    QFile tiffOut(tiffFile);
    ASSERT_TRUE(tiffOut.open(QIODevice::WriteOnly));
    tiffOut.write(tiff);
    tiffOut.close();
    QByteArray size;
    ASSERT_EQ(s.run("identify", {"-format", "%wx%h", tiffFile}, &size), 0) << "ImageMagick reads the TIFF";
    EXPECT_EQ(size, "400x300");
}

// A paste asked for the moment the agent takes the clipboard, as another application on its own
// connection makes it, gets the whole picture of the whole display: the same bytes that later
// pastes get, and the PNG the log reports.
TEST(ExportE2ETest, APasteAskedTheMomentOfTheClaimGetsTheWholePicture) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ClipboardReader reader(s.display());
    ASSERT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();
    const QImage pattern = openWithSelection(s, selection, 11);
    ASSERT_FALSE(pattern.isNull()) << "no editor";
    ASSERT_TRUE(s.key("ctrl+a"));
    ASSERT_TRUE(s.key("a"));
    const QRect arrow(QPoint(300, 250), QPoint(500, 380));
    ASSERT_TRUE(drag(s, arrow.topLeft(), arrow.bottomRight()));
    ASSERT_TRUE(reader.takeClipboard());
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(reader.waitForOtherOwner(std::chrono::seconds(5))) << "the agent did not take the clipboard";
    const std::optional<QByteArray> first = reader.read("image/png");
    ASSERT_TRUE(first) << "the first paste was refused";
    const QImage image = QImage::fromData(*first, "PNG");
    ASSERT_EQ(image.size(), monitor.size());
    const int margin = int(20 * GLIMMERLY_E2E_SCALE);
    EXPECT_EQ(differencesOutside(image, pattern, QPoint(0, 0), arrow.adjusted(-margin, -margin, margin, margin)), 0);
    EXPECT_EQ(reader.read("image/png"), first) << "a later paste got other bytes";
    QByteArray pasted;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &pasted), 0);
    EXPECT_EQ(pasted, *first);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
    EXPECT_TRUE(XSession::waitUntil([&] {
        return s.countLog(
                   QString("copiado %1x%2 png=%3 -> OK").arg(image.width()).arg(image.height()).arg(first->size()))
               == 1;
    }));
}

TEST(ExportE2ETest, CtrlSSavesTheSameContentThroughTheDialog) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QImage pattern = openWithSelection(s, selection, 2);
    ASSERT_FALSE(pattern.isNull()) << "no editor";
    const QString file = QDir(s.homeDir()).filePath("saved.png");
    ASSERT_TRUE(saveThroughDialog(s, file));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(pngcheck(s, file));
    const QImage saved(file, "PNG");
    ASSERT_EQ(saved.size(), selection.size());
    EXPECT_EQ(differencesOutside(saved, pattern, selection.topLeft(), QRect()), 0);
}

// A copy made while the user looks at the marked selection holds what a save of the same marks
// writes, text included: the agent paints both as the editor paints, whichever thread encodes. The
// agent is started afresh, so that the copy is of the first text it lays out, and a later editor's
// copy of the same marks, after the save dialog, is the same picture too.
TEST(ExportE2ETest, ACopyAfterAPauseHoldsWhatASaveOfTheSameMarksWrites) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_TRUE(s.startAgent()) << s.error().toStdString();
    // The same marks every time: the field has the keyboard before the text is typed, and the text
    // before Escape (which keeps it) ends the typing; a key a slow agent took before the field
    // opened would choose a tool instead.
    const auto markUp = [&] {
        const QImage pattern = openWithSelection(s, selection, 3);
        if (pattern.isNull() || !s.key("t") || !s.xdotool({"mousemove", "260", "200", "click", "1"})) return false;
        QThread::msleep(300);
        if (!s.xdotool({"type", "--delay", "20", "Glimmerly"})) return false;
        QThread::msleep(300);
        return s.key("Escape");
    };
    const auto copied = [&](int pauseMs) {
        if (!markUp()) return QImage();
        QThread::msleep(pauseMs);
        QByteArray png;
        if (!s.key("Return") || !XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })
            || s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png) != 0)
            return QImage();
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    };
    // Longer than the editor waits before it copies a selection at rest.
    const QImage pasted = copied(800);
    ASSERT_EQ(pasted.size(), selection.size()) << "no copy";
    EXPECT_GT(differencesOutside(pasted, Pattern::make(s.screenRect(), {monitor}, 3), selection.topLeft(), QRect()), 50)
        << "the text is in the picture";

    ASSERT_TRUE(markUp()) << "no editor";
    const QString file = QDir(s.homeDir()).filePath("saved-text.png");
    ASSERT_TRUE(saveThroughDialog(s, file));
    EXPECT_EQ(pasted, QImage(file, "PNG").convertToFormat(QImage::Format_RGB32)) << "the save differs from the copy";
    EXPECT_EQ(pasted, copied(0)) << "a later editor's copy differs from the first";
}

TEST(ExportE2ETest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheEditor) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_FALSE(openWithSelection(s, selection, 3).isNull()) << "no editor";
    const QList<XWindow> overlays = s.agentWindows();
    const auto isNew = [&](const QList<XWindow>& known) {
        return [&s, known] {
            for (const XWindow& w : s.agentWindows())
                if (std::none_of(known.begin(), known.end(), [&](const XWindow& k) { return k.id == w.id; }))
                    return true;
            return false;
        };
    };
    ASSERT_TRUE(s.key("ctrl+s"));
    ASSERT_TRUE(XSession::waitUntil(isNew(overlays))) << "no dialog";
    const QList<XWindow> withDialog = s.agentWindows();
    // No one may create files in /proc, whatever the permission bits say (the tests may run as root).
    ASSERT_TRUE(typePath(s, "/proc/Captura.png"));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil(isNew(withDialog))) << "no alert";
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == overlays.size() + 1; }))
        << "the dialog gave way to the alert";
    // The alert takes the keyboard a moment after it is mapped.
    EXPECT_TRUE(XSession::waitUntil([&] {
        return s.inputFocus() != 0 && !s.focusIn(overlays) && s.focusIn(s.agentWindows());
    })) << "the alert did not take the keyboard";
    ASSERT_TRUE(s.key("Return"));  // dismisses the alert
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == overlays.size(); }));
    EXPECT_FALSE(QFile::exists("/proc/Captura.png"));
    // The keyboard comes back to the editor once the alert has gone; a window manager may hand it
    // over a moment after the alert's window is unmapped.
    const auto editorHasFocus = [&] {
        QByteArray out;
        if (s.run("xdotool", {"getwindowfocus"}, &out) != 0) return false;
        const qulonglong focus = out.trimmed().toULongLong();
        return std::any_of(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.id == focus; });
    };
    EXPECT_TRUE(XSession::waitUntil(editorHasFocus)) << "the keyboard did not come back to the editor";
    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
}

// The X server's time now, from the notification of a property change on a window of our own.
xcb_timestamp_t serverTime(XSession& s) {
    xcb_connection_t* c = s.connection();
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, s.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "t");
    xcb_flush(c);
    xcb_timestamp_t time = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (property) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        free(event);
        if (property) break;
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return time;
}

// The X server refuses the agent's claim on the clipboard: a notification sent to the editor's
// window carries a time a moment ahead of the server's, which the agent then claims with, and the
// server ignores a claim from the future. The copy is logged as failed and the editor stays, with
// the capture, so that a later Return, once that moment has passed, copies it.
TEST(ExportE2ETest, ACopyTheClipboardRefusesKeepsTheEditor) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_FALSE(openWithSelection(s, selection, 4).isNull()) << "no editor";
    const QList<XWindow> overlays = s.agentWindows();
    ASSERT_FALSE(overlays.isEmpty());
    const int copiesBefore = s.countLog("copiado 400x300");
    // Another program owns the clipboard (the agent may still own it from an earlier copy, and an
    // owner's refused claim changes nothing). xclip stays in the background until it loses it.
    ASSERT_EQ(s.run("sh", {"-c", "printf taken | xclip -selection clipboard -i"}), 0);

    constexpr xcb_timestamp_t aheadMs = 1500;
    xcb_property_notify_event_t notify{};
    notify.response_type = XCB_PROPERTY_NOTIFY;
    notify.window = overlays.front().id;
    notify.atom = XCB_ATOM_WM_NAME;
    notify.time = serverTime(s) + aheadMs;
    notify.state = XCB_PROPERTY_NEW_VALUE;
    xcb_send_event(s.connection(), false, notify.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    s.sync();
    QElapsedTimer sent;
    sent.start();
    ASSERT_TRUE(s.key("Return"));

    ASSERT_TRUE(XSession::waitUntil([&] { return s.countLog("copiado 400x300") > copiesBefore; }));
    const QString line = s.logLines().filter("copiado 400x300").last();
    EXPECT_TRUE(line.endsWith(" -> FALLO")) << line.toStdString();
    QThread::msleep(700);  // well past the 0.35 s after which a copy closes the editor
    EXPECT_EQ(s.agentWindows().size(), overlays.size()) << "the editor closed and the capture was lost";

    QThread::msleep(std::max<qint64>(0, qint64(aheadMs) + 100 - sent.elapsed()));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the second copy did not close";
    EXPECT_TRUE(s.logLines().filter("copiado 400x300").last().endsWith(" -> OK"));
    QByteArray targets;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets), 0);
    EXPECT_TRUE(targets.contains("image/png\n")) << targets.constData();
}

// The print dialog shows above the editor; Escape there returns to the editor as it was, with the
// keyboard; Return prints (to a PDF file in the home folder: this machine has no printer) and ends
// the capture.
TEST(ExportE2ETest, ACancelledPrintReturnsToTheEditor) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_FALSE(openWithSelection(s, selection, 5).isNull()) << "no editor";
    const QList<XWindow> overlays = s.agentWindows();
    const auto isOverlay = [&](xcb_window_t id) {
        return std::any_of(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.id == id; });
    };
    // The dialog is up and has the keyboard.
    const auto dialogOpen = [&] {
        const QList<XWindow> now = s.agentWindows();
        return now.size() == overlays.size() + 1 && !isOverlay(s.inputFocus());
    };
    ASSERT_TRUE(s.key("ctrl+p"));
    ASSERT_TRUE(XSession::waitUntil(dialogOpen)) << "no print dialog above the editor";
    ASSERT_TRUE(s.key("Escape"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == overlays.size(); }))
        << "the dialog stayed, or the editor went with it";
    EXPECT_TRUE(XSession::waitUntil([&] { return isOverlay(s.inputFocus()); }))
        << "the keyboard did not come back to the editor";

    const QString pdf = QDir(s.environment().value("HOME")).filePath("print.pdf");
    QFile::remove(pdf);
    ASSERT_TRUE(s.key("ctrl+p"));
    ASSERT_TRUE(XSession::waitUntil(dialogOpen)) << "the editor did not take ctrl+p after the cancel";
    ASSERT_TRUE(s.key("Return"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "printing did not end the capture";
    ASSERT_TRUE(XSession::waitUntil([&] { return QFileInfo(pdf).size() > 0; })) << "nothing was printed";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

// Opens the save dialog over a fresh editor; false when either did not come up or the dialog has
// not taken the keyboard.
bool openSaveDialog(XSession& s, int variant, QList<XWindow>* overlays) {
    if (openWithSelection(s, selection, variant).isNull()) return false;
    *overlays = s.agentWindows();
    if (!s.key("ctrl+s")) return false;
    return XSession::waitUntil([&] {
        const xcb_window_t focus = s.inputFocus();
        return s.agentWindows().size() == overlays->size() + 1
               && std::none_of(overlays->begin(), overlays->end(), [&](const XWindow& w) { return w.id == focus; });
    });
}

// The save dialog is an ordinary window of the desktop: under a window manager it has a title bar
// and moves when its title is dragged; with or without one it shows above the editor, which stays
// behind it, and holds the keyboard, also after the move.
TEST(ExportE2ETest, TheSaveDialogIsAnOrdinaryWindowAboveTheEditor) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    QList<XWindow> overlays;
    ASSERT_TRUE(openSaveDialog(s, 8, &overlays)) << "no save dialog";
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 8);
    const auto dialog = [&] {
        for (const XWindow& w : s.agentWindows())
            if (std::none_of(overlays.begin(), overlays.end(), [&](const XWindow& o) { return o.id == w.id; }))
                return w;
        return XWindow{};
    };
    // Where the dialog stands the screen shows the dialog, not the frozen picture under the scrim.
    const auto showsDialog = [&](const QRect& at) {
        return Pattern::compare(s.screenshot(), pattern, at.adjusted(8, 8, -8, -8)).fraction < 0.5;
    };
    XWindow before = dialog();
    ASSERT_NE(before.id, 0u);
    EXPECT_TRUE(XSession::waitUntil([&] { return showsDialog(dialog().geometry); })) << "the dialog is not in view";

    if (GLIMMERLY_E2E_WINDOW_MANAGER) {
        const QMargins frame = s.frameExtents(before.id);
        ASSERT_GT(frame.top(), 8) << "the dialog has no title bar";
        const QPoint title(before.geometry.center().x(), before.geometry.top() - frame.top() / 2);
        const QPoint to = title + QPoint(-120, 90);
        // A hand's pace, so that the window manager sees each step of the drag before the release.
        ASSERT_TRUE(s.xdotool({"mousemove", QString::number(title.x()), QString::number(title.y()), "mousedown", "1",
                               "sleep", "0.1", "mousemove", QString::number(title.x() - 40),
                               QString::number(title.y() + 30), "sleep", "0.1", "mousemove", QString::number(to.x()),
                               QString::number(to.y()), "sleep", "0.2", "mouseup", "1"}));
        // Where the drag took it, give or take the window manager's snapping to edges.
        const QPoint wanted = before.geometry.topLeft() + to - title;
        EXPECT_TRUE(XSession::waitUntil([&] { return (dialog().geometry.topLeft() - wanted).manhattanLength() <= 24; }))
            << "the dialog did not move with its title";
        EXPECT_TRUE(XSession::waitUntil([&] { return showsDialog(dialog().geometry); }))
            << "the moved dialog went under the editor";
    }
    EXPECT_EQ(s.agentWindows().size(), overlays.size() + 1) << "the editor went";
    const QString file = QDir(s.homeDir()).filePath("moved.png");
    ASSERT_TRUE(typePath(s, file));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the keys did not reach the dialog";
    EXPECT_TRUE(pngcheck(s, file));
}

// A double quote is part of the name, not the start of a list of names.
TEST(ExportE2ETest, ATypedNameWithAQuoteIsTheNameWritten) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QDir home(s.environment().value("HOME"));
    ASSERT_TRUE(home.mkpath("q"));
    QList<XWindow> overlays;
    ASSERT_TRUE(openSaveDialog(s, 6, &overlays)) << "no save dialog";
    // From the home folder: the dialog opens in the folder last saved into.
    ASSERT_TRUE(typePath(s, "~/q/a\"b.png"));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
    EXPECT_TRUE(QFile::exists(home.filePath("q/a\"b.png")));
    EXPECT_TRUE(pngcheck(s, home.filePath("q/a\"b.png")));
    EXPECT_FALSE(QFile::exists(home.filePath("b.png"))) << "saved under another name";
}

// No to the replace question, with the keyboard: the dialog has the keyboard again, and a new
// name typed there saves.
TEST(ExportE2ETest, NoToReplaceGivesTheKeyboardBackToTheDialog) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QDir home(s.environment().value("HOME"));
    const QString existing = home.filePath("existing.png");
    const QString other = home.filePath("other.png");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QFile::remove(other);
    QList<XWindow> overlays;
    ASSERT_TRUE(openSaveDialog(s, 7, &overlays)) << "no save dialog";
    const QList<XWindow> withDialog = s.agentWindows();
    ASSERT_TRUE(typePath(s, existing));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == withDialog.size() + 1; }))
        << "no replace question";
    const auto isDialog = [&](xcb_window_t id) {
        return std::any_of(withDialog.begin(), withDialog.end(), [&](const XWindow& w) { return w.id == id; })
               && std::none_of(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.id == id; });
    };
    ASSERT_TRUE(XSession::waitUntil([&] {
        return !s.agentWindows().isEmpty() && s.inputFocus() != 0 && !isDialog(s.inputFocus());
    })) << "the question did not take the keyboard";
    ASSERT_TRUE(s.key("Escape"));  // No
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == withDialog.size(); }));
    EXPECT_TRUE(XSession::waitUntil([&] { return isDialog(s.inputFocus()); }))
        << "the keyboard did not come back to the dialog";
    ASSERT_TRUE(typePath(s, other));
    ASSERT_TRUE(s.key("Return"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
    EXPECT_TRUE(pngcheck(s, other));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep") << "No replaced the file";
}

// A disk that takes only part of the file, and a full disk with a picture small enough to sit in a
// writer's buffer until its last flush: nothing is left behind, and the alert gives the system's
// reason (read back from the log, which has the alert's reason too). The agent saving there runs
// with a small tmpfs mounted in a namespace of its own; the session's own agent comes back
// afterwards.
TEST(ExportE2ETest, AFullDiskSaysSo) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QString full = QDir(s.homeDir()).filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    struct Restore {
        XSession& s;
        ~Restore() { s.startAgent(); }
    } restore{s};
    // A desktop of noise, whose picture no compression makes smaller than the room left.
    QImage noise(s.screenRect().size(), QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) line[x] = 0xff000000u | (uint32_t(x * 2654435761u ^ y * 40503u) >> 8);
    }
    ASSERT_TRUE(s.paintRoot(noise));
    struct Case {
        const char* what;
        qint64 filled;  // bytes of the 64 KB disk taken before the save
        QRect selection;
    };
    const Case cases[] = {
        {"half full, a large picture", 32 * 1024, selection},
        {"full, a small picture", 64 * 1024, QRect(QPoint(200, 150), QSize(40, 40))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s.startAgent({}, SmallDisk::prefix(full, 64 * 1024, c.filled))) << s.error().toStdString();
        const QString onDisk = SmallDisk::seenBy(s.agentPid(), full);
        ASSERT_TRUE(XSession::waitUntil([&] { return QFileInfo::exists(onDisk + "/relleno"); }))
            << "the agent does not see the small disk";
        const QString target = QDir(full).filePath("Captura.png");
        ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
        ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }));
        const QList<XWindow> overlays = s.agentWindows();
        ASSERT_TRUE(drag(s, c.selection.topLeft(), c.selection.bottomRight() + QPoint(1, 1)));
        ASSERT_TRUE(s.key("ctrl+s"));
        ASSERT_TRUE(XSession::waitUntil([&] {
            const xcb_window_t focus = s.inputFocus();
            return s.agentWindows().size() == overlays.size() + 1
                   && std::none_of(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.id == focus; });
        })) << "no save dialog";
        ASSERT_TRUE(typePath(s, target));
        const auto failuresLogged = [&] { return s.logLines().filter("guardado fallido: ").size(); };
        const qsizetype earlier = failuresLogged();
        ASSERT_TRUE(s.key("Return"));
        // The dialog alone also makes one window more than the overlays: the failure is waited for
        // in the log, and then the alert in the dialog's place.
        ASSERT_TRUE(XSession::waitUntil([&] { return failuresLogged() > earlier; })) << "no failure logged";
        ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == overlays.size() + 1; })) << "no alert";
        const QStringList failures = s.logLines().filter("guardado fallido: ");
        EXPECT_EQ(failures.last().toStdString(),
                  ("guardado fallido: " + target + ": No space left on device").toStdString());
        EXPECT_EQ(QDir(onDisk).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "relleno")
            << "something was left behind";
        // Once the alert has the keyboard.
        XSession::waitUntil([&] {
            const xcb_window_t focus = s.inputFocus();
            return std::none_of(overlays.begin(), overlays.end(), [&](const XWindow& w) { return w.id == focus; });
        });
        ASSERT_TRUE(s.key("Return"));  // dismisses the alert
        ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == overlays.size(); }));
        ASSERT_TRUE(s.key("Escape"));
        EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }));
    }
}

// A drag from the middle to each corner pixel of the display takes in that pixel: a quarter of
// the display, in pixels, at every scale.
TEST(ExportE2ETest, ADragToACornerTakesInTheLastPixel) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QPoint middle = monitor.center() + QPoint(1, 1);  // (640, 360)
    const QString quarter = QString("copiado %1x%2 png=").arg(monitor.width() / 2).arg(monitor.height() / 2);
    for (const QPoint corner : {monitor.bottomRight(), monitor.topLeft(), monitor.topRight(), monitor.bottomLeft()}) {
        SCOPED_TRACE(QString("to %1,%2").arg(corner.x()).arg(corner.y()).toStdString());
        ASSERT_TRUE(s.paintRoot(Pattern::make(s.screenRect(), {monitor}, 9)));
        ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
        ASSERT_TRUE(XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }));
        const int before = s.countLog("copiado ");
        ASSERT_TRUE(drag(s, middle, corner));
        ASSERT_TRUE(s.key("Return"));
        ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
        ASSERT_TRUE(XSession::waitUntil([&] { return s.countLog("copiado ") > before; }));
        EXPECT_TRUE(s.logLines().filter("copiado ").last().startsWith(quarter))
            << s.logLines().filter("copiado ").last().toStdString();
    }
}

// A click with the line tool leaves a dot, as the pencil's click does, in the copied image.
TEST(ExportE2ETest, ALineToolClickPaintsADot) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QImage pattern = openWithSelection(s, selection, 10);
    ASSERT_FALSE(pattern.isNull()) << "no editor";
    ASSERT_TRUE(s.key("l"));
    const QPoint click(400, 300);
    ASSERT_TRUE(s.xdotool({"mousemove", QString::number(click.x()), QString::number(click.y()), "click", "1"}));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
    QByteArray png;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0);
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_EQ(image.size(), selection.size());
    const int reach = int(4 * GLIMMERLY_E2E_SCALE);  // a 3-point dot and its antialiasing
    const QRect dot(click - QPoint(reach, reach), click + QPoint(reach, reach));
    EXPECT_GT(differencesOutside(image, pattern, selection.topLeft(), QRect()), 0) << "no dot";
    EXPECT_EQ(differencesOutside(image, pattern, selection.topLeft(), dot), 0) << "marks away from the click";
}
