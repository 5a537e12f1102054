#include "app/Instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>


#include <gtest/gtest.h>

#include <QThread>

#include <functional>
#include <memory>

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
        while (!thread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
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
    EXPECT_FALSE(sendWhileServing("rm -rf")) << "an unknown command is answered but not run";
    EXPECT_TRUE(sendWhileServing("quit"));
    EXPECT_EQ(received, (QList<QByteArray>{"capture", "hello", "quit"}));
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

} // namespace
