// Saving without the dialog in the running agent under openbox: with "Save without asking" set,
// Ctrl+S writes straight into the saving folder under the pattern's next free name and the editor
// closes; Ctrl+Shift+S asks all the same, and the dialog opens in the folder last saved into, after
// a restart too. After each save the desktop's notification service is told where the file went;
// built with GLIMMERLY_E2E_TRAY, the desktop has no such service but a tray (trayer), and the tray
// icon's message says it instead.
// No desktop's notification service can run here (their daemons need the whole session), so this
// test stands in for one itself on a private session bus, as org.freedesktop.Notifications: the
// bus, the calls and the agent are the real ones. It also stands in for xdg-open (a script first
// on the agent's PATH that writes down its arguments), since no file manager runs here either.
#include "XSession.h"
#include "XSessionEnvironment.h"

#include "settings/Prefs.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

// What the service was asked to show.
struct Shown {
    uint id = 0;
    QString summary, body;
    QStringList actions;
};

// The service's side of the protocol, as much as a client uses: notifications are taken and
// numbered; the test chooses their actions.
class NotificationService : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationService(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QList<Shown> shown;

    void choose(uint id, const QString& action) { emit ActionInvoked(id, action); }

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        shown.append({uint(shown.size() + 1), summary, body, actions});
        return uint(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);
};

namespace {

const QRect monitor(0, 0, 1024, 600);
const QRect selection(QPoint(200, 150), QPoint(439, 309));  // 240 × 160 pixels

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.windowManager = true;
    o.tray = GLIMMERLY_E2E_TRAY;
    o.startAgent = false;
    return o;
}()));

// The private bus, the service on it and the agent, shared by the tests in their order.
struct Desktop {
    QProcess daemon;
    QObject root;
    NotificationService* service = nullptr;
    QString address;
    QString saving, elsewhere, opened;
};
std::unique_ptr<Desktop> desktop;

// Waits, answering the agent's calls on the bus meanwhile.
bool serving(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return XSession::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

// The agent's windows but the tray icon's message, which stays up a while after a save.
QList<XWindow> editorWindows(XSession& s) {
    QList<XWindow> editor;
    for (const XWindow& w : s.agentWindows())
        if (w.geometry == monitor || w.name == "Save") editor.append(w);
    return editor;
}

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

// Opens the editor and drags out the selection; the number of the editor's windows, 0 when it did
// not open.
qsizetype openEditor(XSession& s) {
    QList<XWindow> overlays;
    if (s.runGlimmerly({"--capture"}) != 0 || !serving([&] { return !(overlays = editorWindows(s)).isEmpty(); }))
        return 0;
    return drag(s, selection.topLeft(), selection.bottomRight() + QPoint(1, 1)) ? overlays.size() : 0;
}

bool editorClosed(XSession& s) {
    return serving([&] { return editorWindows(s).isEmpty(); });
}

// Saves through the dialog that Ctrl+Shift+S opens, as `typed`: true once the editor has closed.
bool saveAsking(XSession& s, const QString& typed) {
    const qsizetype overlays = openEditor(s);
    return overlays > 0 && s.key("ctrl+shift+s") && serving([&] { return editorWindows(s).size() > overlays; })
           && s.key("ctrl+a") && s.xdotool({"type", "--delay", "5", typed}) && s.key("Return") && editorClosed(s);
}

// The tray icon's message: the agent's one window that is neither the editor nor its dialog.
std::optional<XWindow> trayMessage(XSession& s) {
    for (const XWindow& w : s.agentWindows())
        if (w.geometry != monitor && w.name != "Save") return w;
    return std::nullopt;
}

// Told through the notification service (or, with a tray, the tray icon): the agent's log says
// so once it has the service's answer, and with it the notification's number.
bool notified(XSession& s, qsizetype count, const QString& summary) {
    const QString how = GLIMMERLY_E2E_TRAY ? "aviso: bandeja: " : "aviso: notificacion: ";
    return serving([&] { return desktop->service->shown.size() >= count || GLIMMERLY_E2E_TRAY; })
           && serving([&] { return s.countLog(how + summary) == 1; });
}

QString today() { return QDate::currentDate().toString("yyyyMMdd"); }

struct SavingE2E : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
        if (desktop) return;
        desktop = std::make_unique<Desktop>();
        Desktop& d = *desktop;
        d.address = "unix:path=" + s.homeDir() + "/bus";
        d.daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + d.address});
        ASSERT_TRUE(d.daemon.waitForStarted(5000)) << "dbus-daemon did not start (Debian package dbus-daemon)";
        ASSERT_TRUE(XSession::waitUntil([&] { return QFile::exists(s.homeDir() + "/bus"); }));
        QDBusConnection bus = QDBusConnection::connectToBus(d.address, "notifications");
        ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        d.service = new NotificationService(&d.root);
        if (!GLIMMERLY_E2E_TRAY) {
            ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &d.root));
            ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
        }

        // A folder name no shell would read as one word: xdg-open must get it as one argument.
        d.saving = s.homeDir() + "/Mis capturas $(touch hecho) 'x'";
        d.elsewhere = s.homeDir() + "/Otra";
        d.opened = s.homeDir() + "/xdg-open-argumentos";
        ASSERT_TRUE(QDir().mkpath(d.elsewhere));
        const QString bin = s.homeDir() + "/bin";
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile script(bin + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(d.opened) + "'\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFile::ExeOwner));

        s.setVariable("DBUS_SESSION_BUS_ADDRESS", d.address);
        s.setVariable("PATH", bin + ":" + s.environment().value("PATH"));
        s.setVariable("GLIMMERLY_IDIOMA", "en");
        qputenv("XDG_CONFIG_HOME", s.environment().value("XDG_CONFIG_HOME").toLocal8Bit());
        ASSERT_EQ(Prefs::setSaveWithoutAsking(true), std::nullopt);
        ASSERT_EQ(Prefs::setSaveFolder(d.saving), std::nullopt);  // missing: made by the first save
        ASSERT_EQ(Prefs::setNamePattern("prueba %Y%m%d-%n.jpg"), std::nullopt);
        ASSERT_TRUE(s.startAgent());
    }
    XSession& s = session();
};

