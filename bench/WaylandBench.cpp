// The Wayland capture paths on a headless sway, run inside the tests' session script:
//   bash tests/e2e/wayland/headless-sway-session.sh build/bin/wayland_bench
//   GLIMMERLY_BENCH_OUTPUTS=1 bash tests/e2e/wayland/headless-sway-session.sh build/bin/wayland_bench
// Layouts, one per run: 1920×1080 at scale 1 beside 3840×2160 at scale 2 (the default, 2), or
// 3840×2160 at scale 1 beside it (GLIMMERLY_BENCH_OUTPUTS=1, see configureOutputs). One per run because
// xdg-desktop-portal-wlr keeps the outputs it found when it started: the layout is set before the portal's first
// request. Measured: the screencopy grab of every output, the Screenshot portal's round trip for the same screens, and
// the time from "glimmerly --capture" to every overlay painted, found by grabbing the outputs (screencopy) until each
// shows its picture under the scrim.
#include "platform/PortalScreenGrabber.h"
#include "platform/WlrScreenGrabber.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

int layout = 0;
std::unique_ptr<QProcess> pattern, agent;

bool swaymsg(const QString& command) {
    QProcess p;
    p.start("swaymsg", {command});
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

std::vector<GrabScreen> screens() {
    std::vector<GrabScreen> list;
    for (QScreen* s : QGuiApplication::screens()) list.push_back({s->name(), s->geometry(), s->devicePixelRatio(), {}});
    return list;
}

// Sets the outputs before anything on the desktop (Qt, the portal it starts for its settings) has
// looked at them. sway 1.7's headless outputs cannot be disabled ("Failed to commit output"), so the
// 4K layout keeps the second output and makes the first 3840×2160 at scale 1: a 4K output beside the
// 4K scale-2 one, more work than a lone 4K output.
bool configureOutputs(int which) {
    // No application object exists yet for QProcess to work with. The session's second output is
    // still being set up from the configuration for a moment after it was made.
    return which != 1
           || std::system("sleep 1 && swaymsg output HEADLESS-1 resolution 3840x2160 position 0 0 scale 1 >/dev/null "
                          "&& swaymsg output HEADLESS-2 position 3840 0 >/dev/null")
                  == 0;
}

// Waits until Qt has seen the layout, and puts the test picture on every output.
bool useLayout(int which) {
    if (layout == which) return true;
    layout = which;
    const int firstWidth = which == 1 ? 3840 : 1920;
    const auto seen = [&] {
        const QList<QScreen*> all = QGuiApplication::screens();
        return all.size() == 2 && all.front()->geometry().width() == firstWidth;
    };
    QElapsedTimer clock;
    clock.start();
    while (!seen() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!seen()) return false;
    pattern = std::make_unique<QProcess>();
    pattern->start(GLIMMERLY_PATTERN, {});
    QThread::msleep(1000);
    for (QScreen* s : QGuiApplication::screens())
        swaymsg(QString("[title=\"glimmerly-pattern-%1\"] move container to output %1").arg(s->name()));
    QThread::msleep(1500);
    return true;
}

// The CPU time sway has used, in milliseconds (user and system, from /proc); its process is the one
// named in SWAYSOCK (sway-ipc.UID.PID.sock). Negative when it cannot be read.
double swayCpuMs() {
    const QStringList parts = qEnvironmentVariable("SWAYSOCK").split(u'.');
    if (parts.size() < 3) return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(parts[parts.size() - 2]));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name (in parentheses, which may hold spaces): utime is the 14th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The grab of every output, warm (the first grab, which makes the buffers, is not timed), with the
// CPU time the compositor spends per grab.
void BM_WlrScreencopy(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    QString problem;
    auto grabber = WlrScreenGrabber::connect(&problem);
    if (!grabber) return state.SkipWithError(problem.toStdString().c_str());
    const std::vector<GrabScreen> wanted = screens();
    if (!grabber->grabScreens(wanted).ok()) return state.SkipWithError("the first grab failed");
    int64_t bytes = 0;
    const double swayBefore = swayCpuMs();
    for (auto _ : state) {
        GrabScreensResult r = grabber->grabScreens(wanted);
        if (!r.ok()) return state.SkipWithError(r.error.toStdString().c_str());
        for (const QImage& i : r.images) bytes += i.sizeInBytes();
    }
    state.SetBytesProcessed(bytes);
    if (swayBefore >= 0) state.counters["sway_cpu_ms"] = (swayCpuMs() - swayBefore) / double(state.iterations());
}

// The compositor's floor for the grab: one warm copy of the same bytes, on one thread.
void BM_CopyOfEveryOutput(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    std::size_t bytes = 0;
    for (const GrabScreen& s : screens())
        bytes += std::size_t(std::floor(s.geometry.width() * s.scale) * std::floor(s.geometry.height() * s.scale)) * 4;
    std::vector<char> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

void BM_PortalRoundTrip(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    QString problem;
    if (!PortalScreenGrabber::available(&problem)) return state.SkipWithError(problem.toStdString().c_str());
    PortalScreenGrabber grabber;
    const std::vector<GrabScreen> wanted = screens();
    for (auto _ : state) {
        GrabScreensResult r = grabber.grabScreens(wanted);
        if (!r.ok()) return state.SkipWithError(r.error.toStdString().c_str());
    }
}

// Whether every output shows its picture darkened by the scrim (`covered`) or as it is.
bool outputsCovered(WlrScreenGrabber& grabber, const std::vector<GrabScreen>& wanted, const std::vector<QImage>& plain,
                    bool covered) {
    GrabScreensResult r = grabber.grabScreens(wanted);
    if (!r.ok()) return false;
    for (size_t i = 0; i < r.images.size(); ++i) {
        const QPoint probe(r.images[i].width() * 2 / 5, r.images[i].height() * 2 / 5);
        const int now = qGray(r.images[i].pixel(probe)), before = qGray(plain[i].pixel(probe));
        if (covered != (now < before * 0.9)) return false;
    }
    return true;
}

void BM_CaptureCommandToOverlaysPainted(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    QString problem;
    auto grabber = WlrScreenGrabber::connect(&problem);
    if (!grabber) return state.SkipWithError(problem.toStdString().c_str());
    if (!agent) {
        agent = std::make_unique<QProcess>();
        agent->start(GLIMMERLY_BIN, {});
        QThread::msleep(1500);
    }
    const std::vector<GrabScreen> wanted = screens();
    const std::vector<QImage> plain = grabber->grabScreens(wanted).images;
    if (plain.size() != wanted.size()) return state.SkipWithError("no picture of the outputs");
    double first = -1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess command;
        command.start(GLIMMERLY_BIN, {"--capture"});
        while (!outputsCovered(*grabber, wanted, plain, true))
            if (clock.elapsed() > 5000) return state.SkipWithError("the overlays did not show within 5 s");
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (first < 0) first = seconds;
        command.waitForFinished();
        QProcess::execute("wtype", {"-s", "300", "-k", "Escape"});
        QElapsedTimer closing;
        closing.start();
        while (!outputsCovered(*grabber, wanted, plain, false) && closing.elapsed() < 5000) {
        }
        QThread::msleep(100);
    }
    state.counters["first_ms"] = first * 1000;
}

}  // namespace

const int outputs = qEnvironmentVariable("GLIMMERLY_BENCH_OUTPUTS") == QLatin1String("1") ? 1 : 2;
BENCHMARK(BM_WlrScreencopy)->Arg(outputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOfEveryOutput)->Arg(outputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortalRoundTrip)->Arg(outputs)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureCommandToOverlaysPainted)
    ->Arg(outputs)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!configureOutputs(outputs)) return 1;
    QGuiApplication app(argc, argv);
    if (!useLayout(outputs)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (agent) {
        QProcess::execute(GLIMMERLY_BIN, {"--quit"});
        agent->waitForFinished(3000);
    }
    if (pattern) pattern->kill(), pattern->waitForFinished();
    benchmark::Shutdown();
    return 0;
}
