#include "app/CommandLine.h"
#include "text/TextReader.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using Request = CommandLine::Request;

using Mode = CommandLine::Mode;

struct Case {
    QStringList arguments;
    Request request;
    Mode mode;
    std::optional<QString> error;
    QStringList values = {};
    bool incomplete = false;
};

TEST(CommandLineTest, ReadsRequestsDeveloperFlagsAndRefusesTheRest) {
    const Case cases[] = {
        {{}, Request::run, Mode::none, {}},
        {{"--capture"}, Request::capture, Mode::none, {}},
        {{"--quit"}, Request::quit, Mode::none, {}},
        {{"--settings"}, Request::settings, Mode::none, {}},
        {{"--settings", "--capture"}, Request::settings, Mode::none, "--capture"},
        {{"--help"}, Request::help, Mode::none, {}},
        {{"-h"}, Request::help, Mode::none, {}},
        {{"--version"}, Request::version, Mode::none, {}},
        {{"--version", "--capture"}, Request::version, Mode::none, "--capture"},
        {{"--capture", "--capture"}, Request::capture, Mode::none, {}},
        // A developer flag takes exactly its own arguments, whatever they look like.
        {{"--selftest", "/tmp/out"}, Request::run, Mode::selfTest, {}, {"/tmp/out"}},
        {{"--demo", "shot.png", "/tmp/out"}, Request::run, Mode::demo, {}, {"shot.png", "/tmp/out"}},
        {{"--prueba-halo", "shot.png", "/tmp/out"}, Request::run, Mode::haloTest, {}, {"shot.png", "/tmp/out"}},
        {{"--demo", "--capture", "x"}, Request::run, Mode::demo, {}, {"--capture", "x"}},
        // Without them it is refused, and so is anything beside it.
        {{"--selftest"}, Request::run, Mode::none, "--selftest", {}, true},
        {{"--demo", "shot.png"}, Request::run, Mode::none, "--demo", {}, true},
        {{"--prueba-halo", "shot.png", "/tmp/out", "--capture"}, Request::run, Mode::none, "--capture"},
        {{"--capture", "--selftest", "/tmp/out"}, Request::run, Mode::none, "--selftest"},
        {{"--selftest", "a", "--selftest", "b"}, Request::run, Mode::none, "--selftest"},
        {{"--selftest", "a", "extra"}, Request::run, Mode::none, "extra"},
        // Exact, case-sensitive names.
        {{"--SELFTEST"}, Request::run, Mode::none, "--SELFTEST"},
        {{"--bogus"}, Request::run, Mode::none, "--bogus"},
        {{"stray"}, Request::run, Mode::none, "stray"},
        {{"--capture", "--quit"}, Request::capture, Mode::none, "--quit"},
        // Qt's own options, with their values, are Qt's.
        {{"-platform", "xcb"}, Request::run, Mode::none, {}},
        {{"-display", ":1", "--capture"}, Request::capture, Mode::none, {}},
        {{"-platform", "offscreen", "-reverse", "--quit"}, Request::quit, Mode::none, {}},
        {{"--platform", "xcb"}, Request::run, Mode::none, "--platform"},
        {{"-style=fusion", "-qwindowgeometry", "100x100", "--help"}, Request::help, Mode::none, {}},
        {{"-platform"}, Request::run, Mode::none, {}},
        {{"-plat", "xcb"}, Request::run, Mode::none, "-plat"},
        // An empty argument is an unknown one, not the absence of an error.
        {{""}, Request::run, Mode::none, ""},
        {{"--screenshot", "--clipboard", "out.png", ""}, Request::screenshot, Mode::none, ""},
        {{"--screenshot", "", "out.png"}, Request::screenshot, Mode::none, ""},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.error, c.error) << what;
        EXPECT_EQ(line.incomplete, c.incomplete) << what;
        if (!c.error) {
            EXPECT_EQ(line.request, c.request) << what;
            EXPECT_EQ(line.mode, c.mode) << what;
            EXPECT_EQ(line.developer, c.mode != Mode::none) << what;
            EXPECT_EQ(line.values, c.values) << what;
        }
    }
}