TEST_F(SavingE2E, CtrlSWritesStraightIntoTheFolderUnderTheNextFreeNameAndSaysWhere) {
    Desktop& d = *desktop;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const QString dayBefore = today();
        ASSERT_GT(openEditor(s), 0) << "no editor";
        ASSERT_TRUE(s.key("ctrl+s"));
        EXPECT_TRUE(editorClosed(s)) << "the editor stayed, or a dialog opened";
        // Saved around midnight, the name has either day.
        QString name;
        ASSERT_TRUE(serving([&] {
            for (const QString& day : {dayBefore, today()}) {
                name = QStringLiteral("prueba %1-%2.jpg").arg(day).arg(n);
                if (QFile::exists(d.saving + "/" + name)) return true;
            }
            return false;
        })) << QDir(d.saving).entryList(QDir::Files).join(", ").toStdString();
        QImageReader reader(d.saving + "/" + name);
        EXPECT_EQ(reader.format(), "jpeg") << "the pattern's extension names the format";
        EXPECT_EQ(reader.size(), selection.size());

        ASSERT_TRUE(notified(s, n, "Saved to " + name)) << "the notification was not shown";
        if (GLIMMERLY_E2E_TRAY) {
            EXPECT_TRUE(serving([&] { return trayMessage(s).has_value(); })) << "no message from the tray icon";
            continue;
        }
        const Shown& shown = d.service->shown.last();
        EXPECT_EQ(shown.summary.toStdString(), ("Saved to " + name).toStdString());
        EXPECT_EQ(shown.body, d.saving);
        EXPECT_EQ(shown.actions.value(1), "Open Folder");
    }
    EXPECT_EQ(QDir(d.saving).entryList(QDir::Files).size(), 2);

    // The notification's action (a click on the tray icon's message) opens the folder, named as
    // one argument.
    if (GLIMMERLY_E2E_TRAY) {
        const std::optional<XWindow> message = trayMessage(s);
        ASSERT_TRUE(message) << "the tray icon's message went too soon";
        ASSERT_TRUE(s.movePointer(message->geometry.center()) && s.xdotool({"click", "1"}));
    } else {
        d.service->choose(d.service->shown.last().id, "default");
    }
    ASSERT_TRUE(serving([&] { return QFile::exists(d.opened); })) << "xdg-open did not run";
    QFile said(d.opened);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(said.readAll()).toStdString(), ("1\n" + d.saving + "\n").toStdString());
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/hecho")) << "a shell read the folder's name";
}

TEST_F(SavingE2E, CtrlShiftSAsksAndTheDialogOpensInTheFolderLastSavedInto) {
    Desktop& d = *desktop;
    const qsizetype before = d.service->shown.size();
    ASSERT_TRUE(saveAsking(s, d.elsewhere + "/elsewhere.png")) << "no dialog, or it did not save";
    EXPECT_EQ(QImage(d.elsewhere + "/elsewhere.png").size(), selection.size());
    EXPECT_TRUE(notified(s, before + 1, "Saved to elsewhere.png"));

    // A bare name lands in the folder the dialog opened in: the last one, not the saving folder.
    ASSERT_TRUE(saveAsking(s, "again.png"));
    EXPECT_TRUE(QFile::exists(d.elsewhere + "/again.png"))
        << QDir(d.saving).entryList(QDir::Files).join(", ").toStdString();

    s.stopAgent();
    ASSERT_TRUE(s.startAgent());
    ASSERT_TRUE(saveAsking(s, "after a restart.png"));
    EXPECT_TRUE(QFile::exists(d.elsewhere + "/after a restart.png")) << "the last folder was not remembered";
}

}  // namespace

#include "SavingE2ETest.moc"
