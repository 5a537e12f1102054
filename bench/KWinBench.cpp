// KDE Plasma's capture path on a headless KWin (one 1920×1080 output), run inside the tests'
// session script with the desktop entries that let KWin trust this program and Glimmerly:
//   KWIN_SESSION_APPLICATIONS=build/data/kwin-build/glimmerly-kwin-screenshot.desktop:build/bench/kwin-bench.desktop
//     bash tests/e2e/wayland/headless-kwin-session.sh build/bin/kwin_bench
// (one command line).
// Measured: the ScreenShot2 grab of every output, and "glimmerly --screenshot FILE" (a process of
// its own, no agent) beside KDE's own "spectacle -b -n -o FILE" on the same desktop, as a ratio.
#include "platform/KWinScreenGrabber.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

std::vector<GrabScreen> screens() {
    std::vector<GrabScreen> list;
    for (QScreen* s : QGuiApplication::screens()) list.push_back({s->name(), s->geometry(), s->devicePixelRatio(), {}});
    return list;
}

void ScreenShot2Grab(benchmark::State& state) {
    QString problem;
    const std::unique_ptr<KWinScreenGrabber> grabber = KWinScreenGrabber::connect(&problem);
    if (!grabber) {
        state.SkipWithError(problem.toStdString().c_str());
        return;
    }
    const std::vector<GrabScreen> wanted = screens();
    for (auto _ : state) {
        const GrabScreensResult r = grabber->grabScreens(wanted);
        if (!r.ok()) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(r.images.front().constBits());
    }
    state.SetLabel(QString("%1 output(s), %2x%3 first")
                       .arg(wanted.size())
                       .arg(wanted.front().geometry.width())
                       .arg(wanted.front().geometry.height())
                       .toStdString());
}
BENCHMARK(ScreenShot2Grab)->Unit(benchmark::kMillisecond)->UseRealTime();

// Milliseconds of one run of the program, or a negative number when it failed.
double timed(const QString& program, const QStringList& args) {
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// Both programs in turn in each iteration, so that both meet the same state of the desktop.
void ScreenshotBesideSpectacle(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("shot.png");
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double a = timed(GLIMMERLY_BIN, {"--screenshot", file});
        const double b = timed("spectacle", {"-b", "-n", "-o", file});
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "glimmerly --screenshot failed" : "spectacle -b -n -o failed");
            return;
        }
        ours += a;
        theirs += b;
    }
    const double n = double(state.iterations());
    state.counters["glimmerly_ms"] = ours / n;
    state.counters["spectacle_ms"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(ScreenshotBesideSpectacle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
