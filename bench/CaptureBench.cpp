// The capture path on a real X server (Xvfb started here): grabbing each display, a plain copy of
// the same bytes for scale, the agent's time from the hot-key press to every overlay mapped and
// showing its frozen picture and to the editor's first frame on screen (also under openbox among forty windows, whose
// places the agent reads beside the grab for the window pick), the read of those places on its own, and the idle
// agent's memory.
#include "FrameCopy.h"
#include "Pattern.h"
#include "ProcessMemory.h"
#include "XSession.h"

#include "platform/KeyCodes.h"
#include "platform/X11ScreenGrabber.h"
#include "platform/X11WindowStack.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Config {
    int monitors;
    int width, height;
};

std::unique_ptr<XSession> current;
QString currentKey;

// One display (and one agent) at a time: the bigger ones hold over 100 MB of frame buffer.
XSession& sessionFor(const Config& c) {
    const QString key = QStringLiteral("%1x%2x%3").arg(c.monitors).arg(c.width).arg(c.height);
    if (key != currentKey) {
        current.reset();
        XSessionOptions o;
        o.monitors.clear();
        for (int i = 0; i < c.monitors; ++i) o.monitors.append(QRect(i * c.width, 0, c.width, c.height));
        current = std::make_unique<XSession>(o);
        currentKey = key;
        if (current->error().isEmpty()) current->paintRoot(Pattern::make(current->screenRect(), o.monitors, 0));
    }
    return *current;
}

Config configOf(const benchmark::State& state) {
    return {int(state.range(0)), int(state.range(1)), int(state.range(2))};
}

// Grabs every monitor once; false (and the benchmark marked failed) when a grab fails.
bool grabEvery(benchmark::State& state, X11ScreenGrabber& grabber, const QList<QRect>& monitors) {
    for (const QRect& m : monitors) {
        GrabResult grab = grabber.grab(m);
        if (!grab.ok()) {
            state.SkipWithError(grab.error.toStdString().c_str());
            return false;
        }
        benchmark::DoNotOptimize(grab.image.constBits());
    }
    return true;
}

// Captures in a row: the grabber keeps its shared memory between them.
void BM_Grab(benchmark::State& state) {
    const Config c = configOf(state);
    XSession& s = sessionFor(c);
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    X11ScreenGrabber grabber(s.connection(), s.root());
    for (auto _ : state) {
        if (!grabEvery(state, grabber, s.options().monitors)) return;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * c.monitors * c.width * c.height * 4);
    state.SetLabel(grabber.method().toStdString());
}

// The first capture after the kept memory was given back: every segment is new.
void BM_GrabCold(benchmark::State& state) {
    const Config c = configOf(state);
    XSession& s = sessionFor(c);
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        X11ScreenGrabber grabber(s.connection(), s.root());
        if (!grabEvery(state, grabber, s.options().monitors)) return;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * c.monitors * c.width * c.height * 4);
}

