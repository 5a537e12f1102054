#include "app/DelayedCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// What a wait said, and when it fired (milliseconds after it started).
struct Watch {
    std::vector<std::optional<int>> counted;
    std::vector<qint64> fired;
    QElapsedTimer clock;

    explicit Watch(DelayedCapture& wait) {
        wait.onCount = [this](std::optional<int> left) { counted.push_back(left); };
        wait.onTime = [this] { fired.push_back(clock.elapsed()); };
        clock.start();
    }
};

void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A fraction of a second counts as a whole one, and the capture comes no sooner than asked.
TEST(DelayedCaptureTest, CountsWholeSecondsAndFiresNoSooner) {
    DelayedCapture wait;
    Watch watch(wait);
    wait.start(1.25);
    EXPECT_TRUE(wait.waiting());
    runFor(1600);
    EXPECT_EQ(watch.counted, (std::vector<std::optional<int>>{2, 1, std::nullopt}));
    ASSERT_EQ(watch.fired.size(), 1U);
    EXPECT_GE(watch.fired[0], 1250);
    EXPECT_FALSE(wait.waiting());
}

TEST(DelayedCaptureTest, ANewStartReplacesTheWaitAndCancelEndsIt) {
    DelayedCapture wait;
    Watch watch(wait);
    wait.start(30);
    wait.start(0.2);
    runFor(400);
    EXPECT_EQ(watch.fired.size(), 1U) << "the replaced wait or the new one did not fire once";
    EXPECT_EQ(watch.counted, (std::vector<std::optional<int>>{30, 1, std::nullopt}));

    watch.counted.clear();
    wait.start(0.2);
    wait.cancel();
    wait.cancel();  // nothing waits any more: nothing to say
    runFor(400);
    EXPECT_EQ(watch.fired.size(), 1U) << "a cancelled wait fired";
    EXPECT_EQ(watch.counted, (std::vector<std::optional<int>>{1, std::nullopt}));
}

// Any process of the user may write to the agent: the seconds it sends are checked as --delay's.
TEST(DelayedCaptureTest, ARequestCarriesSecondsThatDelayWouldTake) {
    const struct {
        QByteArray command;
        std::optional<double> seconds;
    } cases[] = {
        {DelayedCapture::request(3), 3},
        {DelayedCapture::request(0.1), 0.1},
        {DelayedCapture::request(60), 60},
        {"capture 2.5", 2.5},
        {"capture 61", {}},
        {"capture -1", {}},
        {"capture nan", {}},
        {"capture ", {}},
        {"capture 1 2", {}},
        {"capture", {}},
        {"settings 3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DelayedCapture::fromRequest(c.command), c.seconds) << c.command.constData();
    EXPECT_FALSE(DelayedCapture::isRequest("capture")) << "a plain capture is no delayed one";
}

}  // namespace
