// `glimmerly --screenshot` on a real X display with two monitors and a known pattern on the root
// window: through the running agent and on its own, to a file, to standard output and to the
// clipboard, one display, the last region the editor copied, a delay, and the errors. Built at scale
// 1 and 2 (GLIMMERLY_E2E_SCALE; at scale 2 the monitors have twice the pixels for the same points).
// Also what arrives on the agent's socket from any process of the user, and many launches at once.
#include "Pattern.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int scale = GLIMMERLY_E2E_SCALE;
const QList<QRect> monitors{QRect(0, 0, 960 * scale, 540 * scale), QRect(960 * scale, 0, 960 * scale, 540 * scale)};
// The monitors side by side; the X screen itself may be a little larger.
const QRect desktop = monitors[0] | monitors[1];

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = monitors;
    o.scale = scale;
    return o;
}()));

QImage decoded(const QByteArray& png) { return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32); }

QImage readPng(const QString& path) { return QImage(path, "PNG").convertToFormat(QImage::Format_RGB32); }

// Pixels of `image` that differ from `region` of the pattern.
int differences(const QImage& image, const QImage& pattern, const QRect& region) {
    if (image.size() != region.size()) return -1;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb expected = pattern.pixel(region.topLeft() + QPoint(x, y));
            if ((image.pixel(x, y) & 0xffffff) != (expected & 0xffffff)) ++count;
        }
    }
    return count;
}

struct ScreenshotE2ETest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
        pattern = Pattern::make(s.screenRect(), monitors, variant++);
        ASSERT_TRUE(s.paintRoot(pattern));
        if (!s.agentRunning()) {
            ASSERT_TRUE(s.startAgent());
        }
    }
    int glimmerly(const QStringList& arguments, QByteArray* output = nullptr) {
        return s.runGlimmerly(arguments, output, 20000);
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    // One raw line on the agent's socket, as any process of the user may write it: the whole answer.
    QByteArray askAgent(const QByteArray& line) const {
        QLocalSocket socket;
        socket.connectToServer(s.environment().value("XDG_RUNTIME_DIR") + "/glimmerly.socket");
        if (!socket.waitForConnected(5000)) return {};
        socket.write(line + '\n');
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(20000))
            answer += socket.readAll();
        return answer + socket.readAll();
    }

    XSession& s = session();
    QTemporaryDir dir;
    QImage pattern;
    static inline int variant = 0;
};

TEST_F(ScreenshotE2ETest, TheWholeDesktopAndOneDisplayThroughTheAgentArePixelForPixel) {
    ASSERT_EQ(glimmerly({"--screenshot", file("all.png")}), 0);
    const QImage all = readPng(file("all.png"));
    EXPECT_EQ(all.size(), desktop.size());
    EXPECT_EQ(differences(all, pattern, desktop), 0);

    ASSERT_EQ(glimmerly({"--screenshot", file("one.png"), "--display", "1"}), 0);
    EXPECT_EQ(differences(readPng(file("one.png")), pattern, monitors[1]), 0);
    ASSERT_EQ(glimmerly({"--display", "0", "--screenshot", file("zero.png")}), 0) << "options in any order";
    EXPECT_EQ(differences(readPng(file("zero.png")), pattern, monitors[0]), 0);

    QByteArray out;
    ASSERT_EQ(glimmerly({"--screenshot", "-"}, &out), 0);
    EXPECT_TRUE(out.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(differences(QImage::fromData(out, "PNG").convertToFormat(QImage::Format_RGB32), pattern, desktop), 0)
        << "standard output gets the whole desktop's picture";
    EXPECT_GE(s.countLog("orden screenshot"), 4) << "the agent took them";
}

TEST_F(ScreenshotE2ETest, OnItsOwnWithoutAnAgentTheSamePicture) {
    s.stopAgent();
    ASSERT_EQ(glimmerly({"--screenshot", file("alone.png")}), 0);
    EXPECT_EQ(differences(readPng(file("alone.png")), pattern, desktop), 0);
    ASSERT_EQ(glimmerly({"--screenshot", file("alone1.png"), "--display", "1"}), 0);
    EXPECT_EQ(differences(readPng(file("alone1.png")), pattern, monitors[1]), 0);
}

TEST_F(ScreenshotE2ETest, TheClipboardOutlivesTheCommandWithAndWithoutAnAgent) {
    for (const bool withAgent : {true, false}) {
        if (!withAgent) s.stopAgent();
        ASSERT_EQ(glimmerly({"--screenshot", "--clipboard", "--display", "1"}), 0) << withAgent;
        QByteArray png;
        ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &png), 0) << withAgent;
        EXPECT_EQ(differences(decoded(png), pattern, monitors[1]), 0) << withAgent;
    }
    EXPECT_EQ(glimmerly({"--quit"}), 0) << "without an agent, one was started to serve the clipboard";
}

