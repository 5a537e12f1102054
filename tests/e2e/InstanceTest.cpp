// One agent per user through the real program: a stopped agent, a swarm of idle connections and the
// folders where the socket cannot be made never lead to a second agent, and --quit always reaches
// the one there is.
#include "XSessionEnvironment.h"
#include "support/ForeignUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

XSessionOptions options() {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 800, 600)};
    o.startAgent = false;
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

constexpr auto registered = "registro de atajo";

QProcessEnvironment environmentWith(const QList<std::pair<QString, QString>>& changes) {
    QProcessEnvironment env = session().environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const auto& [name, value] : changes)
        if (value.isNull())
            env.remove(name);
        else
            env.insert(name, value);
    return env;
}

struct Launch {
    int code = -1;  // -1: still running after the time allowed, as a second agent would be
    QByteArray said;
};

Launch launch(const QProcessEnvironment& env, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(GLIMMERLY_BIN), arguments);
    Launch result;
    if (!process.waitForStarted(5000)) return result;
    if (!process.waitForFinished(8000)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.said = process.readAll();
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// An agent started in the given environment; up once it has registered its shortcut.
std::unique_ptr<AgentProcess> startAgent(const QProcessEnvironment& env) {
    auto agent = std::make_unique<AgentProcess>();
    agent->setProcessEnvironment(env);
    const int before = session().countLog(QString::fromLatin1(registered));
    agent->start(QStringLiteral(GLIMMERLY_BIN), {});
    if (!agent->waitForStarted(5000)) return nullptr;
    // Up once the shortcut is registered; the channel opens before that.
    if (!XSession::waitUntil([&] { return session().countLog(QString::fromLatin1(registered)) > before; }))
        return nullptr;
    return agent;
}

TEST(InstanceE2E, AStoppedAgentGetsNoTwinAndQuitReachesItOnceItGoesOn) {
    REQUIRE_X_SESSION();
    const QProcessEnvironment env = environmentWith({});
    const std::unique_ptr<AgentProcess> agent = startAgent(env);
    ASSERT_TRUE(agent);
    const int agentsBefore = session().countLog(QString::fromLatin1(registered));
    ASSERT_EQ(kill(pid_t(agent->processId()), SIGSTOP), 0);

    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("--capture")}}) {
        const Launch second = launch(env, arguments);
        EXPECT_EQ(second.code, 1) << "launch " << arguments.join(u' ').toStdString() << ": "
                                  << second.said.toStdString();
        EXPECT_TRUE(second.said.contains("not answering")) << second.said.toStdString();
    }
    const Launch quitWhileStopped = launch(env, {QStringLiteral("--quit")});
    EXPECT_EQ(quitWhileStopped.code, 1);
    EXPECT_TRUE(quitWhileStopped.said.contains("not answering")) << quitWhileStopped.said.toStdString();
    EXPECT_EQ(session().countLog(QString::fromLatin1(registered)), agentsBefore) << "no second agent started";

    ASSERT_EQ(kill(pid_t(agent->processId()), SIGCONT), 0);
    EXPECT_EQ(launch(env, {QStringLiteral("--quit")}).code, 0);
    EXPECT_TRUE(agent->ended()) << "--quit ended the agent that was stopped";
    EXPECT_EQ(launch(env, {QStringLiteral("--quit")}).code, 1) << "no other agent is left";
}