void BM_CopyFrameBytes(benchmark::State& state) {
    const Config c = configOf(state);
    const size_t bytes = size_t(c.monitors) * size_t(c.width) * size_t(c.height) * 4;
    std::vector<unsigned char> from(bytes, 0x5a), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The row's own time next to the floor: the memcpy into fresh memory and into memory in place, and
// the row's mean as a multiple of the first.
void reportFloor(benchmark::State& state, const Config& c, double meanMs) {
    const std::size_t bytes = std::size_t(c.monitors) * std::size_t(c.width) * std::size_t(c.height) * 4;
    const double fresh = frameCopyMs(bytes, true);
    state.counters["memcpy_ms"] = fresh;
    state.counters["memcpy_warm_ms"] = frameCopyMs(bytes, false);
    state.counters["x_memcpy"] = meanMs / fresh;
}

// The two moments a press brings on every monitor, in seconds from it; negative when it did not
// come within 5 s.
struct Shown {
    double dimmed = -1;  // the overlay is mapped and shows the frozen, dimmed picture
    double frame = -1;   // and the editor's first frame is on screen
};

// The editor's scrim, black at 45 %, as it dims a pixel, give or take the rounding.
bool dimmedFrom(QRgb seen, QRgb live) {
    const auto near = [](int a, int b) { return std::abs(a - int(std::lround(b * 0.55))) <= 2; };
    return near(qRed(seen), qRed(live)) && near(qGreen(seen), qGreen(live)) && near(qBlue(seen), qBlue(live));
}

// From the moment the server has the X key down (polled, so within a round trip) until every
// overlay is mapped and shows the editor's dimmed picture: a spot of each monitor is neither what
// it showed before the press (the window leaves the screen as it was until its first paint) nor
// black. And until the editor's first frame shows: a spot inside the brand's badge, beside its
// text, is neither the desktop nor the desktop dimmed. Then Escape closes them. Under a window
// manager with many windows listing the agent's windows takes a round trip per window, longer than
// the capture itself: there the changed spot alone tells (`listWindows` false).
Shown pressUntilPainted(XSession& s, bool listWindows = true) {
    const uint8_t x = uint8_t(*KeyCodes::xKeycodeFor(7));
    const QList<QRect> monitors = s.options().monitors;
    // The brand's badge ends 16 points from the right and bottom edges and is about 26 high.
    const auto brandSpot = [](const QRect& m) { return m.bottomRight() - QPoint(16 + 8, 16 + 13); };
    std::vector<QRgb> before, brandBefore;
    for (const QRect& m : monitors) {
        before.push_back(s.pixel(m.topLeft() + QPoint(4, 4)));
        brandBefore.push_back(s.pixel(brandSpot(m)));
    }
    QProcess press;
    press.setProcessEnvironment(s.environment());
    press.start(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("super+shift+x")});
    while (!s.keyIsDown(x)) {
    }
    QElapsedTimer clock;
    clock.start();
    Shown shown;
    const auto elapsed = [&] { return double(clock.nsecsElapsed()) / 1e9; };
    // Each moment is the time its reads came back: a read waits while the server is busy drawing.
    while (shown.frame < 0 && clock.elapsed() < 5000) {
        if (shown.dimmed < 0) {
            bool painted = !listWindows || s.agentWindows().size() == monitors.size();
            for (qsizetype i = 0; painted && i < monitors.size(); ++i) {
                const QRgb spot = s.pixel(monitors[i].topLeft() + QPoint(4, 4));
                painted = spot != before[size_t(i)] && (spot & 0xffffff) != 0;
            }
            if (!painted) continue;
            shown.dimmed = elapsed();
        }
        bool framed = true;
        for (qsizetype i = 0; framed && i < monitors.size(); ++i) {
            const QRgb brand = s.pixel(brandSpot(monitors[i]));
            framed = brand != brandBefore[size_t(i)] && !dimmedFrom(brand, brandBefore[size_t(i)]);
        }
        if (framed) shown.frame = elapsed();
    }
    press.waitForFinished();
    s.xdotool({QStringLiteral("keyup"), QStringLiteral("super+shift+x")});
    if (shown.dimmed < 0) return shown;
    s.key(QStringLiteral("Escape"));
    XSession::waitUntil([&] { return s.agentWindows().isEmpty(); });
    return shown;
}

