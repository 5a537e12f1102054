// The capture shortcut through the real GlobalShortcuts portal of KDE Plasma (xdg-desktop-portal-kde
// on a headless KWin, started around this program by headless-kwin-session.sh): the agent registers
// its shortcut with the portal, and when KWin's shortcut service fires it, the portal's Activated
// signal reaches the agent as a press. KWin's shortcut service is asked to fire it over D-Bus
// (invokeShortcut), the way its own key handling does, since no keyboard drives a virtual KWin.
#include "AgentProcess.h"
#include "Polling.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
    return pollUntil(condition, timeoutMs, 100);
}

QDBusMessage call(const QString& path, const QString& interface, const QString& member,
                  const QList<QVariant>& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall("org.kde.kglobalaccel", path, interface, member);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
}

// The component of KWin's shortcut service that holds a shortcut named "capture": the portal makes
// one per session.
QString captureComponent() {
    const QDBusMessage all = call("/kglobalaccel", "org.kde.KGlobalAccel", "allComponents");
    const QList<QDBusObjectPath> list = qdbus_cast<QList<QDBusObjectPath>>(all.arguments().value(0));
    for (const QDBusObjectPath& p : list) {
        const QDBusMessage names = call(p.path(), "org.kde.kglobalaccel.Component", "shortcutNames");
        if (names.arguments().value(0).toStringList().contains("capture")) return p.path();
    }
    return {};
}

TEST(KdeGlobalShortcuts, TheAgentRegistersWithThePortalAndAnActivationIsAPress) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) << "not inside the KWin session";
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/state");
    QDir().mkpath(home.path() + "/config");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("GLIMMERLY_IDIOMA", "en");
    // The agent starts as it has started before: without the first start's word.
    QSettings(home.path() + "/config/Glimmerly/Glimmerly.ini", QSettings::IniFormat)
        .setValue("bienvenidaMostrada", true);
    const QString logPath = home.path() + "/state/Glimmerly/Glimmerly.log";
    const auto logHas = [&](const QString& part) {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(part);
    };
    const auto log = [&] {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(no log)");
    };

    AgentProcess agent;
    agent.setProcessEnvironment(env);
    agent.start(GLIMMERLY_BIN, {});
    ASSERT_TRUE(agent.waitForStarted(5000));
    struct Stop {
        AgentProcess& agent;
        QProcessEnvironment env;
        ~Stop() {
            QProcess quit;
            quit.setProcessEnvironment(env);
            quit.start(GLIMMERLY_BIN, {"--quit"});
            EXPECT_TRUE(quit.waitForFinished(5000) && quit.exitCode() == 0) << "--quit found no agent";
            EXPECT_TRUE(agent.ended());
        }
    } stop{agent, env};

    EXPECT_TRUE(waitUntil([&] { return logHas("atajo: backend portal"); })) << log();
    ASSERT_TRUE(waitUntil([&] { return logHas("registro de atajo Shift+Super+X -> OK"); })) << log();
    QString component;
    ASSERT_TRUE(waitUntil([&] { return !(component = captureComponent()).isEmpty(); }))
        << "KWin's shortcut service holds no \"capture\" shortcut";
    const QDBusMessage fired =
        call(component, "org.kde.kglobalaccel.Component", "invokeShortcut", {QString("capture"), QString("default")});
    ASSERT_EQ(fired.type(), QDBusMessage::ReplyMessage) << fired.errorMessage().toStdString();
    EXPECT_TRUE(waitUntil([&] { return logHas("atajo pulsado"); })) << log();
}

}  // namespace