// More idle connections than an ordinary limit of descriptors (1024) allows the agent to keep.
TEST(InstanceE2E, IdleConnectionsDoNotSilenceTheAgent) {
    REQUIRE_X_SESSION();
    const QProcessEnvironment env = environmentWith({});
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The test's own connections need more than an ordinary user's usual soft limit of 1024.
    limit.rlim_cur = std::max(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    const rlimit ordinary{std::min<rlim_t>(1024, limit.rlim_max), limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &ordinary), 0);  // inherited by the agent
    const std::unique_ptr<AgentProcess> agent = startAgent(env);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_TRUE(agent);
    ASSERT_GE(limit.rlim_cur, rlim_t(1300)) << "the test itself needs descriptors for its connections";

    const QString path = env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/glimmerly.socket");
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 1100; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path);
        socket->waitForConnected(1000);
        idle.push_back(std::move(socket));
    }
    const Launch second = launch(env, {});
    EXPECT_EQ(second.code, 0) << second.said.toStdString();
    EXPECT_TRUE(second.said.contains("already running")) << second.said.toStdString();
    idle.clear();
    EXPECT_EQ(launch(env, {QStringLiteral("--quit")}).code, 0);
    EXPECT_TRUE(agent->ended());
}

// Where the socket cannot be made in the runtime folder, a private folder of the temporary folder
// takes it, whatever names another user has taken there first; a launch then finds the agent, and
// --quit ends it.
TEST(InstanceE2E, WithoutAUsableRuntimeFolderThereIsStillOneAgent) {
    REQUIRE_X_SESSION();
    const QString base = session().homeDir();
    const QString temporary = base + QStringLiteral("/tmp");

    // A path over the 108 bytes a socket's name may have.
    QString deep = base + QStringLiteral("/runtime-deep");
    while (deep.size() < 120) deep += QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(deep));
    // A file where the folder should be.
    const QString file = base + QStringLiteral("/runtime-file");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another user has taken the names of this user's that the shared temporary folder could be
    // expected to hold, open to all, and a note of the state folder names one of them.
    const QString shared = base + QStringLiteral("/shared-tmp");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    QStringList squatted{shared + QStringLiteral("/glimmerly-%1").arg(getuid()),
                         shared + QStringLiteral("/glimmerly-%1.socket").arg(getuid())};
    for (int next = 1; next < 8; ++next)
        squatted << shared + QStringLiteral("/glimmerly-%1-%2").arg(getuid()).arg(next);
    for (const QString& name : squatted) {
        ASSERT_TRUE(QDir().mkpath(name));
        ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0777), 0);
    }
    QString why;
    ASSERT_TRUE(ForeignUser::giveAway(squatted, &why)) << why.toStdString();
    const QString note =
        session().environment().value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/Glimmerly/carpeta-socket");
    const auto plantNote = [&] {
        QFile planted(note);
        return QDir().mkpath(QFileInfo(note).path()) && planted.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && planted.write(QFile::encodeName(squatted.first()) + '\n') > 0;
    };

    struct Case {
        const char* what;
        QString runtime;  // null: unset
        QString tmp;
        bool planted = false;
    };
    const Case cases[] = {
        {"a runtime folder deeper than a socket's name allows", deep, temporary},
        {"a file as the runtime folder", file, temporary},
        {"no runtime folder, the names taken and the note planted", QString(), shared, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.planted) {
            ASSERT_TRUE(plantNote());
        }
        const QProcessEnvironment env =
            environmentWith({{QStringLiteral("XDG_RUNTIME_DIR"), c.runtime}, {QStringLiteral("TMPDIR"), c.tmp}});
        const std::unique_ptr<AgentProcess> agent = startAgent(env);
        ASSERT_TRUE(agent);
        const Launch second = launch(env, {});
        EXPECT_EQ(second.code, 0) << second.said.toStdString();
        EXPECT_TRUE(second.said.contains("already running")) << second.said.toStdString();
        EXPECT_EQ(launch(env, {QStringLiteral("--quit")}).code, 0);
        EXPECT_TRUE(agent->ended()) << "--quit reached the agent";
    }
    QFile noted(note);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    const QString folder = QFile::decodeName(noted.readAll().trimmed());
    EXPECT_EQ(QFileInfo(folder).path(), shared) << folder.toStdString();
    EXPECT_FALSE(squatted.contains(folder)) << folder.toStdString();
    struct stat status {};
    ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, getuid());
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

}  // namespace
