// The Wayland capture paths on a headless sway, run inside the tests' session script:
//   bash tests/e2e/wayland/headless-sway-session.sh build/bin/wayland_bench
//   GLIMMERLY_BENCH_OUTPUTS=1 bash tests/e2e/wayland/headless-sway-session.sh build/bin/wayland_bench
//   GLIMMERLY_BENCH_OUTPUTS=2x4k bash tests/e2e/wayland/headless-sway-session.sh build/bin/wayland_bench
//   SWAY_SESSION_OUTPUTS=1 GLIMMERLY_BENCH_OUTPUTS=4k bash tests/e2e/wayland/headless-sway-session.sh
//   build/bin/wayland_bench
// Layouts, one per run: 1920×1080 at scale 1 beside 3840×2160 at scale 2 (the default, 2), 3840×2160 at
// scale 1 beside it (GLIMMERLY_BENCH_OUTPUTS=1), two 3840×2160 at scale 1 (2x4k), or one 3840×2160 at scale 1 alone
// (4k, in a session of one output); see configureOutputs. One per run because xdg-desktop-portal-wlr keeps the outputs
// it found when it started: the layout is set before the portal's first request. Measured: the screencopy grab of
// every output (and the compositor's CPU time for it), the Screenshot portal's round trip for the same screens, the
// time from "glimmerly --capture" to every overlay's first buffer committed (the first capture of an agent just
// started, and the later ones), read from the agent's protocol log (WAYLAND_DEBUG) so that nothing loads the
// compositor meanwhile, beside a minimal Qt client's time to its full-screen pictures, measured the same way; and
// "glimmerly --screenshot FILE" as a whole process, through an agent (warm, and after it has idled) and on its own,
// beside grim (the wlroots screenshot tool, a peer measured for comparison) run the same way on the same desktop.
#include "platform/PortalScreenGrabber.h"
#include "platform/WlrScreenGrabber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

int layout = 0;
std::unique_ptr<QProcess> pattern;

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
    const char* first = "sleep 1 && swaymsg output HEADLESS-1 resolution 3840x2160 position 0 0 scale 1 >/dev/null";
    switch (which) {
    case 1:
        return std::system((std::string(first) + " && swaymsg output HEADLESS-2 position 3840 0 >/dev/null").c_str())
               == 0;
    case 3:
        return std::system(first) == 0;
    case 4:
        return std::system(
                   (std::string(first) + " && swaymsg output HEADLESS-2 position 3840 0 scale 1 >/dev/null").c_str())
               == 0;
    default:
        return true;
    }
}

// The widths in points of the outputs of each layout, in Qt's order.
QList<int> widthsOf(int which) {
    switch (which) {
    case 1:
        return {3840, 1920};
    case 3:
        return {3840};
    case 4:
        return {3840, 3840};
    default:
        return {1920, 1920};
    }
}

// Waits until Qt has seen the layout, and puts the test picture on every output.
bool useLayout(int which) {
    if (layout == which) return true;
    layout = which;
    const auto seen = [&] {
        QList<int> widths;
        for (const QScreen* screen : QGuiApplication::screens()) widths.append(screen->geometry().width());
        return widths == widthsOf(which);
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

// The clock of WAYLAND_DEBUG's time stamps: CLOCK_REALTIME in microseconds, cut to 32 bits.
uint32_t protocolClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u);
}

// From a client's protocol log (WAYLAND_DEBUG=client), the time in microseconds after `since` at
// which the last of `surfaces` different surfaces committed its first buffer attached after
// `since`; the pointer's cursor surfaces do not count. Negative until that many have.
double firstBuffersCommitted(const QByteArray& log, uint32_t since, int surfaces) {
    static const QRegularExpression line(QStringLiteral(R"(^\[\s*(\d+)\.(\d{3})\]\s+-> (\w+)@(\d+)\.(\w+)\((.*)\)$)"));
    static const QRegularExpression surface(QStringLiteral(R"(wl_surface@(\d+))"));
    QSet<QString> cursors, attached, committed;
    double last = -1;
    for (const QByteArray& raw : log.split('\n')) {
        const QRegularExpressionMatch m = line.match(QString::fromLatin1(raw));
        if (!m.hasMatch()) continue;
        const auto at = uint32_t(m.captured(1).toULongLong() * 1000 + m.captured(2).toUInt());
        const auto after = int64_t(uint32_t(at - since));
        if (after > int64_t(1) << 31) continue;  // before `since`
        const QString interface = m.captured(3), id = m.captured(4), request = m.captured(5), args = m.captured(6);
        if (interface == QLatin1String("wl_pointer") && request == QLatin1String("set_cursor")) {
            const QRegularExpressionMatch c = surface.match(args);
            if (c.hasMatch()) cursors.insert(c.captured(1));
        }
        if (interface != QLatin1String("wl_surface") || cursors.contains(id)) continue;
        if (request == QLatin1String("attach") && !args.startsWith(QLatin1String("nil"))) attached.insert(id);
        if (request == QLatin1String("commit") && attached.contains(id) && !committed.contains(id)) {
            committed.insert(id);
            last = double(after);
            if (committed.size() == surfaces) return last;
        }
    }
    return -1;
}

