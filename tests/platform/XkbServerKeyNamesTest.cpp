#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "platform/ScopedEnv.h"
#include "platform/XkbKeyNames.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// A private Xvfb (its default keymap: evdev rules, US layout). It reports the display number it chose
// on the descriptor given by -displayfd, here its standard output.
class XServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        server = new QProcess;
        server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        while (server->waitForReadyRead(10000) && !server->canReadLine()) {
        }
        const QByteArray number = server->readLine().trimmed();
        if (!number.isEmpty()) display = ":" + number;
    }
    static void TearDownTestSuite() {
        if (server) {
            server->terminate();
            server->waitForFinished();
        }
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (display.isEmpty()) GTEST_SKIP() << "Xvfb (Debian package xvfb) could not be started";
    }

    static inline QProcess* server = nullptr;
    static inline QByteArray display;
};

uint32_t x(uint32_t macKeyCode) {
    return KeyCodes::xKeycodeFor(macKeyCode).value();
}

} // namespace

TEST_F(XServer, TheServersKeymapNamesKeys) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const auto layout = XkbKeyNames::fromServer(connection);
    ASSERT_TRUE(layout);
    EXPECT_EQ(XkbKeyNames::name(layout->keymap.get(), layout->active, x(7)), QStringLiteral("X"));
    EXPECT_EQ(XkbKeyNames::name(layout->keymap.get(), layout->active, x(12)), QStringLiteral("Q"));
    xcb_disconnect(connection);
}

TEST_F(XServer, TheServerIsPreferredToTheEnvironment) {
    const ScopedEnv env("DISPLAY", display);
    const ScopedEnv layout("XKB_DEFAULT_LAYOUT", "fr");
    EXPECT_EQ(KeyNames::inCurrentLayout(x(12)), QStringLiteral("Q"));
}

TEST(XServerMissing, AnUnreachableServerFallsBackToTheEnvironment) {
    const ScopedEnv env("DISPLAY", ":4093");
    const ScopedEnv rules("XKB_DEFAULT_RULES", "evdev");
    const ScopedEnv layout("XKB_DEFAULT_LAYOUT", "fr");
    EXPECT_EQ(KeyNames::inCurrentLayout(x(12)), QStringLiteral("A"));
    EXPECT_FALSE(XkbKeyNames::fromServer(nullptr));
}