// Presses in a row, as when capturing one thing after another, timed to the server's dim or to the
// editor's first frame.
void hotKeyPresses(benchmark::State& state, double Shown::*moment) {
    XSession& s = sessionFor(configOf(state));
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    double first = -1, total = 0;
    for (auto _ : state) {
        const double seconds = pressUntilPainted(s).*moment;
        if (seconds < 0) {
            state.SkipWithError("the overlays did not show within 5 s");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        if (first < 0) first = seconds;
        QThread::msleep(50);
    }
    reportFloor(state, configOf(state), total * 1000 / double(state.iterations()));
    // The agent keeps its grab memory and windows for a while after a capture: the first press
    // after an idle spell pays for new memory, the following ones do not.
    state.counters["first_ms"] = first * 1000;
    if (state.iterations() > 1) state.counters["warm_ms"] = (total - first) * 1000 / double(state.iterations() - 1);
}

void BM_HotKeyToOverlayPainted(benchmark::State& state) { hotKeyPresses(state, &Shown::dimmed); }
void BM_HotKeyToEditorFrame(benchmark::State& state) { hotKeyPresses(state, &Shown::frame); }

// The agent's memory in MB as the counters report it: resident, and private (anonymous and shared
// memory, see ProcessMemory), the larger of each over the readings.
void reportMemory(benchmark::State& state, const std::string& prefix, const std::vector<ProcessMemory>& readings) {
    double resident = 0, privately = 0;
    for (const ProcessMemory& m : readings) {
        resident = std::max(resident, m.resident);
        privately = std::max(privately, m.privateMemory());
    }
    state.counters[prefix + "rss_MB"] = resident;
    state.counters[prefix + "private_MB"] = privately;
}

// The press users feel most: the first one after the agent has been idle long enough to give its
// capture memory back (20 s after the last capture). Also reports the idle agent's memory just
// before each press.
constexpr int agentKeepsMemoryMs = 20000;
void BM_HotKeyAfterIdle(benchmark::State& state) {
    XSession& s = sessionFor(configOf(state));
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    std::vector<ProcessMemory> idle;
    double total = 0;
    for (auto _ : state) {
        QThread::msleep(agentKeepsMemoryMs + 1500);
        if (const std::optional<ProcessMemory> now = ProcessMemory::of(s.agentPid())) idle.push_back(*now);
        const double seconds = pressUntilPainted(s).dimmed;
        if (seconds < 0) {
            state.SkipWithError("the overlays did not show within 5 s");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    reportFloor(state, configOf(state), total * 1000 / double(state.iterations()));
    reportMemory(state, "idle_", idle);
}

// The agent just started (1 s after its launch) and once it has settled, its keep-alive over.
void BM_AgentIdleResidentMemory(benchmark::State& state) {
    XSession& s = sessionFor({1, 1920, 1080});
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    std::vector<ProcessMemory> started, settled;
    for (auto _ : state) {
        s.startAgent();
        QThread::msleep(1000);
        if (const std::optional<ProcessMemory> now = ProcessMemory::of(s.agentPid())) started.push_back(*now);
        QThread::msleep(agentKeepsMemoryMs + 1500);
        if (const std::optional<ProcessMemory> now = ProcessMemory::of(s.agentPid())) settled.push_back(*now);
    }
    reportMemory(state, "start_", started);
    reportMemory(state, "", settled);
}

// One 4K display under openbox with forty windows of another program, cascaded, on the display's
// pattern; made once for the benchmarks that need it.
constexpr int desktopWindows = 40;
std::unique_ptr<XSession> crowded;
XSession& crowdedSession() {
    if (crowded) return *crowded;
    current.reset();
    currentKey.clear();
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 3840, 2160)};
    o.windowManager = true;
    crowded = std::make_unique<XSession>(o);
    if (!crowded->error().isEmpty()) return *crowded;
    crowded->paintRoot(Pattern::make(crowded->screenRect(), o.monitors, 0));
    xcb_connection_t* c = crowded->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (int i = 0; i < desktopWindows; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {0x203040u + uint32_t(i) * 0x030201u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, crowded->root(), int16_t(200 + i * 60), int16_t(100 + i * 30),
                          1400, 900, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(c, w);
    }
    xcb_flush(c);
    // Openbox frames and stacks them, and the uncovered desktop settles.
    QThread::msleep(1500);
    return *crowded;
}

void BM_HotKeyToOverlayPaintedAmongWindows(benchmark::State& state) {
    XSession& s = crowdedSession();
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = pressUntilPainted(s, false).dimmed;
        if (seconds < 0) {
            state.SkipWithError("the overlays did not show within 5 s");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        QThread::msleep(50);
    }
    reportFloor(state, {1, 3840, 2160}, total * 1000 / double(state.iterations()));
}

// The read of the windows' places the agent makes beside each grab: the stacking list, then every
// window's place and frame.
void BM_ReadWindowStack(benchmark::State& state) {
    XSession& s = crowdedSession();
    if (!s.error().isEmpty()) {
        state.SkipWithError(s.error().toStdString().c_str());
        return;
    }
    X11WindowStack stack(s.connection(), s.root());
    std::size_t found = 0;
    for (auto _ : state) found = stack.frames({}).size();
    state.counters["windows"] = double(found);
    if (found != std::size_t(desktopWindows)) state.SkipWithError("not every window was listed");
}

void configs(benchmark::internal::Benchmark* b) {
    for (int monitors : {1, 2})
        for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}, std::pair{5120, 2880}})
            b->Args({monitors, w, h});
}

BENCHMARK(BM_AgentIdleResidentMemory)->Iterations(1);
BENCHMARK(BM_CopyFrameBytes)->Apply(configs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grab)->Apply(configs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_GrabCold)->Apply(configs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_HotKeyToOverlayPainted)->Apply(configs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_HotKeyToEditorFrame)->Apply(configs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
// Each press waits out the agent's keep-alive first, so only the sizes that matter most, and few.
BENCHMARK(BM_HotKeyToOverlayPaintedAmongWindows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK(BM_ReadWindowStack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HotKeyAfterIdle)
    ->Args({1, 3840, 2160})
    ->Args({2, 3840, 2160})
    ->Args({1, 5120, 2880})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    current.reset();
    benchmark::Shutdown();
    return 0;
}
