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
        {{"--settings"}, Request::settings, false, {}},
        {{"--settings", "--capture"}, Request::settings, false, "--capture"},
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

TEST(CommandLineTest, ReadsScreenshotOptionsAndExplainsUnusableOnes) {
    struct ShotCase {
        QStringList arguments;
        QString path;
        bool clipboard;
        std::optional<int> display;
        bool last;
        double delay;
        bool invalid;
    };
    const ShotCase cases[] = {
        {{"--screenshot", "out.png"}, "out.png", false, {}, false, 0, false},
        {{"--screenshot", "-"}, "-", false, {}, false, 0, false},
        {{"--display", "1", "--screenshot", "a b.png"}, "a b.png", false, 1, false, 0, false},
        {{"--screenshot", "--clipboard", "--region", "last", "--delay", "0.5"}, "", true, {}, true, 0.5, false},
        {{"--screenshot", "x.png", "--delay", "60"}, "x.png", false, {}, false, 60, false},
        {{"--screenshot"}, "", false, {}, false, 0, true},
        {{"--screenshot", "x.png", "--clipboard"}, "x.png", true, {}, false, 0, true},
        {{"--screenshot", "x.png", "--display", "-1"}, "x.png", false, -1, false, 0, true},
        {{"--screenshot", "x.png", "--display", "two"}, "x.png", false, -1, false, 0, true},
        {{"--screenshot", "x.png", "--display"}, "x.png", false, -1, false, 0, true},
        {{"--screenshot", "x.png", "--region", "first"}, "x.png", false, {}, true, 0, true},
        {{"--screenshot", "x.png", "--delay", "60.5"}, "x.png", false, {}, false, 0, true},
        {{"--screenshot", "x.png", "--delay", "nan"}, "x.png", false, {}, false, 0, true},
        {{"--screenshot", "x.png", "--display", "0", "--region", "last"}, "x.png", false, 0, true, 0, true},
        {{"--capture", "--delay", "2"}, "", false, {}, false, 2, true},
    };
    for (const ShotCase& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_TRUE(line.error.isEmpty()) << what;
        EXPECT_EQ(!line.invalid.isEmpty(), c.invalid) << what << ": " << line.invalid.toStdString();
        if (c.invalid) continue;
        EXPECT_EQ(line.request, Request::screenshot) << what;
        EXPECT_EQ(line.screenshot.path, c.path) << what;
        EXPECT_EQ(line.screenshot.toClipboard, c.clipboard) << what;
        EXPECT_EQ(line.screenshot.display, c.display) << what;
        EXPECT_EQ(line.screenshot.lastRegion, c.last) << what;
        EXPECT_EQ(line.screenshot.delaySeconds, c.delay) << what;
    }
    EXPECT_EQ(CommandLine::parse({"--screenshot", "a.png", "b.png"}).error, "b.png") << "one file only";
}

TEST(CommandLineTest, UsageNamesEveryRequest) {
    const QString usage = CommandLine::usage();
    EXPECT_TRUE(usage.contains("--capture"));
    EXPECT_TRUE(usage.contains("--settings"));
    EXPECT_TRUE(usage.contains("--quit"));
    EXPECT_TRUE(usage.contains("--version"));
    EXPECT_TRUE(usage.contains("--screenshot"));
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
