#include "AgentProcess.h"

#include <QFile>

#include <cstdio>

namespace {

constexpr int killWaitMs = 2000;

}  // namespace

AgentProcess::AgentProcess() {
    setProcessChannelMode(QProcess::ForwardedOutputChannel);
    setStandardErrorFile(folder.filePath(QStringLiteral("stderr")));
    // Without an event loop this is emitted from waitForStarted, on this thread.
    connect(this, &QProcess::started, this, [this] {
        started = true;
        checked = false;
    });
}

AgentProcess::~AgentProcess() {
    if ((started || state() != QProcess::NotRunning) && !checked) {
        EXPECT_TRUE(stop());
    }
}

testing::AssertionResult AgentProcess::stop(std::chrono::milliseconds timeout) {
    if (state() != QProcess::NotRunning && !waitForFinished(0)) terminate();
    return ended(timeout);
}

testing::AssertionResult AgentProcess::ended(std::chrono::milliseconds timeout) {
    if (state() != QProcess::NotRunning && !waitForFinished(int(timeout.count()))) {
        kill();
        waitForFinished(killWaitMs);
        checked = true;
        return testing::AssertionFailure()
               << "the agent did not end within " << timeout.count() << " ms; its standard error:\n"
               << errors().toStdString();
    }
    return check();
}

testing::AssertionResult AgentProcess::check() {
    checked = true;
    const QByteArray said = errors();
    if (exitStatus() != QProcess::NormalExit)
        return testing::AssertionFailure() << "the agent crashed or was killed; its standard error:\n"
                                           << said.toStdString();
    if (exitCode() != 0)
        return testing::AssertionFailure() << "the agent ended with status " << exitCode()
                                           << " (under the sanitizers: a leak or another report); its "
                                              "standard error:\n"
                                           << said.toStdString();
    std::fputs(said.constData(), stderr);
    return testing::AssertionSuccess();
}

QByteArray AgentProcess::errors() const {
    QFile file(folder.filePath(QStringLiteral("stderr")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
