// A desktop that offers applications no global shortcuts: a headless sway (no GlobalShortcuts
// portal), started around this program by headless-sway-session.sh. The agent must say so, with
// the command to bind in sway's own configuration, in a dialog whose default button copies that
// command (read back with wl-paste), and only once per installation: the next start only logs it.
#include "AgentProcess.h"
#include "Polling.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Long enough for the agent's start: it asks the portal about global shortcuts first and waits up
// to 10 s for the answer, which a portal that is still starting on a loaded machine gives late.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    return pollUntil(condition, timeoutMs);
}

int run(const QProcessEnvironment& env, const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(10000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Whether a window of the process `pid` is on the desktop, other than full screen.
bool windowOf(const QProcessEnvironment& env, qint64 pid) {
    QByteArray json;
    if (run(env, "swaymsg", {"-r", "-t", "get_tree"}, &json) != 0) return false;
    const std::function<bool(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node.value("pid").toInteger() == pid && node.value("fullscreen_mode").toInt() == 0) return true;
        for (const char* key : {"nodes", "floating_nodes"})
            for (const auto& child : node.value(key).toArray())
                if (find(child.toObject())) return true;
        return false;
    };
    return find(QJsonDocument::fromJson(json).object());
}

TEST(ShortcutAdvice, SwayIsAdvisedOnceWithTheCommandToBindAndItsCopy) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("SWAYSOCK")) << "not inside the headless sway session";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    // The agent starts as it has started before: without the first start's word.
    QSettings(home.path() + "/config/Glimmerly/Glimmerly.ini", QSettings::IniFormat)
        .setValue("bienvenidaMostrada", true);
    env.insert("GLIMMERLY_IDIOMA", "en");
    env.remove("GLIMMERLY_BACKEND");
    const QString command = QString(GLIMMERLY_BIN) + " --capture";
    const QString logPath = home.path() + "/state/Glimmerly/Glimmerly.log";
    const auto log = [&] {
        QFile f(logPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString advice = "atajo: este escritorio no ofrece atajos globales a las aplicaciones; enlaza \"" + command;

    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "second start");
        QFile::remove(logPath);
        AgentProcess agent;
        agent.setProcessEnvironment(env);
        agent.start(GLIMMERLY_BIN, {});
        ASSERT_TRUE(agent.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return log().contains(advice); })) << log().toStdString();
        if (first) {
            ASSERT_TRUE(waitUntil([&] { return windowOf(env, agent.processId()); })) << "no advice on the desktop";
            // Return chooses the default button, which copies the command.
            ASSERT_EQ(run(env, "wtype", {"-s", "300", "-k", "Return"}), 0);
            EXPECT_TRUE(waitUntil([&] { return log().contains("orden de captura copiada"); })) << log().toStdString();
            QByteArray pasted;
            EXPECT_EQ(run(env, "wl-paste", {"-n"}, &pasted), 0);
            EXPECT_EQ(QString::fromUtf8(pasted), command);
            EXPECT_TRUE(waitUntil([&] { return !windowOf(env, agent.processId()); })) << "the advice stayed open";
        } else {
            QThread::msleep(1500);
            EXPECT_FALSE(windowOf(env, agent.processId())) << "the advice was shown again";
        }
        EXPECT_EQ(run(env, GLIMMERLY_BIN, {"--quit"}), 0);
        EXPECT_TRUE(agent.ended());
    }
}

}  // namespace
