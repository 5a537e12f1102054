// A desktop that offers applications no global shortcuts: a headless sway (no GlobalShortcuts
// portal), started around this program by headless-sway-session.sh. The agent must say so, with
// the command to bind in sway's own configuration, in a dialog whose default button copies that
// command (read back with wl-paste), and only once per installation: the next start only logs it,
// and its tray menu offers "How to set a shortcut…" (not "Retry the shortcut"), which tells it again.
// The headless sway runs no panel: this program stands in for the tray's StatusNotifierWatcher on
// the session's bus and clicks the item through the menu the agent exports (com.canonical.dbusmenu),
// as a panel does; the item, its menu and the agent are the real ones.
#include "AgentProcess.h"
#include "Polling.h"
#include "StatusNotifierWatcher.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The watcher answers from a thread of its own, while the test waits on processes: the agent asks
// it synchronously as it starts.
class Tray : public QThread {
public:
    Tray() {
        start();
        pollUntil([&] { return ready.loadAcquire() != 0; }, 5000);
    }
    ~Tray() override {
        quit();
        wait();
    }
    QStringList items() const { return watcher ? watcher->registeredItems() : QStringList(); }
    bool serving() const { return ready.loadAcquire() == 1; }

private:
    void run() override {
        QObject root;
        watcher = new StatusNotifierWatcher(&root);
        QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "tray");
        const bool ok =
            bus.registerObject("/StatusNotifierWatcher", &root) && bus.registerService("org.kde.StatusNotifierWatcher");
        ready.storeRelease(ok ? 1 : 2);
        if (ok) exec();
        bus.unregisterService("org.kde.StatusNotifierWatcher");
        watcher = nullptr;
        QDBusConnection::disconnectFromBus("tray");
    }
    QAtomicInt ready;
    StatusNotifierWatcher* watcher = nullptr;
};

struct MenuItem {
    int id = 0;
    QString label;
    bool visible = true;
};

// The items of the menu the agent's tray item exports, in order, and the menu's object path.
std::vector<MenuItem> trayMenu(const QString& item, QString* menuPath) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage get =
        QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << QString("Menu");
    const QDBusMessage path = bus.call(get, QDBus::Block, 5000);
    if (path.type() != QDBusMessage::ReplyMessage) return {};
    *menuPath = qdbus_cast<QDBusObjectPath>(path.arguments().value(0).value<QDBusVariant>().variant()).path();
    QDBusMessage layout = QDBusMessage::createMethodCall(item, *menuPath, "com.canonical.dbusmenu", "GetLayout");
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = bus.call(layout, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    // (u revision, (i id, a{sv} properties, av children)).
    const QDBusArgument root = reply.arguments().value(1).value<QDBusArgument>();
    std::vector<MenuItem> list;
    int rootId = 0;
    QVariantMap rootProperties;
    root.beginStructure();
    root >> rootId >> rootProperties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        root >> child;
        const QDBusArgument node = child.variant().value<QDBusArgument>();
        MenuItem m;
        QVariantMap properties;
        node.beginStructure();
        node >> m.id >> properties;
        node.endStructure();
        m.label = properties.value("label").toString().remove('&');
        m.visible = properties.value("visible", true).toBool();
        list.push_back(m);
    }
    root.endArray();
    root.endStructure();
    return list;
}

const MenuItem* find(const std::vector<MenuItem>& menu, const QString& label) {
    for (const MenuItem& m : menu)
        if (m.label == label) return &m;
    return nullptr;
}

// Long enough for the agent's start: it asks the portal about global shortcuts first and waits up
// to 10 s for the answer, which a portal that is still starting on a loaded machine gives late.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    return pollUntil(condition, timeoutMs);
}

int run(const QProcessEnvironment& env, const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(10000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Whether a window of the process `pid` is on the desktop, other than full screen.
bool windowOf(const QProcessEnvironment& env, qint64 pid) {
    QByteArray json;
    if (run(env, "swaymsg", {"-r", "-t", "get_tree"}, &json) != 0) return false;
    const std::function<bool(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node.value("pid").toInteger() == pid && node.value("fullscreen_mode").toInt() == 0) return true;
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(key).toArray())
                if (find(child.toObject())) return true;
        return false;
    };
    return find(QJsonDocument::fromJson(json).object());
}