// Waits for a client's protocol log to show `surfaces` first buffers committed after `since`.
double waitForFirstBuffers(const QString& logFile, uint32_t since, int surfaces) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QFile f(logFile);
        if (f.open(QIODevice::ReadOnly)) {
            const double at = firstBuffersCommitted(f.readAll(), since, surfaces);
            if (at >= 0) return at / 1e6;
        }
        QThread::msleep(20);
    }
    return -1;
}

// How many window surfaces a client's protocol log shows it has let go of.
qsizetype closedSurfaces(const QString& logFile) {
    QFile f(logFile);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression closed(QStringLiteral(R"(-> xdg_surface@\d+\.destroy\(\))"));
    return QString::fromLatin1(f.readAll()).count(closed);
}

// An agent of the benchmark's own: its settings and state in a folder of its own, started as it has
// started before (without the first start's word, the advice on shortcuts given already, so that no
// window of its own is to be hidden before a grab), its protocol log in a file.
class Agent {
public:
    // Without a protocol log file the agent runs as it does for a user, its protocol unlogged.
    explicit Agent(const QString& logFile) : logFile(logFile) {
        QSettings(home.path() + "/config/Glimmerly/Glimmerly.ini", QSettings::IniFormat)
            .setValue("bienvenidaMostrada", true);
        const QString state = home.path() + "/state/Glimmerly";
        QDir().mkpath(state);
        QFile::setPermissions(state, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile marker(state + "/aviso-atajo-escritorio");
        marker.open(QIODevice::WriteOnly);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!logFile.isEmpty()) env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + "/config");
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + "/state");
        process.setProcessEnvironment(env);
        process.setStandardErrorFile(logFile.isEmpty() ? QProcess::nullDevice() : logFile);
        process.start(GLIMMERLY_BIN, {});
    }
    ~Agent() {
        QProcess quit;
        quit.setProcessEnvironment(process.processEnvironment());
        quit.start(GLIMMERLY_BIN, {"--quit"});
        quit.waitForFinished(5000);
        if (!process.waitForFinished(5000)) process.kill(), process.waitForFinished();
    }
    // Once it has chosen its grabber and its protocol log has been still for a moment, it is idle,
    // as an agent started at login is by the time a person first asks it for a capture.
    bool ready() {
        QElapsedTimer clock;
        clock.start();
        const auto started = [&] {
            QFile log(home.path() + "/state/Glimmerly/Glimmerly.log");
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("captura: backend");
        };
        while (!started())
            if (clock.elapsed() > 10000)
                return false;
            else
                QThread::msleep(20);
        if (logFile.isEmpty()) return true;
        qint64 size = -1;
        QElapsedTimer still;
        still.start();
        while (still.elapsed() < 300) {
            if (clock.elapsed() > 20000) return false;
            QThread::msleep(20);
            const qint64 now = QFileInfo(logFile).size();
            if (now != size) size = now, still.restart();
        }
        return true;
    }
    // From "glimmerly --capture" to every overlay's first buffer committed, in seconds, read from the
    // agent's own protocol log: nothing polls the compositor meanwhile. Then Escape, once the editor
    // has settled, as a person would, and every overlay gone. Negative when no overlay came.
    double capture(int surfaces) {
        QProcess command;
        command.setProcessEnvironment(process.processEnvironment());
        const uint32_t since = protocolClock();
        command.start(GLIMMERLY_BIN, {"--capture"});
        const double seconds = waitForFirstBuffers(logFile, since, surfaces);
        command.waitForFinished();
        if (seconds < 0) return seconds;
        const qsizetype closedBefore = closedSurfaces(logFile);
        QProcess::execute("wtype", {"-s", "300", "-k", "Escape"});
        QElapsedTimer closing;
        closing.start();
        while (closedSurfaces(logFile) < closedBefore + surfaces && closing.elapsed() < 5000) QThread::msleep(20);
        QThread::msleep(100);
        return seconds;
    }

    QProcessEnvironment environment() const { return process.processEnvironment(); }

private:
    QTemporaryDir home;
    QString logFile;
    QProcess process;
};

QString protocolLog(const char* name) {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/glimmerly-bench-") + QLatin1String(name)
           + QStringLiteral(".log");
}

// The first capture of an agent just started and ready, a new agent each time.
void BM_FirstCaptureAfterLaunch(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    const int surfaces = int(screens().size());
    for (auto _ : state) {
        Agent agent(protocolLog("first"));
        if (!agent.ready()) return state.SkipWithError("the agent did not start");
        const double seconds = agent.capture(surfaces);
        if (seconds < 0) return state.SkipWithError("the overlays committed no buffer within 5 s");
        state.SetIterationTime(seconds);
    }
}

