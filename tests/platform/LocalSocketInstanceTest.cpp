#include "platform/LocalSocketInstance.h"

#include "ScopedEnv.h"
#include "support/ForeignUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private runtime folder per test, so that the socket is this test's alone.
class InstanceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved); }

    // A client blocks, so it runs on a thread of its own beside the event loop that serves it.
    static bool besideTheLoop(const std::function<bool()>& work) {
        bool result = false;
        std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
        thread->start();
        while (!thread->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        thread->wait();
        return result;
    }
    static bool sendWhileServing(const QByteArray& command) {
        return besideTheLoop([command] { return Instance::send(command); });
    }

    QTemporaryDir dir;
    QByteArray saved;
};

TEST_F(InstanceTest, SocketLivesInTheRuntimeFolder) {
    EXPECT_EQ(Instance::socketPath(), dir.path() + "/glimmerly.socket");
}

TEST_F(InstanceTest, NobodyListeningMeansNoAgent) { EXPECT_FALSE(Instance::send("capture", 200)); }

TEST_F(InstanceTest, TheAgentReceivesEachKnownCommand) {
    QList<QByteArray> received;
    InstanceServer server([&](const QByteArray& c) { received.append(c); });
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(sendWhileServing("capture"));
    EXPECT_TRUE(sendWhileServing("hello"));
    EXPECT_TRUE(sendWhileServing("settings"));
    EXPECT_FALSE(sendWhileServing("rm -rf")) << "an unknown command is answered but not run";
    EXPECT_TRUE(sendWhileServing("quit"));
    EXPECT_EQ(received, (QList<QByteArray>{"capture", "hello", "settings", "quit"}));
}

TEST_F(InstanceTest, ASecondAgentDoesNotStartAndADeadOnesSocketIsReplaced) {
    {
        InstanceServer first([](const QByteArray&) {});
        ASSERT_TRUE(first.listen());
        EXPECT_FALSE(besideTheLoop([] {
            InstanceServer other([](const QByteArray&) {});
            return other.listen();
        }));
        EXPECT_TRUE(sendWhileServing("hello")) << "the first agent still has the socket";
    }
    // A socket file that nobody answers on, as a crashed agent leaves it.
    QFile leftover(Instance::socketPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    InstanceServer next([](const QByteArray&) {});
    EXPECT_TRUE(next.listen());
}

// A listener that accepts nothing, as a stopped agent's socket behaves: the agent lives, so it
// keeps its socket and no second one starts.
TEST_F(InstanceTest, AnAgentThatDoesNotAnswerKeepsItsSocket) {
    const QByteArray path = QFile::encodeName(Instance::socketPath());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    EXPECT_EQ(Instance::ask("hello", 300), Instance::Reply::silent);
    InstanceServer second([](const QByteArray&) {});
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(second.agentSilent()) << second.error().toStdString();
    struct stat status {};
    EXPECT_EQ(stat(path.constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode)) << "the live agent's socket is still in place";
    close(listener);
}

// Where the runtime folder cannot hold the socket, a folder of this user's own at a random name in
// the temporary folder does, and the note in the state folder finds it again at every launch. A
// note naming what is not a folder of this user's alone (left from before a restart, or planted)
// is not believed: another folder is made and named.
TEST_F(InstanceTest, TheSocketFallsBackToAPrivateFolder) {
    QTemporaryDir shared, state;
    ASSERT_TRUE(shared.isValid() && state.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(shared.path()));
    const ScopedEnv stateHome("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const QString note = state.path() + QStringLiteral("/Glimmerly/carpeta-socket");
    const auto folderOf = [](const QString& socket) { return QFileInfo(socket).path(); };
    const auto alone = [](const QString& folder) {
        struct stat status {};
        return lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
               && status.st_uid == getuid() && (status.st_mode & 0777) == 0700;
    };
    const auto noted = [&] {
        QFile file(note);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().trimmed()) : QString();
    };

    QString deep = dir.path();
    while (deep.size() < 110) deep += QStringLiteral("/deeper");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString file = dir.path() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    QString first;
    for (const QString& runtime : {deep, file, QString()}) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString path = Instance::socketPath();
        if (first.isEmpty()) first = path;
        EXPECT_EQ(path.toStdString(), first.toStdString()) << runtime.toStdString();
    }
    const QString folder = folderOf(first);
    EXPECT_EQ(QFileInfo(folder).path().toStdString(), shared.path().toStdString());
    const QString name = QFileInfo(folder).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("glimmerly-"))) << name.toStdString();
    EXPECT_NE(name, QStringLiteral("glimmerly-%1").arg(getuid())) << "a foreseeable name";
    EXPECT_TRUE(alone(folder));
    EXPECT_EQ(noted().toStdString(), folder.toStdString());

    const QString open = shared.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0755), 0);
    const QString link = shared.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(folder, link));
    const QString theirs = shared.path() + QStringLiteral("/theirs");
    ASSERT_TRUE(QDir().mkpath(theirs));
    ASSERT_EQ(chmod(QFile::encodeName(theirs).constData(), 0700), 0);
    QString why;
    ASSERT_TRUE(ForeignUser::giveAway({theirs}, &why)) << why.toStdString();
    struct Case {
        const char* what;
        QString named;
    };
    const Case cases[] = {
        {"another user's folder", theirs},
        {"a folder open to others", open},
        {"a link to this user's folder", link},
        {"a file", file},
        {"a folder that is gone", shared.path() + QStringLiteral("/gone")},
        {"no absolute path", QStringLiteral("glimmerly")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile planted(note);
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
            planted.write(QFile::encodeName(c.named) + '\n');
        }
        const QString made = folderOf(Instance::socketPath());
        EXPECT_NE(made.toStdString(), c.named.toStdString());
        EXPECT_NE(made.toStdString(), folder.toStdString());
        EXPECT_TRUE(alone(made)) << made.toStdString();
        EXPECT_EQ(noted().toStdString(), made.toStdString());
        EXPECT_EQ(folderOf(Instance::socketPath()).toStdString(), made.toStdString()) << "the next launch finds it too";
    }
}