// A developer flag where a mode's picture or folder belongs is a second mode, never a file name.
TEST(CommandLineTest, TwoDeveloperModesAreRefusedTogether) {
    const struct {
        QStringList arguments;
        QString says;
    } cases[] = {
        {{"--demo", "--selftest", "out"}, "--demo and --selftest don't go together"},
        {{"--demo", "shot.png", "--prueba-halo"}, "--demo and --prueba-halo don't go together"},
        {{"--prueba-halo", "--demo", "out"}, "--prueba-halo and --demo don't go together"},
        {{"--selftest", "--selftest"}, "--selftest and --selftest don't go together"},
    };
    qputenv("GLIMMERLY_IDIOMA", "en");
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.error) << what;
        EXPECT_EQ(line.invalid, c.says) << what;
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
        {{"--settings", "--delay", "2"}, "", false, {}, false, 2, true},
    };
    for (const ShotCase& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.error) << what;
        EXPECT_EQ(line.invalid.has_value(), c.invalid) << what << ": " << line.invalid.value_or("").toStdString();
        if (c.invalid) continue;
        EXPECT_EQ(line.request, Request::screenshot) << what;
        EXPECT_EQ(line.screenshot.path, c.path) << what;
        EXPECT_EQ(line.screenshot.toClipboard, c.clipboard) << what;
        EXPECT_EQ(line.screenshot.display, c.display) << what;
        EXPECT_EQ(line.screenshot.lastRegion, c.last) << what;
        EXPECT_EQ(line.screenshot.delaySeconds, c.delay) << what;
    }
    EXPECT_EQ(CommandLine::parse({"--screenshot", "a.png", "b.png"}).error, QString("b.png")) << "one file only";
}

// A file's extension picks the format; standard output takes --format; anything else is refused
// with a line that names what is known.
TEST(CommandLineTest, TheFormatFollowsTheExtensionOrFormatForStandardOutput) {
    using ImageFormat::Format;
    const struct {
        QStringList arguments;
        std::optional<Format> format;  // nothing: refused
    } cases[] = {
        {{"--screenshot", "a.png"}, Format::png},
        {{"--screenshot", "Captura"}, Format::png},
        {{"--screenshot", "dir.v2/a"}, Format::png},
        {{"--screenshot", "a.jpg"}, Format::jpeg},
        {{"--screenshot", "A.JPEG"}, Format::jpeg},
        {{"--screenshot", "a.WebP"}, Format::webp},
        {{"--screenshot", "-"}, Format::png},
        {{"--screenshot", "-", "--format", "jpg"}, Format::jpeg},
        {{"--format", "webp", "--screenshot", "-"}, Format::webp},
        {{"--screenshot", "a.xyz"}, {}},
        {{"--screenshot", "a.png.gz"}, {}},
        {{"--screenshot", "-", "--format", "jpeg"}, {}},
        {{"--screenshot", "-", "--format"}, {}},
        {{"--screenshot", "a.png", "--format", "png"}, {}},
        {{"--screenshot", "--clipboard", "--format", "webp"}, {}},
        {{"--capture", "--format", "png"}, {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.error) << what;
        EXPECT_EQ(line.invalid.has_value(), !c.format) << what << ": " << line.invalid.value_or("").toStdString();
        if (c.format) {
            EXPECT_EQ(line.screenshot.format, *c.format) << what;
        }
    }
    const QString unknown = CommandLine::parse({"--screenshot", "a.xyz"}).invalid.value_or("");
    for (const char* known : {"a.xyz", ".png", ".jpg", ".jpeg", ".webp"})
        EXPECT_TRUE(unknown.contains(known)) << unknown.toStdString();
}

// --capture waits as long as --delay says, read like a screenshot's delay; what only places or
// delivers a screenshot is refused beside it, and so is --delay beside other requests.
TEST(CommandLineTest, CaptureTakesADelayAndNothingElseOfTheScreenshots) {
    const struct {
        QStringList arguments;
        std::optional<double> delay;  // nothing: refused
        QString says = {};            // the refusal, in English
    } cases[] = {
        {{"--capture"}, 0},
        {{"--capture", "--delay", "1"}, 1},
        {{"--delay", "2.5", "--capture"}, 2.5},
        {{"--capture", "--delay", "0"}, 0},
        {{"--capture", "--delay", "60"}, 60},
        {{"--capture", "--delay", "0.25", "--delay", "3"}, 3},
        {{"--capture", "--delay", "60.01"}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay", "-1"}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay", "inf"}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay", "nan"}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay", "3s"}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay", ""}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay"}, {}, "--delay needs seconds from 0 to 60"},
        {{"--capture", "--delay", "1", "--display", "0"}, {}, "--display only goes with --screenshot"},
        {{"--clipboard", "--capture"}, {}, "--clipboard only goes with --screenshot"},
        {{"--capture", "--region", "last", "--delay", "2"}, {}, "--region only goes with --screenshot"},
        {{"--settings", "--delay", "2"}, {}, "--delay only goes with --capture or --screenshot"},
        {{"--delay", "2"}, {}, "--delay only goes with --capture or --screenshot"},
        {{"--quit", "--delay", "2"}, {}, "--delay only goes with --capture or --screenshot"},
    };
    qputenv("GLIMMERLY_IDIOMA", "en");
    for (const auto& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.error) << what;
        EXPECT_EQ(line.invalid.value_or(""), c.says) << what;
        if (c.delay) {
            EXPECT_EQ(line.request, Request::capture) << what;
            EXPECT_EQ(line.screenshot.delaySeconds, *c.delay) << what;
        }
    }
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

