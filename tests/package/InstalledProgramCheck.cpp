// An installed copy of glimmerly (from the Debian package, unpacked, or the per-user bundle) on its
// own Xvfb: it answers --help and --version, starts as the agent, captures and quits. The copy is
// named by GLIMMERLY_PROGRAM; tests/package/check-package.sh runs this program once for each.
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString installed() { return qEnvironmentVariable("GLIMMERLY_PROGRAM"); }

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 1024, 768)};
    o.program = installed();
    o.startAgent = false;
    return o;
}()));

TEST(InstalledProgramCheck, AnswersHelpAndVersion) {
    ASSERT_TRUE(QFileInfo(installed()).isExecutable())
        << "GLIMMERLY_PROGRAM names no program: " << installed().toStdString();
    REQUIRE_X_SESSION();
    XSession& s = session();
    QByteArray output;
    EXPECT_EQ(s.runGlimmerly({"--help"}, &output), 0);
    EXPECT_TRUE(output.contains("--capture")) << output.constData();
    EXPECT_EQ(s.runGlimmerly({"--version"}, &output), 0);
    EXPECT_EQ(output, QByteArray("Glimmerly " GLIMMERLY_PROJECT_VERSION "\n"));
}

TEST(InstalledProgramCheck, StartsCapturesAndQuits) {
    REQUIRE_X_SESSION();
    XSession& s = session();
    ASSERT_TRUE(s.startAgent()) << s.error().toStdString();
    ASSERT_EQ(s.runGlimmerly({"--capture"}), 0);
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 1; })) << "no editor";
    EXPECT_EQ(s.countLog(QStringLiteral("orden capturar")), 1);
    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) << "the editor stayed open";
    EXPECT_EQ(s.runGlimmerly({"--quit"}), 0);
    EXPECT_TRUE(XSession::waitUntil([&] { return !s.agentRunning(); })) << "the agent did not quit";
}

}  // namespace
