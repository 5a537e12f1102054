// KWin's screenshot service as the grabber meets it when KWin misbehaves, against a STAND-IN service
// on a private bus (KWinScreenShotStandIn.cpp): a real KWin (tested end to end on a headless KWin)
// cannot be made to leave a request unanswered, keep its pipe empty or close it halfway. Each fault
// must end in a failure that says what happened, within the grabber's limit, and never in a picture
// of what was read so far.
#include "platform/KWinScreenGrabber.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The stand-in's pixels, as it makes them.
QRgb standInPixel(int x, int y, int width) { return qRgb(x & 255, y & 255, ((x * 7) ^ (y * 3) ^ width) & 255); }

// Mismatched pixels of a picture the stand-in made for a screen of that size.
int wrongPixels(const QImage& image) {
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != standInPixel(x, y, image.width())) ++wrong;
    return wrong;
}

GrabScreen screen(QSize size) {
    return {QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QRect(QPoint(), size), 1.0,
            QRect(QPoint(), size)};
}

// One private bus for the program, since the grabber talks to the session bus this process first
// connected to; each case starts its own stand-in on it.
class KWinStandIn : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<QTemporaryDir>();
        QFile config(dir->filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" "
                                    "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                    "</policy></busconfig>")
                         .arg(dir->path())
                         .toUtf8());
        config.close();
        daemon = std::make_unique<QProcess>();
        daemon->start("dbus-daemon",
                      {"--config-file=" + config.fileName(), "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(daemon->waitForStarted(5000)) << "dbus-daemon is missing";
        ASSERT_TRUE(daemon->waitForReadyRead(5000));
        const QByteArray address = daemon->readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << address.toStdString();
    }
    static void TearDownTestSuite() {
        if (daemon) {
            daemon->kill();
            daemon->waitForFinished(2000);
        }
        daemon.reset();
        dir.reset();
    }
    void TearDown() override { stop(); }

    void start(const QStringList& args) {
        stop();
        standIn = std::make_unique<QProcess>();
        standIn->setProcessChannelMode(QProcess::ForwardedChannels);
        standIn->start(GLIMMERLY_KWIN_STANDIN, args);
        ASSERT_TRUE(standIn->waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered("org.kde.KWin")) {
            ASSERT_LT(clock.elapsed(), 5000) << "the stand-in did not take org.kde.KWin";
            ASSERT_EQ(standIn->state(), QProcess::Running) << "the stand-in ended";
            QThread::msleep(20);
        }
    }
    void stop() {
        if (!standIn) return;
        standIn->kill();
        standIn->waitForFinished(2000);
        standIn.reset();
        // The name goes with the process: the next stand-in takes it anew.
        QElapsedTimer clock;
        clock.start();
        while (QDBusConnection::sessionBus().interface()->isServiceRegistered("org.kde.KWin") && clock.elapsed() < 5000)
            QThread::msleep(20);
    }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline std::unique_ptr<QProcess> daemon;
    std::unique_ptr<QProcess> standIn;
};

TEST_F(KWinStandIn, EveryScreenComesWholeInItsOrder) {
    start({"whole"});
    QString problem;
    ASSERT_NE(KWinScreenGrabber::connect(&problem), nullptr) << problem.toStdString();
    // The second picture is 1.2 MB, many times what a pipe holds at once.
    KWinScreenGrabber grabber(5000);
    const GrabScreensResult r = grabber.grabScreens({screen({64, 48}), screen({640, 480})});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.images.size(), 2u);
    EXPECT_EQ(r.images[0].size(), QSize(64, 48));
    EXPECT_EQ(r.images[1].size(), QSize(640, 480));
    for (const QImage& image : r.images) {
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(wrongPixels(image), 0);
    }
}

// Each fault of a screen's request fails the whole grab, with its reason and the screen's name,
// by the grabber's limit (the bound here is far above it: what it catches is a grab that hangs).
TEST_F(KWinStandIn, AFaultyPictureFailsTheGrabWithItsReason) {
    struct Case {
        const char* mode;
        const char* reason;
        GrabFailure failure;
    };
    const Case cases[] = {
        {"silent", "640x480 (kwin-screenshot2): org.freedesktop.DBus.Error.NoReply", GrabFailure::failed},
        {"unwritten", "640x480 (kwin-screenshot2): no whole picture within 400 ms", GrabFailure::failed},
        {"short", "640x480 (kwin-screenshot2): the picture ended after 614400 of 1228800 bytes", GrabFailure::failed},
        {"refused", "64x48 (kwin-screenshot2): org.kde.KWin.ScreenShot2.Error.NoAuthorized", GrabFailure::denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        start({c.mode});
        KWinScreenGrabber grabber(400);
        QElapsedTimer clock;
        clock.start();
        const GrabScreensResult r = grabber.grabScreens({screen({640, 480})});
        const GrabScreensResult two = grabber.grabScreens({screen({64, 48}), screen({640, 480})});
        EXPECT_LT(clock.elapsed(), 4000);
        for (const GrabScreensResult* result : {&r, &two}) {
            EXPECT_FALSE(result->ok());
            EXPECT_TRUE(result->images.empty()) << "a failed grab handed over pictures";
            EXPECT_EQ(result->failure, c.failure);
        }
        const GrabScreensResult& named = c.failure == GrabFailure::denied ? two : r;
        EXPECT_TRUE(named.error.startsWith(QString::fromLatin1(c.reason))) << named.error.toStdString();
    }
}

// The one-pixel question that decides whether KWin is used: a KWin that refuses, closes the pipe
// early or never answers is not chosen, and the reason says which.
TEST_F(KWinStandIn, AKWinThatFailsTheFirstPictureIsNotChosen) {
    const std::pair<QStringList, QString> cases[] = {
        {{"refused"}, "KWin ScreenShot2: KWin does not trust "},
        {{"short", "--probe-too"}, "KWin ScreenShot2: a test picture failed (the picture ended after 2 of 4 bytes)"},
        {{"silent", "--probe-too"}, "KWin ScreenShot2: a test picture failed (org.freedesktop.DBus.Error.NoReply"},
    };
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        start(args);
        QString problem;
        EXPECT_EQ(KWinScreenGrabber::connect(&problem), nullptr);
        EXPECT_TRUE(problem.startsWith(reason)) << problem.toStdString();
    }
}

}  // namespace
