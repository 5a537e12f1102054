#include "app/CommandLine.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using Request = CommandLine::Request;

struct Case {
    QStringList arguments;
    Request request;
    bool developer;
    QString error;
};

TEST(CommandLineTest, ReadsRequestsDeveloperFlagsAndRefusesTheRest) {
    const Case cases[] = {
        {{}, Request::run, false, {}},
        {{"--capture"}, Request::capture, false, {}},
        {{"--quit"}, Request::quit, false, {}},
        {{"--help"}, Request::help, false, {}},
        {{"-h"}, Request::help, false, {}},
        {{"--version"}, Request::version, false, {}},
        {{"--version", "--capture"}, Request::version, false, "--capture"},
        {{"--capture", "--capture"}, Request::capture, false, {}},
        // A developer flag counts even without its own arguments, and takes what follows as them.
        {{"--selftest"}, Request::run, true, {}},
        {{"--selftest", "/tmp/out"}, Request::run, true, {}},
        {{"--demo", "shot.png", "/tmp/out"}, Request::run, true, {}},
        {{"--prueba-halo", "shot.png", "/tmp/out", "--capture"}, Request::capture, true, {}},
        {{"--demo", "--capture", "x"}, Request::run, true, {}},
        // Exact, case-sensitive names.
        {{"--SELFTEST"}, Request::run, false, "--SELFTEST"},
        {{"--bogus"}, Request::run, false, "--bogus"},
        {{"stray"}, Request::run, false, "stray"},
        {{"--capture", "--quit"}, Request::capture, false, "--quit"},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.error, c.error) << what;
        if (c.error.isEmpty()) {
            EXPECT_EQ(line.request, c.request) << what;
            EXPECT_EQ(line.developer, c.developer) << what;
        }
    }
}

TEST(CommandLineTest, UsageNamesBothRequests) {
    const QString usage = CommandLine::usage();
    EXPECT_TRUE(usage.contains("--capture"));
    EXPECT_TRUE(usage.contains("--quit"));
    EXPECT_TRUE(usage.contains("--version"));
}

// The built program itself, so that the request reaches main() and the version is the project's.
TEST(CommandLineTest, TheProgramTellsTheProjectVersion) {
    QProcess program;
    program.start(QStringLiteral(GLIMMERLY_BIN), {QStringLiteral("--version")});
    ASSERT_TRUE(program.waitForFinished(10000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), QByteArray("Glimmerly " GLIMMERLY_PROJECT_VERSION "\n"));
}

}  // namespace