// The captures after the first of one agent.
void BM_LaterCaptures(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    const int surfaces = int(screens().size());
    Agent agent(protocolLog("later"));
    if (!agent.ready() || agent.capture(surfaces) < 0) return state.SkipWithError("the first capture failed");
    for (auto _ : state) {
        const double seconds = agent.capture(surfaces);
        if (seconds < 0) return state.SkipWithError("the overlays committed no buffer within 5 s");
        state.SetIterationTime(seconds);
    }
}

// The floor, measured the same way: a minimal Qt client (the tests' picture client) started and
// showing a full-screen picture on every output, to its last first buffer committed.
void BM_MinimalClientToPicturesCommitted(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    const QString logFile = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/glimmerly-bench-client.log");
    const int surfaces = int(screens().size());
    for (auto _ : state) {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        client.setProcessEnvironment(env);
        client.setStandardErrorFile(logFile);
        const uint32_t since = protocolClock();
        client.start(GLIMMERLY_PATTERN, {});
        const double seconds = waitForFirstBuffers(logFile, since, surfaces);
        client.kill();
        client.waitForFinished();
        if (seconds < 0) return state.SkipWithError("the client committed no buffer within 5 s");
        state.SetIterationTime(seconds);
    }
}

// One run of a screenshot program to a file, timed from its start to its exit, with the file's
// size as a counter.
void timeScreenshot(benchmark::State& state, const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& env) {
    const QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.png"));
    QStringList args = arguments;
    args.replaceInStrings(QStringLiteral("OUT"), out);
    for (auto _ : state) {
        QFile::remove(out);
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, args);
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return state.SkipWithError((program + " failed: " + process.readAllStandardError()).toStdString().c_str());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["file_kb"] = double(QFileInfo(out).size()) / 1024.0;
}

// One untimed screenshot through the agent: its first grab makes its buffers.
bool firstScreenshot(const Agent& agent) {
    const QTemporaryDir dir;
    QProcess first;
    first.setProcessEnvironment(agent.environment());
    first.start(GLIMMERLY_BIN, {"--screenshot", dir.filePath(QStringLiteral("first.png"))});
    return first.waitForFinished(30000) && first.exitCode() == 0;
}

void BM_GlimmerlyScreenshotWithAgent(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    Agent agent{QString()};
    if (!agent.ready()) return state.SkipWithError("the agent did not start");
    // A person's Print key finds the buffers of the agent's first grab made.
    if (!firstScreenshot(agent)) return state.SkipWithError("the first screenshot failed");
    timeScreenshot(state, GLIMMERLY_BIN, {"--screenshot", "OUT"}, agent.environment());
}

// The same after the agent has idled long enough to let its grab memory go (20 s), as a Print key
// pressed now and then finds it: one iteration per wait.
void BM_GlimmerlyScreenshotAfterIdle(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    Agent agent{QString()};
    if (!agent.ready()) return state.SkipWithError("the agent did not start");
    // The memory goes 20 s after a grab, which an agent just started has not made yet.
    if (!firstScreenshot(agent)) return state.SkipWithError("the first screenshot failed");
    const QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.png"));
    for (auto _ : state) {
        QThread::sleep(21);
        QProcess process;
        process.setProcessEnvironment(agent.environment());
        QElapsedTimer clock;
        clock.start();
        process.start(GLIMMERLY_BIN, {"--screenshot", out});
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return state.SkipWithError("the screenshot failed");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_GlimmerlyScreenshotAlone(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    timeScreenshot(state, GLIMMERLY_BIN, {"--screenshot", "OUT"}, QProcessEnvironment::systemEnvironment());
}

void BM_Grim(benchmark::State& state) {
    if (!useLayout(int(state.range(0)))) return state.SkipWithError("swaymsg failed");
    timeScreenshot(state, QStringLiteral("grim"), {"OUT"}, QProcessEnvironment::systemEnvironment());
}

}  // namespace

const int outputs = [] {
    const QString named = qEnvironmentVariable("GLIMMERLY_BENCH_OUTPUTS");
    return named == QLatin1String("1") ? 1 : named == QLatin1String("4k") ? 3 : named == QLatin1String("2x4k") ? 4 : 2;
}();
BENCHMARK(BM_WlrScreencopy)->Arg(outputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOfEveryOutput)->Arg(outputs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortalRoundTrip)->Arg(outputs)->Iterations(5)->Unit(benchmark::kMillisecond);
// "glimmerly --capture" to every overlay committed: an agent's first capture and its later ones,
// beside the floor.
BENCHMARK(BM_FirstCaptureAfterLaunch)->Arg(outputs)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterCaptures)->Arg(outputs)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalClientToPicturesCommitted)
    ->Arg(outputs)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// "glimmerly --screenshot" beside grim, in one run.
BENCHMARK(BM_GlimmerlyScreenshotWithAgent)
    ->Arg(outputs)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlimmerlyScreenshotAfterIdle)->Arg(outputs)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlimmerlyScreenshotAlone)->Arg(outputs)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grim)->Arg(outputs)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!configureOutputs(outputs)) return 1;
    QGuiApplication app(argc, argv);
    if (!useLayout(outputs)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (pattern) pattern->kill(), pattern->waitForFinished();
    benchmark::Shutdown();
    return 0;
}
