#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// What the watcher heard; static, as the watch lasts as long as the process.
QStringList heard;
bool allOnMainThread = true;

}  // namespace

// Raised on any thread, each of the three arrives once, on the main thread, by its name; the next
// one of a kind then meets the default action again (it would end this process).
TEST(QuitSignalsTest, EachSignalArrivesOnceOnTheMainThreadAndTheNextOneIsTheDefault) {
    ASSERT_EQ(QuitSignals::watch([](const QString& name) {
                  heard.append(name);
                  allOnMainThread =
                      allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
              }),
              std::nullopt);
    EXPECT_TRUE(QuitSignals::watch([](const QString&) {}).has_value()) << "a second watcher is refused";

    std::thread([] { std::raise(SIGTERM); }).join();
    std::raise(SIGINT);
    std::raise(SIGHUP);
    QElapsedTimer clock;
    clock.start();
    while (heard.size() < 3 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(heard, QStringList({"SIGTERM", "SIGINT", "SIGHUP"}));
    EXPECT_TRUE(allOnMainThread);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(number, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
    }
}
