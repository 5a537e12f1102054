#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

// An agent that a test starts, whose end is checked: it must end by itself with status 0, which
// under the sanitizers' leak checker also means that it leaked nothing (a leak report changes the
// status). Its standard error goes to a file rather than a pipe that nobody reads while the test
// runs (which would fill and stall it); a failure quotes it, and an agent that ended well passes
// it on to the test's own standard error.
class AgentProcess : public QProcess {
public:
    AgentProcess();
    // An agent that was started and whose end no test has checked is stopped and checked here.
    ~AgentProcess() override;
    AgentProcess(const AgentProcess&) = delete;
    AgentProcess& operator=(const AgentProcess&) = delete;

    // Ends the agent as a desktop session does at logout (SIGTERM) unless it has already ended,
    // and checks its end.
    testing::AssertionResult stop(std::chrono::milliseconds timeout = endWait);
    // Waits for an agent that was asked to quit in another way (--quit, a signal of the test's
    // own) and checks its end.
    testing::AssertionResult ended(std::chrono::milliseconds timeout = endWait);
    // What the agent has written to its standard error so far.
    QByteArray errors() const;
    // Whether stop() or ended() has checked the end of the latest start.
    bool endChecked() const { return checked; }

    // The sanitizer build quits several times slower, and its leak checker then walks the heap.
    static constexpr std::chrono::milliseconds endWait = std::chrono::seconds(30);

private:
    testing::AssertionResult check();

    QTemporaryDir folder;
    bool started = false;
    bool checked = false;
};