TEST_F(ScreenshotE2ETest, TheLastRegionIsWhatTheEditorLastCopied) {
    const QRect selection(QPoint(1000 * scale, 100 * scale), QSize(300 * scale, 200 * scale));
    ASSERT_EQ(glimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 2; }));
    ASSERT_TRUE(s.xdotool({"mousemove", QString::number(selection.left()), QString::number(selection.top()),
                           "mousedown", "1", "mousemove", QString::number(selection.center().x()),
                           QString::number(selection.center().y()), "mousemove", QString::number(selection.right() + 1),
                           QString::number(selection.bottom() + 1), "mouseup", "1"}));
    ASSERT_TRUE(s.key("Return"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }));
    QByteArray copied;
    ASSERT_EQ(s.run("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}, &copied), 0);

    ASSERT_EQ(glimmerly({"--screenshot", file("last.png"), "--region", "last"}), 0);
    const QImage last = readPng(file("last.png"));
    EXPECT_EQ(last, decoded(copied));
    EXPECT_EQ(differences(last, pattern, selection), 0);
}

TEST_F(ScreenshotE2ETest, TheDelayWaitsBeforeTheGrab) {
    const QImage later = Pattern::make(s.screenRect(), monitors, 100);
    QElapsedTimer clock;
    clock.start();
    QProcess command;
    command.setProcessEnvironment(s.environment());
    command.start(QStringLiteral(GLIMMERLY_BIN), {"--screenshot", file("late.png"), "--delay", "1"});
    ASSERT_TRUE(command.waitForStarted());
    QThread::msleep(500);
    ASSERT_TRUE(s.paintRoot(later));
    ASSERT_TRUE(command.waitForFinished(20000));
    EXPECT_EQ(command.exitCode(), 0);
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(differences(readPng(file("late.png")), later, desktop), 0) << "grabbed after the new pattern";
}

// The mean difference per channel between a decoded picture and the pattern.
double meanError(const QImage& image, const QImage& pattern, const QRect& region) {
    if (image.size() != region.size()) return 255;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = pattern.pixel(region.topLeft() + QPoint(x, y));
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    return sum / (3.0 * image.width() * image.height());
}

// The extension picks the format, through the agent; standard output takes --format. PNG and WebP
// are exact, JPEG within the error of its compression.
TEST_F(ScreenshotE2ETest, TheFileFormatFollowsTheExtension) {
    enum Kind { png, jpeg, webp };
    const struct {
        QStringList arguments;  // FILE stands for the file written
        Kind kind;
    } cases[] = {
        {{"--screenshot", "FILE.png"}, png},
        {{"--screenshot", "FILE"}, png},
        {{"--screenshot", "FILE.jpg"}, jpeg},
        {{"--screenshot", "FILE.JPEG"}, jpeg},
        {{"--screenshot", "FILE.webp"}, webp},
        {{"--screenshot", "-", "--format", "jpg"}, jpeg},
        {{"--screenshot", "-", "--format", "webp"}, webp},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = file(QString::number(n++));
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("FILE", path);
        const std::string what = c.arguments.join(' ').toStdString();
        QByteArray bytes;
        ASSERT_EQ(glimmerly(arguments, &bytes), 0) << what;
        if (!arguments.contains("-")) {
            QFile written(arguments[1]);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << what;
            bytes = written.readAll();
        }
        const QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
        switch (c.kind) {
        case png:
            EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n")) << what;
            EXPECT_EQ(differences(image, pattern, desktop), 0) << what;
            break;
        case jpeg:
            EXPECT_TRUE(bytes.startsWith("\xff\xd8\xff")) << what;
            EXPECT_LT(meanError(image, pattern, desktop), 3.0) << what;
            break;
        case webp:
            // VP8L is WebP's lossless bitstream.
            EXPECT_TRUE(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WEBPVP8L")
                << what << bytes.left(16).toHex().constData();
            EXPECT_EQ(differences(image, pattern, desktop), 0) << what;
            break;
        }
    }
}

TEST_F(ScreenshotE2ETest, ErrorsAreOneLineAndLeaveNoFile) {
    QFile blocker(file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QStringList arguments;
        int status;
        const char* says;
    };
    // Written as root too: a folder that is a file refuses everyone.
    const Case cases[] = {
        {{"--screenshot", file("blocker/out.png")}, 1, "Can't write"},
        {{"--screenshot", file("missing/out.png")}, 1, "Can't write"},
        {{"--screenshot", dir.path()}, 1, "Can't write"},
        {{"--screenshot", file("x.png"), "--display", "7"}, 1, "There's no display 7."},
        {{"--screenshot", file("x.png"), "--delay", "61"}, 2, "--delay needs seconds"},
        {{"--screenshot", file("x.png"), "--display", "1", "--region", "last"}, 2, "don't go together"},
        {{"--screenshot"}, 2, "--screenshot needs a file"},
        {{"--clipboard"}, 2, "only goes with --screenshot"},
        {{"--screenshot", file("x.xyz")}, 2, "use .png, .jpg, .jpeg or .webp"},
        {{"--screenshot", "-", "--format", "gif"}, 2, "--format needs png, jpg or webp"},
    };
    for (const Case& c : cases) {
        QProcess command;
        QProcessEnvironment env = s.environment();
        env.insert("GLIMMERLY_IDIOMA", "en");
        command.setProcessEnvironment(env);
        command.start(QStringLiteral(GLIMMERLY_BIN), c.arguments);
        ASSERT_TRUE(command.waitForFinished(20000));
        const QString err = QString::fromUtf8(command.readAllStandardError());
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(command.exitCode(), c.status) << what;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << what << ": " << err.toStdString();
        EXPECT_EQ(err.count(u'\n'), 1) << what << ": " << err.toStdString();
        EXPECT_TRUE(command.readAllStandardOutput().isEmpty()) << what;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"blocker"})
        << "nothing half-written was left behind";
}

TEST_F(ScreenshotE2ETest, AnEmptyArgumentIsRefusedNotIgnored) {
    const int asked = s.countLog("orden screenshot");
    QProcess command;
    command.setProcessEnvironment(s.environment());
    command.start(QStringLiteral(GLIMMERLY_BIN), {"--screenshot", "--clipboard", file("x.png"), ""});
    ASSERT_TRUE(command.waitForFinished(20000));
    EXPECT_EQ(command.exitCode(), 2);
    EXPECT_TRUE(command.readAllStandardError().startsWith("glimmerly: Unknown option: \"\"\n"));
    EXPECT_FALSE(QFile::exists(file("x.png")));
    EXPECT_EQ(s.countLog("orden screenshot"), asked) << "nothing reached the agent";
}

// Requests no launch of glimmerly writes are refused in the words of the command line, and the
// agent goes on answering.
TEST_F(ScreenshotE2ETest, HostileRequestsOnTheSocketAreRefusedLikeTheCommandLine) {
    const char* display = "--display needs a display number (0 is the primary)";
    const struct {
        const char* request;
        const char* says;
    } cases[] = {
        {R"(screenshot {"display":-1})", display},
        {R"(screenshot {"display":2147483648})", display},
        {R"(screenshot {"display":1e300})", display},
        {R"(screenshot {"display":0.5})", display},
        {R"(screenshot {"display":"1"})", display},
        {R"(screenshot {"display":null})", display},
        {R"(screenshot {"region":"first"})", "--region only takes last"},
        {R"(screenshot {"region":true})", "--region only takes last"},
        {R"(screenshot {"display":0,"region":"last"})", "--display and --region last don't go together"},
        {R"(screenshot {"clipboard":"yes"})", "Invalid request: clipboard"},
        {R"(screenshot {"path":"/etc/passwd"})", "Unknown option: path"},
        {R"(screenshot {"format":"gif"})", "--format needs png, jpg or webp"},
        {R"(screenshot {"format":1})", "--format needs png, jpg or webp"},
        {R"(screenshot {"clipboard":true,"format":"jpg"})", "--format only goes with --screenshot -"},
        {R"(screenshot [0])", "Invalid request: [0]"},
        {R"(screenshot {"display":)", "Invalid request: {\"display\":"},
    };
    for (const auto& c : cases) {
        const QByteArray answer = askAgent(c.request);
        EXPECT_EQ(answer, "error " + QByteArray(c.says) + '\n') << c.request;
        ASSERT_TRUE(s.agentRunning()) << "the agent ended on " << c.request;
    }
    const QByteArray good = askAgent(R"(screenshot {"display":1})");
    ASSERT_TRUE(good.startsWith("ok ")) << good.left(200).constData();
    EXPECT_EQ(differences(decoded(good.mid(good.indexOf('\n') + 1)), pattern, monitors[1]), 0);
}

TEST_F(ScreenshotE2ETest, WhileTheEditorIsUpAScreenshotIsRefusedWithWhy) {
    ASSERT_EQ(glimmerly({"--capture"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 2; }));
    QProcess command;
    command.setProcessEnvironment(s.environment());
    command.start(QStringLiteral(GLIMMERLY_BIN), {"--screenshot", file("x.png")});
    ASSERT_TRUE(command.waitForFinished(20000));
    EXPECT_EQ(command.exitCode(), 1);
    EXPECT_EQ(command.readAllStandardError(), "glimmerly: Glimmerly is showing a capture; finish it first.\n");
    EXPECT_FALSE(QFile::exists(file("x.png")));
    ASSERT_TRUE(s.key("Escape"));
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }));
}

