// The open editor at rest: the agent on an Xvfb of 3840 × 2160 it starts itself, at scale 1 and 2,
// with a selection of 1200 × 800 pixels in the middle of the display, the halo turning and the
// pointer still. The row's figure is the share of one core the agent uses over ten seconds (user
// and system time of all its threads, from /proc), after a second for the editor to settle.
#include "XSession.h"

#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// The CPU time of a process so far, in seconds; a negative value when it cannot be read.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// range(0): the scale; range(1): seconds measured.
void editorAtRest(benchmark::State& state) {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 3840, 2160)};
    o.scale = double(state.range(0));
    XSession s(o);
    if (!s.error().isEmpty()) return state.SkipWithError(s.error().toStdString().c_str());
    const int seconds = int(state.range(1));
    double share = 0;
    for (auto _ : state) {
        if (s.runGlimmerly({"--capture"}) != 0 || !XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }))
            return state.SkipWithError("the editor did not open");
        if (!s.xdotool({"mousemove", "1320", "680", "mousedown", "1", "mousemove", "1920", "1080", "mousemove", "2520",
                        "1480", "mouseup", "1", "mousemove", "3000", "1800"}))
            return state.SkipWithError("the selection could not be made");
        QThread::sleep(1);
        const double before = cpuSeconds(s.agentPid());
        QThread::sleep(seconds);
        const double after = cpuSeconds(s.agentPid());
        if (before < 0 || after < 0) return state.SkipWithError("the agent's CPU time could not be read");
        share = (after - before) / seconds;
        state.SetIterationTime(after - before);
        if (!s.key("Escape") || !XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }))
            return state.SkipWithError("the editor stayed open");
    }
    state.counters["core_percent"] = share * 100;
}

}  // namespace

BENCHMARK(editorAtRest)
    ->ArgNames({"scale", "seconds"})
    ->Args({1, 10})
    ->Args({2, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
