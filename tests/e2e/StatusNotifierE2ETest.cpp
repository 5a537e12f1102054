// The status icon as a StatusNotifierItem: on a private session bus, the agent registers its item
// with the watcher and offers our icon's theme name and its pixels. No StatusNotifierItem host can
// run here (the desktops' panels need their whole session), so this test stands in for the host's
// watcher itself: the item, the bus and the agent are the real ones.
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

// The watcher's side of the protocol, as much as an item needs: a host is registered, and items
// register themselves by their bus name.
class Watcher : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    explicit Watcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }
    QStringList items;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { items.append(service); }
    void RegisterStatusNotifierHost(const QString&) {}
};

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

TEST(StatusNotifierE2ETest, TheItemCarriesTheThemeNameAndPixels) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    const QString address = QStringLiteral("unix:path=") + s.homeDir() + QStringLiteral("/bus");
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--address=" + address});
    ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon did not start (Debian package dbus-daemon)";
    ASSERT_TRUE(XSession::waitUntil([&] { return QFile::exists(s.homeDir() + QStringLiteral("/bus")); }));

    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    QObject root;
    auto* watcher = new Watcher(&root);
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &root));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    AgentProcess agent;
    QProcessEnvironment env = s.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    agent.setProcessEnvironment(env);
    agent.start(s.program(), {});
    ASSERT_TRUE(agent.waitForStarted(5000));
    // The agent asks the watcher while it starts: answer it meanwhile.
    const bool registered = XSession::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !watcher->items.isEmpty();
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(registered) << "the agent registered no StatusNotifierItem";
    if (registered) {
        const QString item = watcher->items.first();
        EXPECT_EQ(itemProperty(bus, item, QStringLiteral("IconName")).toString().toStdString(),
                  "app.glimmerly.Glimmerly-tray");
        // Hosts whose theme lacks the name draw these pixels: a(iiay), width, height, ARGB bytes.
        const QVariant pixmaps = itemProperty(bus, item, QStringLiteral("IconPixmap"));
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
    }

    EXPECT_TRUE(agent.stop());
    daemon.terminate();
    daemon.waitForFinished(3000);
}

}  // namespace

#include "StatusNotifierE2ETest.moc"
