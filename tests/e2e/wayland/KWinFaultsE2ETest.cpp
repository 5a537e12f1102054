// The agent when KWin's screenshot service misbehaves, on a headless sway (started around this
// program by headless-sway-session.sh), whose session bus gets a STAND-IN for KWin's service
// (tests/platform/KWinScreenShotStandIn.cpp): a real KWin cannot be made to fail, and sway's own
// screencopy is there as the way the agent must fall back to. A KWin that fails its first picture
// is passed over for screencopy, with the reason in the log; one that closes its pipe halfway or
// never writes it fails each capture with the reason in the log, in the alert and on the command
// line, opens no frozen overlay, and leaves the agent answering.
#include "AgentEnvironment.h"
#include "AgentProcess.h"
#include "Polling.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

int run(const QProcessEnvironment& env, const QString& program, const QStringList& args, QByteArray* out = nullptr,
        QByteArray* err = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(20000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    if (err) *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Whether a window of the process `pid` is on the desktop, full screen (a frozen overlay) or not
// (an alert).
bool windowOf(const QProcessEnvironment& env, qint64 pid, bool fullScreen) {
    QByteArray json;
    if (run(env, "swaymsg", {"-r", "-t", "get_tree"}, &json) != 0) return false;
    const std::function<bool(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node.value("pid").toInteger() == pid && (node.value("fullscreen_mode").toInt() != 0) == fullScreen)
            return true;
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(key).toArray())
                if (find(child.toObject())) return true;
        return false;
    };
    return find(QJsonDocument::fromJson(json).object());
}

bool kwinOnBus() { return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.kde.KWin"); }

// The stand-in KWin, the agent beside it, and the agent's log.
class Faulty {
public:
    explicit Faulty(const QStringList& standInArgs) {
        env = agentEnvironment(home.path());
        // The agent has given its advice on the shortcut, which sway does not offer applications:
        // the only window it opens here is the capture's alert.
        QDir().mkpath(home.path() + "/state/Glimmerly");
        QFile::setPermissions(home.path() + "/state/Glimmerly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile marker(home.path() + "/state/Glimmerly/aviso-atajo-escritorio");
        if (!marker.open(QIODevice::WriteOnly)) ADD_FAILURE() << "the advice's marker cannot be written";
        standIn.setProcessChannelMode(QProcess::ForwardedChannels);
        standIn.start(GLIMMERLY_KWIN_STANDIN, standInArgs);
        ready = standIn.waitForStarted(5000) && pollUntil(kwinOnBus, 5000);
    }
    ~Faulty() {
        if (agent) {
            EXPECT_EQ(run(env, GLIMMERLY_BIN, {"--quit"}), 0) << "the agent no longer answers";
            EXPECT_TRUE(agent->ended());
        }
        standIn.kill();
        standIn.waitForFinished(2000);
        pollUntil([] { return !kwinOnBus(); }, 5000);
    }

    // The agent, once it has chosen its way to the screen (a silent KWin holds it up 5 s).
    bool startAgent() {
        agent = std::make_unique<AgentProcess>();
        agent->setProcessEnvironment(env);
        agent->start(GLIMMERLY_BIN, {});
        return agent->waitForStarted(5000) && pollUntil([&] { return log().contains("captura: backend"); }, 20000);
    }
    QString log() const {
        QFile f(home.path() + "/state/Glimmerly/Glimmerly.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(no log)");
    }
    qint64 agentPid() const { return agent->processId(); }

    QProcessEnvironment env;
    bool ready = false;

private:
    QTemporaryDir home;
    QProcess standIn;
    std::unique_ptr<AgentProcess> agent;
};

TEST(KWinFaults, AKWinThatNeverAnswersThePictureIsPassedOverForScreencopy) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("SWAYSOCK")) << "not inside the headless sway session";
    Faulty f({"silent", "--probe-too"});
    ASSERT_TRUE(f.ready) << "the stand-in KWin did not start";
    ASSERT_TRUE(f.startAgent()) << f.log().toStdString();
    EXPECT_TRUE(f.log().contains("captura: backend wlr-screencopy (the compositor offers screencopy; KWin ScreenShot2: "
                                 "a test picture failed (org.freedesktop.DBus.Error.NoReply"))
        << f.log().toStdString();
    // The screen is read all the same: both outputs, the second at scale 2.
    QByteArray png;
    ASSERT_EQ(run(f.env, GLIMMERLY_BIN, {"--screenshot", "-", "--display", "1"}, &png), 0);
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(3840, 2160));
}

// Each fault of a chosen KWin: the capture fails with its reason in the log, without an overlay,
// and the command line's screenshot says the same.
TEST(KWinFaults, ACaptureFromAKWinThatFailsMidwayReportsWhyAndFreezesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"short", "(kwin-screenshot2): the picture ended after 4147200 of 8294400 bytes"},
        {"unwritten", "(kwin-screenshot2): no whole picture within 5000 ms"},
    };
    for (const auto& [mode, reason] : cases) {
        SCOPED_TRACE(mode);
        Faulty f({mode});
        ASSERT_TRUE(f.ready) << "the stand-in KWin did not start";
        ASSERT_TRUE(f.startAgent()) << f.log().toStdString();
        ASSERT_TRUE(f.log().contains("captura: backend kwin-screenshot2 (KWin offers ScreenShot2)"))
            << f.log().toStdString();
        ASSERT_EQ(run(f.env, GLIMMERLY_BIN, {"--capture"}), 0);
        ASSERT_TRUE(pollUntil([&] { return f.log().contains("captura fallida: "); }, 15000)) << f.log().toStdString();
        EXPECT_TRUE(f.log().contains(reason)) << f.log().toStdString();
        EXPECT_FALSE(windowOf(f.env, f.agentPid(), true)) << "a failed capture froze the screen";
        // The alert that says so waits for the user; a screenshot asked for meanwhile is told why
        // at once, and one asked for afterwards tries again and says the same.
        ASSERT_TRUE(pollUntil([&] { return windowOf(f.env, f.agentPid(), false); }, 8000)) << "no alert";
        QByteArray out, err;
        EXPECT_EQ(run(f.env, GLIMMERLY_BIN, {"--screenshot", "-"}, &out, &err), 1);
        EXPECT_TRUE(out.isEmpty()) << "a failed screenshot wrote a picture";
        EXPECT_TRUE(err.contains(reason)) << err.toStdString();
        EXPECT_TRUE(windowOf(f.env, f.agentPid(), false)) << "the alert went away by itself";
        ASSERT_EQ(run(f.env, "wtype", {"-s", "300", "-k", "Escape"}), 0);
        ASSERT_TRUE(pollUntil([&] { return !windowOf(f.env, f.agentPid(), false); }, 8000)) << "the alert stayed";
        out.clear();
        err.clear();
        EXPECT_EQ(run(f.env, GLIMMERLY_BIN, {"--screenshot", "-"}, &out, &err), 1);
        EXPECT_TRUE(out.isEmpty()) << "a failed screenshot wrote a picture";
        EXPECT_TRUE(err.contains(reason)) << err.toStdString();
    }
}

}  // namespace