TEST(ShortcutAdvice, SwayIsAdvisedOnceWithTheCommandToBindAndItsCopyThenFromTheTray) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("SWAYSOCK")) << "not inside the headless sway session";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    // The agent starts as it has started before: without the first start's word.
    QSettings(home.path() + "/config/Glimmerly/Glimmerly.ini", QSettings::IniFormat)
        .setValue("bienvenidaMostrada", true);
    env.insert("GLIMMERLY_IDIOMA", "en");
    env.remove("GLIMMERLY_BACKEND");
    const QString command = QString(GLIMMERLY_BIN) + " --capture";
    const QString logPath = home.path() + "/state/Glimmerly/Glimmerly.log";
    const auto log = [&] {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString advice = "atajo: este escritorio no ofrece atajos globales a las aplicaciones; enlaza \"" + command;

    const Tray tray;
    ASSERT_TRUE(tray.serving()) << "the tray's watcher could not take its name";
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "second start");
        QFile::remove(logPath);
        AgentProcess agent;
        agent.setProcessEnvironment(env);
        agent.start(GLIMMERLY_BIN, {});
        ASSERT_TRUE(agent.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return log().contains(advice); })) << log().toStdString();
        if (first) {
            ASSERT_TRUE(waitUntil([&] { return windowOf(env, agent.processId()); })) << "no advice on the desktop";
            // Return chooses the default button, which copies the command.
            ASSERT_EQ(run(env, "wtype", {"-s", "300", "-k", "Return"}), 0);
            EXPECT_TRUE(waitUntil([&] { return log().contains("orden de captura copiada"); })) << log().toStdString();
            QByteArray pasted;
            EXPECT_EQ(run(env, "wl-paste", {"-n"}, &pasted), 0);
            EXPECT_EQ(QString::fromUtf8(pasted), command);
            EXPECT_TRUE(waitUntil([&] { return !windowOf(env, agent.processId()); })) << "the advice stayed open";
        } else {
            QThread::msleep(1500);
            EXPECT_FALSE(windowOf(env, agent.processId())) << "the advice was shown again";
            // The tray's menu tells it again; no retry is offered, since none can help.
            // The first start's item went with its agent: this one registered last.
            ASSERT_TRUE(waitUntil([&] { return tray.items().size() == 2; })) << "the agent registered no tray item";
            std::vector<MenuItem> menu;
            QString menuPath;
            ASSERT_TRUE(waitUntil([&] {
                menu = trayMenu(tray.items().last(), &menuPath);
                return find(menu, "How to set a shortcut…") != nullptr;
            })) << "no \"How to set a shortcut…\" in the tray menu: "
                << [&] {
                       QStringList labels;
                       for (const MenuItem& m : menu) labels << m.label;
                       return labels.join(" | ").toStdString();
                   }();
            EXPECT_TRUE(find(menu, "How to set a shortcut…")->visible);
            const MenuItem* retry = find(menu, "Retry the shortcut");
            EXPECT_TRUE(retry == nullptr || !retry->visible) << "a retry is offered where none can help";
            QDBusMessage click =
                QDBusMessage::createMethodCall(tray.items().last(), menuPath, "com.canonical.dbusmenu", "Event");
            click << find(menu, "How to set a shortcut…")->id << QString("clicked")
                  << QVariant::fromValue(QDBusVariant(QString())) << 0u;
            ASSERT_EQ(QDBusConnection::sessionBus().call(click, QDBus::Block, 5000).type(), QDBusMessage::ReplyMessage);
            ASSERT_TRUE(waitUntil([&] { return windowOf(env, agent.processId()); })) << "the item showed no advice";
            const qsizetype copiedBefore = log().count("orden de captura copiada");
            ASSERT_EQ(run(env, "wtype", {"-s", "300", "-k", "Return"}), 0);
            EXPECT_TRUE(waitUntil([&] { return log().count("orden de captura copiada") > copiedBefore; }))
                << log().toStdString();
            EXPECT_TRUE(waitUntil([&] { return !windowOf(env, agent.processId()); })) << "the advice stayed open";
        }
        EXPECT_EQ(run(env, GLIMMERLY_BIN, {"--quit"}), 0);
        EXPECT_TRUE(agent.ended());
    }
}

}  // namespace
