// The about dialog from the tray menu on a real X display: trayer docks the agent's icon, a right
// click opens its menu, the keyboard chooses "About Glimmerly…", and the dialog opens in the
// interface language (English here), centred on the monitor under the pointer.
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QRect left(0, 0, 1280, 800);
const QRect right(1280, 0, 1280, 800);
// trayer's panel: along the top edge from the left, so that the icon sits at about (14, 14).
const QPoint trayIcon(14, 14);

std::unique_ptr<QProcess> tray;

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {left, right};
    o.beforeAgent = [](XSession& s) {
        tray = std::make_unique<QProcess>();
        tray->setProcessEnvironment(s.environment());
        tray->start(QStringLiteral("trayer"),
                    {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120", "--heighttype",
                     "pixel", "--height", "28", "--SetDockType", "false", "--transparent", "false"});
        tray->waitForStarted(5000);
    };
    return o;
}()));

// Ends trayer with the program, before the display goes.
struct TrayEnd : testing::Environment {
    void TearDown() override {
        if (!tray) return;
        tray->kill();
        tray->waitForFinished(2000);
        tray.reset();
    }
};
const auto* trayEnd = testing::AddGlobalTestEnvironment(new TrayEnd);

QString windowNames(XSession& s) {
    QByteArray names;
    s.run("xdotool", {"search", "--classname", "glimmerly", "getwindowname", "%@"}, &names);
    return QString::fromUtf8(names);
}

}  // namespace

TEST(AboutE2ETest, TheTrayMenuOpensTheAboutDialogOnTheMonitorUnderThePointer) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    ASSERT_TRUE(tray && tray->state() == QProcess::Running) << "trayer did not start";
    // The icon docks a moment after the agent starts: click until the menu opens.
    const bool menu = XSession::waitUntil(
        [&] {
            s.xdotool({"mousemove", QString::number(trayIcon.x()), QString::number(trayIcon.y()), "click", "3"});
            return XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }, std::chrono::milliseconds(700));
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(menu) << "no tray menu";
    // A menu just mapped may not hold the keyboard yet: keys sent before it does are lost.
    ASSERT_TRUE(XSession::waitUntil([&] { return s.keyboardGrabbed(); })) << "the menu did not take the keyboard";
    // Capture, Capture in 3 s, Capture in 10 s, Settings, then About.
    ASSERT_TRUE(s.movePointer(right.center()));
    ASSERT_TRUE(s.xdotool({"key", "Down", "Down", "Down", "Down", "Down", "Return"}));
    ASSERT_TRUE(XSession::waitUntil([&] { return windowNames(s).contains("About Glimmerly\n"); }))
        << windowNames(s).toStdString();

    QList<XWindow> windows;
    ASSERT_TRUE(XSession::waitUntil([&] {
        windows = s.agentWindows();
        return windows.size() == 1;
    })) << "the menu stayed open";
    const QRect dialog = windows.front().geometry;
    EXPECT_LE((dialog.center() - right.center()).manhattanLength(), 4)
        << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
    EXPECT_GT(dialog.width(), 250);
    EXPECT_GT(dialog.height(), 250);

    // It is a picture of the dialog, not an empty window: dark text on its light face.
    const QImage shot = s.screenshot().copy(dialog);
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 200);
}