// Two launches at the same moment (an autostart and a desktop shortcut at login): one becomes the
// agent, the other finds it, also where both have to choose a folder in the temporary folder first.
TEST_F(InstanceTest, OfTwoSimultaneousLaunchesOneBecomesTheAgent) {
    QTemporaryDir shared, state;
    ASSERT_TRUE(shared.isValid() && state.isValid());
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(shared.path()));
    const ScopedEnv stateHome("XDG_STATE_HOME", QFile::encodeName(state.path()));
    for (int round = 0; round < 40; ++round) {
        const bool runtime = round % 2 == 0;
        SCOPED_TRACE(runtime ? "in the runtime folder" : "without a runtime folder, and no folder chosen yet");
        if (runtime)
            qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
        else
            qunsetenv("XDG_RUNTIME_DIR");
        QFile::remove(state.path() + QStringLiteral("/Glimmerly/carpeta-socket"));
        std::atomic<int> arrived{0}, decided{0}, agents{0};
        std::atomic<bool> over{false};
        const auto launch = [&] {
            InstanceServer server([](const QByteArray&) {});
            ++arrived;
            while (arrived < 2) {
            }
            if (server.listen()) ++agents;
            ++decided;
            // Stays up, serving, until both launches have decided.
            while (!over) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        };
        std::unique_ptr<QThread> first(QThread::create(launch));
        std::unique_ptr<QThread> second(QThread::create(launch));
        first->start();
        second->start();
        while (decided < 2) QThread::yieldCurrentThread();
        over = true;
        first->wait();
        second->wait();
        ASSERT_EQ(agents, 1) << "round " << round;
    }
}

// Another user's program listening where the socket would be (the shared temporary folder when
// there is no runtime folder) and saying "ok" to everything: it is not our agent.
TEST_F(InstanceTest, AnotherUsersListenerIsNoAgent) {
    QString why;
    const QStringList asOther = ForeignUser::asThatUser(&why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0777), 0);
    const QStringList command =
        asOther + QStringList{QStringLiteral(GLIMMERLY_FOREIGN_LISTENER), Instance::socketPath()};
    QProcess impostor;
    impostor.start(command.first(), command.mid(1));
    // It also holds the lock a launch takes while it looks for an agent, and never lets go.
    const bool listening = impostor.waitForReadyRead(5000) && impostor.read(1) == "r";
    const bool answered = listening && Instance::send("capture", 500);
    // A launch becomes the agent beside it rather than waiting for its lock.
    std::unique_ptr<QThread> launch(QThread::create([] {
        InstanceServer server([](const QByteArray&) {});
        server.listen();
    }));
    launch->start();
    const bool decided = launch->wait(QDeadlineTimer(3000));
    impostor.kill();
    impostor.waitForFinished(3000);
    launch->wait();
    ASSERT_TRUE(listening) << impostor.readAllStandardError().toStdString();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(decided);
}

}  // namespace
