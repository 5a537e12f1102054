// `glimmerly --screenshot out.png` (and out.jpg through the agent) as a whole process, the way a script or a Print-key
// binding runs it, on an Xvfb it starts itself with one and two 3840×2160 displays: with the agent running and without
// one; beside it scrot and `flameshot full`, run the same way in the same session when they are installed (they are
// peers measured for comparison, not part of the project).
#include "Pattern.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<XSession> current;
int currentMonitors = 0;

XSession& sessionFor(int monitors) {
    if (monitors != currentMonitors) {
        current.reset();
        XSessionOptions o;
        o.monitors.clear();
        for (int i = 0; i < monitors; ++i) o.monitors.append(QRect(i * 3840, 0, 3840, 2160));
        o.startAgent = false;
        current = std::make_unique<XSession>(o);
        currentMonitors = monitors;
        if (current->error().isEmpty()) current->paintRoot(Pattern::make(current->screenRect(), o.monitors, 0));
    }
    return *current;
}

// One run of the program, timed from start to exit.
void timeProcess(benchmark::State& state, const QString& program, const QStringList& arguments, bool agent,
                 const QString& fileName = QStringLiteral("out.png")) {
    XSession& s = sessionFor(int(state.range(0)));
    if (!s.error().isEmpty()) return state.SkipWithError(s.error().toStdString().c_str());
    if (QStandardPaths::findExecutable(program).isEmpty() && !program.startsWith(u'/'))
        return state.SkipWithError((program + " is not installed").toStdString().c_str());
    if (agent && !s.agentRunning()) s.startAgent();
    if (!agent) s.stopAgent();
    const QTemporaryDir dir;
    const QString out = dir.filePath(fileName);
    QStringList args = arguments;
    args.replaceInStrings(QStringLiteral("OUT"), out);
    args.replaceInStrings(QStringLiteral("DIR"), dir.path());
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(s.environment());
        QElapsedTimer clock;
        clock.start();
        process.start(program, args);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return state.SkipWithError((program + " failed: " + process.readAllStandardError()).toStdString().c_str());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_GlimmerlyWithAgent(benchmark::State& state) {
    timeProcess(state, QStringLiteral(GLIMMERLY_BIN), {"--screenshot", "OUT"}, true);
}
// The same through the agent as a JPEG, beside the PNG row above.
void BM_GlimmerlyJpegWithAgent(benchmark::State& state) {
    timeProcess(state, QStringLiteral(GLIMMERLY_BIN), {"--screenshot", "OUT"}, true, QStringLiteral("out.jpg"));
}
void BM_GlimmerlyWithoutAgent(benchmark::State& state) {
    timeProcess(state, QStringLiteral(GLIMMERLY_BIN), {"--screenshot", "OUT"}, false);
}
void BM_Scrot(benchmark::State& state) { timeProcess(state, QStringLiteral("scrot"), {"--overwrite", "OUT"}, false); }
void BM_FlameshotFull(benchmark::State& state) {
    timeProcess(state, QStringLiteral("flameshot"), {"full", "--path", "DIR"}, false);
}

}  // namespace

BENCHMARK(BM_GlimmerlyWithAgent)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GlimmerlyJpegWithAgent)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GlimmerlyWithoutAgent)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Scrot)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FlameshotFull)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