TEST(CommandLineTest, ReadsTextOptionsAndRefusesWhatDoesNotGoWithThem) {
    if (!TextReader::available()) {
        // A build without text recognition has no such option.
        EXPECT_EQ(CommandLine::parse({"--text"}).error, QString("--text"));
        EXPECT_EQ(CommandLine::parse({"--file", "a.png"}).error, QString("--file"));
        EXPECT_FALSE(CommandLine::usage().contains("--text"));
        return;
    }
    struct TextCase {
        QStringList arguments;
        QString file;
        std::optional<int> display;
        bool last;
        double delay;
        bool invalid;
    };
    const TextCase cases[] = {
        {{"--text"}, "", {}, false, 0, false},
        {{"--text", "--display", "1", "--delay", "0.5"}, "", 1, false, 0.5, false},
        {{"--region", "last", "--text"}, "", {}, true, 0, false},
        {{"--text", "--file", "shot.png"}, "shot.png", {}, false, 0, false},
        {{"--text", "--file"}, "", {}, false, 0, true},
        {{"--text", "--file", ""}, "", {}, false, 0, true},
        {{"--text", "--file", "a.png", "--display", "0"}, "a.png", 0, false, 0, true},
        {{"--text", "--file", "a.png", "--region", "last"}, "a.png", {}, true, 0, true},
        {{"--text", "--clipboard"}, "", {}, false, 0, true},
        {{"--text", "--display", "0", "--region", "last"}, "", 0, true, 0, true},
        {{"--screenshot", "x.png", "--file", "a.png"}, "a.png", {}, false, 0, true},
        {{"--capture", "--file", "a.png"}, "a.png", {}, false, 0, true},
    };
    for (const TextCase& c : cases) {
        const CommandLine line = CommandLine::parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_FALSE(line.error) << what;
        EXPECT_EQ(line.invalid.has_value(), c.invalid) << what << ": " << line.invalid.value_or("").toStdString();
        if (c.invalid) continue;
        EXPECT_EQ(line.request, Request::text) << what;
        EXPECT_EQ(line.textFile, c.file) << what;
        EXPECT_EQ(line.screenshot.display, c.display) << what;
        EXPECT_EQ(line.screenshot.lastRegion, c.last) << what;
        EXPECT_EQ(line.screenshot.delaySeconds, c.delay) << what;
    }
    // --text is a request of its own: it goes with no other.
    EXPECT_EQ(CommandLine::parse({"--text", "--capture"}).error, QString("--capture"));
    EXPECT_EQ(CommandLine::parse({"--screenshot", "-", "--text"}).error, QString("--text"));
    EXPECT_TRUE(CommandLine::usage().contains("--text --file"));
}
