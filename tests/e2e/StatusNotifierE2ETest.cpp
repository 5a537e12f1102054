// The status icon as a StatusNotifierItem: on a private session bus, the agent registers its item
// with the watcher and offers our icon's theme name and its pixels, and a tooltip that counts a
// delayed capture down. No StatusNotifierItem host can
// run here (the desktops' panels need their whole session), so this test stands in for the host's
// watcher itself: the item, the bus and the agent are the real ones.
#include "StatusNotifierWatcher.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 640, 240)};
    o.startAgent = false;
    return o;
}()));

}  // namespace

namespace {

QVariant itemProperty(QDBusConnection& bus, const QString& service, const QString& name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// A private session bus with the stand-in watcher on it, and the agent started on that bus.
struct ItemOnBus {
    QProcess daemon;
    QDBusConnection bus{QStringLiteral("none")};
    QObject root;
    StatusNotifierWatcher* watcher = new StatusNotifierWatcher(&root);
    AgentProcess agent;
    QString item;  // the agent's item once it registered

    // Empty when the agent's item is registered; otherwise what went wrong.
    std::string start() {
        XSession& s = session();
        const QString address = QStringLiteral("unix:path=") + s.homeDir() + QStringLiteral("/bus");
        QFile::remove(s.homeDir() + QStringLiteral("/bus"));
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--address=" + address});
        if (!daemon.waitForStarted(5000)) return "dbus-daemon did not start (Debian package dbus-daemon)";
        if (!XSession::waitUntil([&] { return QFile::exists(s.homeDir() + QStringLiteral("/bus")); })) return "no bus";
        bus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
        if (!bus.isConnected()) return bus.lastError().message().toStdString();
        if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &root)
            || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
            return "the watcher's name could not be had";
        QProcessEnvironment env = s.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        agent.setProcessEnvironment(env);
        agent.start(s.program(), {});
        if (!agent.waitForStarted(5000)) return "the agent did not start";
        // The agent asks the watcher while it starts: answer it meanwhile.
        const bool registered = XSession::waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return !watcher->registeredItems().isEmpty();
            },
            std::chrono::seconds(10));
        if (!registered) return "the agent registered no StatusNotifierItem";
        item = watcher->registeredItems().first();
        return {};
    }

    ~ItemOnBus() {
        bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        daemon.terminate();
        daemon.waitForFinished(3000);
    }
};

TEST(StatusNotifierE2ETest, TheItemCarriesTheThemeNameAndPixels) {
    REQUIRE_X_SESSION();
    ItemOnBus on;
    const std::string failed = on.start();
    ASSERT_EQ(failed, "");
    EXPECT_EQ(itemProperty(on.bus, on.item, QStringLiteral("IconName")).toString().toStdString(),
              "app.glimmerly.Glimmerly-tray");
    // Hosts whose theme lacks the name draw these pixels: a(iiay), width, height, ARGB bytes.
    const QVariant pixmaps = itemProperty(on.bus, on.item, QStringLiteral("IconPixmap"));
    int count = 0;
    if (pixmaps.canConvert<QDBusArgument>()) {
        const QDBusArgument array = pixmaps.value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            int width = 0, height = 0;
            QByteArray bytes;
            array.beginStructure();
            array >> width >> height >> bytes;
            array.endStructure();
            if (width > 0 && bytes.size() == qsizetype(width) * height * 4) ++count;
        }
        array.endArray();
    }
    EXPECT_GT(count, 0) << "no pixels for hosts without the theme";
    EXPECT_TRUE(on.agent.stop());
}

// The title of the item's tooltip, (sa(iiay)ss): icon name, pixels, title, text.
QString toolTipTitle(QDBusConnection& bus, const QString& item) {
    const QVariant tip = itemProperty(bus, item, QStringLiteral("ToolTip"));
    if (!tip.canConvert<QDBusArgument>()) return {};
    const QDBusArgument parts = tip.value<QDBusArgument>();
    QString icon, title, text;
    parts.beginStructure();
    parts >> icon;
    parts.beginArray();
    while (!parts.atEnd()) {
        int width = 0, height = 0;
        QByteArray bytes;
        parts.beginStructure();
        parts >> width >> height >> bytes;
        parts.endStructure();
    }
    parts.endArray();
    parts >> title >> text;
    parts.endStructure();
    return title;
}

// While a capture waits, the tooltip a host shows over the icon counts the seconds down, in the
// interface language, and says only the name again once the capture opened.
TEST(StatusNotifierE2ETest, TheTooltipCountsADelayedCaptureDown) {
    REQUIRE_X_SESSION();
    ItemOnBus on;
    const std::string failed = on.start();
    ASSERT_EQ(failed, "");
    ASSERT_EQ(toolTipTitle(on.bus, on.item), QStringLiteral("Glimmerly"));
    ASSERT_EQ(session().runGlimmerly({QStringLiteral("--capture"), QStringLiteral("--delay"), QStringLiteral("2.5")}),
              0);
    QStringList shown;
    const bool ended = XSession::waitUntil(
        [&] {
            const QString title = toolTipTitle(on.bus, on.item);
            if (!title.isEmpty() && (shown.isEmpty() || shown.last() != title)) shown.append(title);
            return shown.size() > 1 && title == QStringLiteral("Glimmerly");
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(ended);
    EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(),
              "Glimmerly: capture in 3 s | Glimmerly: capture in 2 s | Glimmerly: capture in 1 s | Glimmerly");
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().size() == 1; })) << "no capture";
    session().key(QStringLiteral("Escape"));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
    EXPECT_TRUE(on.agent.stop());
}

}  // namespace