// With the settings window open every grab first hides it for a moment; launches that ask in that
// moment wait their turn.
TEST_F(ScreenshotE2ETest, ManyLaunchesAtOnceBesideTheSettingsWindowAllGetTheirPicture) {
    ASSERT_EQ(glimmerly({"--settings"}), 0);
    ASSERT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 1; })) << "no settings window";
    constexpr int launches = 50;
    std::vector<std::unique_ptr<QProcess>> commands;
    for (int i = 0; i < launches; ++i) {
        commands.push_back(std::make_unique<QProcess>());
        commands.back()->setProcessEnvironment(s.environment());
        commands.back()->start(QStringLiteral(GLIMMERLY_BIN), {"--screenshot", file(QString("%1.png").arg(i))});
    }
    for (int i = 0; i < launches; ++i) {
        QProcess& command = *commands[size_t(i)];
        ASSERT_TRUE(command.waitForFinished(60000)) << i;
        EXPECT_EQ(command.exitCode(), 0) << i << ": " << command.readAllStandardError().constData();
        EXPECT_EQ(differences(readPng(file(QString("%1.png").arg(i))), pattern, desktop), 0)
            << i << ": a whole picture, without the settings window";
    }
    // The window is mapped again once the last picture has been handed over: a moment later.
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().size() == 1; })) << "the settings window is back";
    s.stopAgent();
}

}  // namespace
