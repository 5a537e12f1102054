#include "platform/LocalSocketInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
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

// Where the runtime folder cannot hold the socket, a folder of this user's own in the temporary
// folder does; one taken by another user is passed over.
TEST_F(InstanceTest, TheSocketFallsBackToAPrivateFolder) {
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    QString deep = dir.path();
    while (deep.size() < 110) deep += QStringLiteral("/deeper");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString file = dir.path() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    const QString own = shared.path() + QStringLiteral("/glimmerly-%1").arg(getuid());
    for (const QString& runtime : {deep, file, QString()}) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EXPECT_EQ(Instance::socketPath(), own + QStringLiteral("/glimmerly.socket")) << runtime.toStdString();
    }
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(own).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    if (getuid() == 0) {
        // Another user (nobody) holds the first name: the next one is this user's.
        ASSERT_EQ(chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
        EXPECT_EQ(Instance::socketPath(), own + QStringLiteral("-1/glimmerly.socket"));
    }
    qputenv("TMPDIR", savedTmp);
}

// Two launches at the same moment (an autostart and a desktop shortcut at login): one becomes the
// agent, the other finds it.
TEST_F(InstanceTest, OfTwoSimultaneousLaunchesOneBecomesTheAgent) {
    for (int round = 0; round < 20; ++round) {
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
// there is no runtime folder) and saying "ok" to everything: it is not our agent. Needs root, to
// run the impostor as nobody.
TEST_F(InstanceTest, AnotherUsersListenerIsNoAgent) {
    ASSERT_EQ(getuid(), 0u) << "needs root (as CI runs) to listen as another user";
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0777), 0);
    const QByteArray path = Instance::socketPath().toLocal8Bit();
    const QByteArray lockPath = path + ".lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t impostor = fork();
    ASSERT_GE(impostor, 0);
    if (impostor == 0) {
        // Only system calls from here on: the child of a threaded process.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0)
            _exit(1);
        // It also holds the lock a launch takes while it looks for an agent, and never lets go.
        const int lock = open(lockPath.constData(), O_RDWR | O_CREAT, 0666);
        if (lock < 0 || flock(lock, LOCK_EX) != 0) _exit(1);
        if (write(ready[1], "r", 1) != 1) _exit(1);
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            char buffer[64];
            if (read(peer, buffer, sizeof buffer) > 0 && write(peer, "ok\n", 3) != 3) _exit(1);
            close(peer);
        }
    }
    close(ready[1]);
    char signal = 0;
    const bool listening = read(ready[0], &signal, 1) == 1;
    close(ready[0]);
    const bool answered = listening && Instance::send("capture", 500);
    // A launch becomes the agent beside it rather than waiting for its lock.
    std::unique_ptr<QThread> launch(QThread::create([] {
        InstanceServer server([](const QByteArray&) {});
        server.listen();
    }));
    launch->start();
    const bool decided = launch->wait(QDeadlineTimer(3000));
    kill(impostor, SIGKILL);
    waitpid(impostor, nullptr, 0);
    launch->wait();
    ASSERT_TRUE(listening);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(decided);
}

}  // namespace
