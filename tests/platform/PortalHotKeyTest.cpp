// The capture shortcut through the GlobalShortcuts portal, against a STAND-IN service on a private
// bus (GlobalShortcutsStandIn.cpp: the interface as published). It covers what the real KDE portal
// test (tests/e2e/wayland/KdeShortcutE2ETest.cpp) cannot make happen: a refused trigger, and a
// replaced combination that must fire no more.
#include "platform/PortalHotKey.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t keyX = 7, keyF5 = 96, keyReturn = 36;
constexpr uint64_t shift = 0x20000, control = 0x40000, option = 0x80000, command = 0x100000;

bool processUntil(const std::function<bool()>& condition, int timeoutMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(PortalHotKeyTest, TriggersUseTheXdgShortcutNotation) {
    EXPECT_EQ(PortalHotKey::trigger(keyX, shift | command), "SHIFT+LOGO+x");
    EXPECT_EQ(PortalHotKey::trigger(keyF5, control | option | command), "CTRL+ALT+LOGO+F5");
    EXPECT_EQ(PortalHotKey::trigger(keyReturn, 0), "Return");
    EXPECT_EQ(PortalHotKey::trigger(0xffff, command), "") << "a key code no keyboard has";
}

// A private bus with the stand-in portal on it, which refuses CTRL+ALT+LOGO+F5 as taken.
class PortalBus : public testing::Test {
protected:
    void SetUp() override {
        // A bus of its own configuration: the standard session configuration would start the real
        // portal on the first call to its name.
        QFile config(dir.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" "
                                    "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                    "</policy></busconfig>")
                         .arg(dir.path())
                         .toUtf8());
        config.close();
        daemon.start("dbus-daemon",
                     {"--config-file=" + config.fileName(), "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is missing";
        ASSERT_TRUE(processUntil(
            [&] {
                daemon.waitForReadyRead(50);
                return daemon.canReadLine();
            },
            5000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, busName));
        ASSERT_TRUE(bus->isConnected()) << address.toStdString();
        QString problem;
        EXPECT_FALSE(PortalHotKey::available(*bus, &problem)) << "no portal before the stand-in runs";
        EXPECT_FALSE(problem.isEmpty());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        standIn.setProcessEnvironment(env);
        standIn.start(GLIMMERLY_STANDIN, QStringList{"CTRL+ALT+LOGO+F5"} + standInOptions());
        ASSERT_TRUE(standIn.waitForStarted(5000));
        ASSERT_TRUE(processUntil([&] { return PortalHotKey::available(*bus, &problem); }, 5000))
            << problem.toStdString();
    }
    void TearDown() override {
        bus.reset();
        QDBusConnection::disconnectFromBus(busName);
        for (QProcess* p : {&standIn, &daemon}) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    virtual QStringList standInOptions() const { return {}; }

    QDBusMessage standInCall(const QString& member, const QList<QVariant>& args = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.glimmerly.StandIn", member);
        m.setArguments(args);
        return bus->call(m, QDBus::Block, 3000);
    }
    int press(const QString& trigger) { return standInCall("Press", {trigger}).arguments().value(0).toInt(); }
    int openSessions() { return standInCall("Sessions").arguments().value(0).toInt(); }

    QTemporaryDir dir;
    QProcess daemon, standIn;
    QString address;
    // Each test its own connection name: a connection's name stays taken until all its users let go.
    const QString busName = QStringLiteral("portal-test-%1").arg(quintptr(this));
    std::unique_ptr<QDBusConnection> bus;
};

TEST_F(PortalBus, EachActivationIsOnePressAndAReplacedShortcutFiresNoMore) {
    int presses = 0;
    PortalHotKey hotKey(
        *bus, [&] { ++presses; }, 3000);
    ASSERT_TRUE(hotKey.grab(keyX, shift | command));
    EXPECT_EQ(openSessions(), 1);
    ASSERT_EQ(press("SHIFT+LOGO+x"), 1);
    ASSERT_EQ(press("SHIFT+LOGO+x"), 1);
    EXPECT_TRUE(processUntil([&] { return presses == 2; })) << presses;

    // A new combination replaces the session: the old trigger reaches nothing.
    ASSERT_TRUE(hotKey.grab(keyF5, control | command));
    EXPECT_TRUE(processUntil([&] { return openSessions() == 1; }));
    EXPECT_EQ(press("SHIFT+LOGO+x"), 0);
    ASSERT_EQ(press("CTRL+LOGO+F5"), 1);
    EXPECT_TRUE(processUntil([&] { return presses == 3; })) << presses;
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 3);

    const QStringList calls = standInCall("Calls").arguments().value(0).toStringList();
    EXPECT_EQ(calls.count("CreateSession"), 2);
    EXPECT_EQ(calls.count("ListShortcuts"), 2);
    EXPECT_EQ(calls.count("BindShortcuts"), 2);
    EXPECT_EQ(calls.count("Close"), 1);
}

TEST_F(PortalBus, ATakenCombinationIsRefusedAndLeavesNoneHeld) {
    int presses = 0;
    PortalHotKey hotKey(
        *bus, [&] { ++presses; }, 3000);
    ASSERT_TRUE(hotKey.grab(keyX, shift | command));
    EXPECT_FALSE(hotKey.grab(keyF5, control | option | command));
    EXPECT_TRUE(processUntil([&] { return openSessions() == 0; })) << "the refused session stays open";
    EXPECT_EQ(press("SHIFT+LOGO+x"), 0) << "the previous combination is no longer held";
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 0);
}

// A portal that binds the shortcuts given with the session (KDE Plasma 5.27) is not asked to bind
// them again: Plasma's BindShortcuts opens System Settings.
class BindingPortalBus : public PortalBus {
protected:
    QStringList standInOptions() const override { return {"--bind-on-create"}; }
};

TEST_F(BindingPortalBus, AShortcutHeldFromTheSessionIsNotBoundAgain) {
    int presses = 0;
    PortalHotKey hotKey(
        *bus, [&] { ++presses; }, 3000);
    ASSERT_TRUE(hotKey.grab(keyX, shift | command));
    ASSERT_EQ(press("SHIFT+LOGO+x"), 1);
    EXPECT_TRUE(processUntil([&] { return presses == 1; }));
    EXPECT_EQ(standInCall("Calls").arguments().value(0).toStringList().count("BindShortcuts"), 0);
}

}  // namespace
