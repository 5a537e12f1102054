// The copy from the key press to a clipboard ready to paste, for a full-display selection at 4K
// and 5K, with and without a few annotations. Each row has beside it the same run's copy of the
// frame's bytes (memcpy_ms, into memory already touched) and its ratio to that copy (x_memcpy).
//
// In this process, on Qt's offscreen platform: the rendering alone, and rendering plus the
// clipboard hand-off (PNG encoding included).
//
// End to end, against the agent on an Xvfb started here (when the end-to-end support is built):
// from the moment the server has Return down until the agent owns CLIPBOARD, and until a paste made
// the moment it does (another X connection, as another application's paste) has the whole PNG,
// beside that same reader's later pastes of the same content (steady_ms) and the ratio of the
// first to them (x_steady).
#include "FrameCopy.h"

#include "editor/Export.h"
#include "editor/ScreenShot.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef GLIMMERLY_COPY_E2E
#include "ClipboardReader.h"
#include "XSession.h"
#include "platform/KeyCodes.h"

#include <QBuffer>
#include <QProcess>
#include <QThread>
#include <map>
#include <memory>
#endif

namespace {

// Wallpaper, panels with lines of text, and a noisy photograph-like area.
QImage desktopPixels(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, width, height);
    wallpaper.setColorAt(0, QColor(32, 58, 96));
    wallpaper.setColorAt(1, QColor(110, 60, 120));
    p.fillRect(image.rect(), wallpaper);
    p.fillRect(QRect(width / 10, height / 10, width / 2, height / 2), QColor(248, 248, 248));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(height / 90);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    for (int y = height / 10 + 40; y < height / 10 + height / 2; y += height / 60)
        p.drawText(width / 10 + 20, y, QStringLiteral("capture the selection of pixels and copy it to the clipboard"));
    p.end();
    QRandomGenerator random(42);
    for (int y = height / 2; y < height * 9 / 10; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = width * 6 / 10; x < width * 95 / 100; ++x) {
            const int n = int(random.bounded(24));
            line[x] = qRgb(90 + (x * 97 / width) + n, 120 + (y * 60 / height) + n, 80 + n);
        }
    }
    return image;
}

ScreenShot desktop(int width, int height) {
    const double scale = 2;
    return {nullptr, desktopPixels(width, height), scale, QSizeF(width / scale, height / scale),
            QRect(0, 0, width / 2, height / 2)};
}

// Where the three marks go, as fractions of the display from its top-left corner.
constexpr QPointF pixelateFrom(0.2, 0.2), pixelateTo(0.4, 0.4);
constexpr QPointF arrowFrom(0.5, 0.5), arrowTo(0.7, 0.8);
constexpr QPointF textAt(0.3, 0.3);

std::vector<Annotation> marks(QSizeF points) {
    // View coordinates have their origin at the bottom left.
    const auto at = [points](QPointF f) { return QPointF(points.width() * f.x(), points.height() * (1 - f.y())); };
    std::vector<Annotation> out;
    out.emplace_back(Tool::pixelate, Qt::black, 3, at(pixelateFrom));
    out.back().points.back() = at(pixelateTo);
    out.emplace_back(Tool::arrow, Qt::red, 5, at(arrowFrom));
    out.back().points.back() = at(arrowTo);
    out.emplace_back(Tool::text, Qt::red, 3, at(textAt));
    out.back().text = QStringLiteral("Glimmerly");
    out.back().fontSize = 18;
    return out;
}

void besideMemcpy(benchmark::State& state, int width, int height, double rowMs) {
    const double copy = frameCopyMs(std::size_t(width) * std::size_t(height) * 4, false);
    state.counters["memcpy_ms"] = copy;
    state.counters["x_memcpy"] = rowMs / copy;
}

double meanMs(const benchmark::State& state, double totalSeconds) {
    return state.iterations() ? totalSeconds * 1000 / double(state.iterations()) : 0;
}

// range(0): the display's width in pixels (16:9); range(1): 1 with the annotations, 0 without (the capture's pixels are
// then not copied).
void render(benchmark::State& state) {
    const ScreenShot shot = desktop(int(state.range(0)), int(state.range(0)) * 9 / 16);
    const std::vector<Annotation> annotations = state.range(1) ? marks(shot.pointSize) : std::vector<Annotation>{};
    const QRectF all(QPointF(0, 0), shot.pointSize);
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::optional<QImage> image = Export::renderSelection(shot, all, drawOrder(annotations));
        benchmark::DoNotOptimize(image);
        total += double(clock.nsecsElapsed()) / 1e9;
        // Giving the memory back is not part of the rendering.
        state.PauseTiming();
        image.reset();
        state.ResumeTiming();
    }
    besideMemcpy(state, shot.image.width(), shot.image.height(), meanMs(state, total));
}

// The in-process part of Return → clipboard, as the editor's copy runs it: the claim, the
// rendering and the encoding.
void renderAndCopy(benchmark::State& state) {
    const ScreenShot shot = desktop(int(state.range(0)), int(state.range(0)) * 9 / 16);
    const std::vector<Annotation> annotations = state.range(1) ? marks(shot.pointSize) : std::vector<Annotation>{};
    const QRectF all(QPointF(0, 0), shot.pointSize);
    qsizetype bytes = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<Export::CopyOutcome> outcome = Export::copySelection(shot, all, drawOrder(annotations));
        total += double(clock.nsecsElapsed()) / 1e9;
        bytes = outcome->pngBytes;
    }
    state.counters["png_bytes"] = double(bytes);
    besideMemcpy(state, shot.image.width(), shot.image.height(), meanMs(state, total));
}

#ifdef GLIMMERLY_COPY_E2E

std::unique_ptr<XSession> current;
QString currentKey;

// One display (and one agent) at a time, showing the same desktop as the in-process rows.
XSession& sessionFor(int width, int height) {
    const QString key = QStringLiteral("%1x%2").arg(width).arg(height);
    if (key != currentKey) {
        current.reset();
        XSessionOptions o;
        o.monitors = {QRect(0, 0, width, height)};
        current = std::make_unique<XSession>(o);
        currentKey = key;
        if (current->error().isEmpty()) current->paintRoot(desktopPixels(width, height));
    }
    return *current;
}

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

// The editor over the whole display with everything selected, and the three marks when asked.
bool openEditor(XSession& s, bool withMarks) {
    if (s.runGlimmerly({"--capture"}) != 0 || !XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); }))
        return false;
    if (!s.key("ctrl+a")) return false;
    if (!withMarks) return true;
    const QSize size = s.options().monitors.front().size();
    const auto at = [size](QPointF f) { return QPoint(int(size.width() * f.x()), int(size.height() * f.y())); };
    return s.key("x") && drag(s, at(pixelateFrom), at(pixelateTo)) && s.key("a") && drag(s, at(arrowFrom), at(arrowTo))
           && s.key("t")
           && s.xdotool({"mousemove", QString::number(at(textAt).x()), QString::number(at(textAt).y()), "click", "1"})
           && s.xdotool({"type", "Glimmerly"}) && s.key("Escape");  // which keeps the text
}

struct CopyTimes {
    double clipboard = 0;    // s, Return down → the agent owns CLIPBOARD
    double firstPaste = 0;   // s, Return down → the first paste has the whole PNG
    double steadyPaste = 0;  // s, one later paste of the same content, request → whole PNG
    qsizetype pngBytes = 0;
};

// Who pastes: another X connection of this process, or xclip, a process started for each paste.
enum class Reader { connection, xclip };

std::optional<QByteArray> paste(XSession& s, ClipboardReader& reader, Reader who) {
    if (who == Reader::connection) return reader.read(QStringLiteral("image/png"));
    QProcess xclip;
    xclip.setProcessEnvironment(s.environment());
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    if (!xclip.waitForFinished(10'000) || xclip.exitCode() != 0) return std::nullopt;
    return xclip.readAllStandardOutput();
}

// One copy with Return in a fresh editor; an error when a step did not happen.
std::optional<CopyTimes> copyOnce(XSession& s, ClipboardReader& reader, bool withMarks, Reader who, int lookMs,
                                  QString* error) {
    const auto fail = [error](const char* what) {
        *error = QString::fromLatin1(what);
        return std::nullopt;
    };
    if (!openEditor(s, withMarks)) return fail("the editor did not open");
    // Something else was copied last.
    if (!reader.takeClipboard()) return fail("the reader could not take the clipboard");
    // A person looks at the selection before copying; meanwhile the system takes back memory the
    // agent freed (on a virtual machine, the host takes back the free huge pages).
    if (lookMs > 0) QThread::msleep(lookMs);
    const uint8_t returnKey = uint8_t(*KeyCodes::xKeycodeFor(36));
    QProcess press;
    press.setProcessEnvironment(s.environment());
    press.start(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Return")});
    while (!s.keyIsDown(returnKey)) {
    }
    QElapsedTimer clock;
    clock.start();
    CopyTimes times;
    const bool claimed = reader.waitForOtherOwner(std::chrono::seconds(5));
    times.clipboard = double(clock.nsecsElapsed()) / 1e9;
    const std::optional<QByteArray> first = claimed ? paste(s, reader, who) : std::nullopt;
    times.firstPaste = double(clock.nsecsElapsed()) / 1e9;
    press.waitForFinished();
    s.xdotool({QStringLiteral("keyup"), QStringLiteral("Return")});
    if (!claimed) return fail("the agent did not take the clipboard");
    if (!first || QImage::fromData(*first, "PNG").size() != s.options().monitors.front().size())
        return fail("the first paste did not get the whole picture");
    double steady = 1e9;
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer again;
        again.start();
        const std::optional<QByteArray> later = paste(s, reader, who);
        steady = std::min(steady, double(again.nsecsElapsed()) / 1e9);
        if (later != first) return fail("a later paste got other bytes");
    }
    times.steadyPaste = steady;
    times.pngBytes = first->size();
    if (!XSession::waitUntil([&] { return s.agentWindows().isEmpty(); })) return fail("the editor stayed open");
    return times;
}

// range(0), range(1): the display's size; range(2): 1 with the three marks; range(3): the reader,
// 0 another connection, 1 xclip; range(4): milliseconds between the marks and Return.
// The iteration's time is Return → clipboard when `firstPaste` is false, Return → the first whole
// PNG otherwise.
void copyEndToEnd(benchmark::State& state, bool firstPaste) {
    const int width = int(state.range(0)), height = int(state.range(1));
    XSession& s = sessionFor(width, height);
    if (!s.error().isEmpty()) return state.SkipWithError(s.error().toStdString().c_str());
    ClipboardReader reader(s.display());
    if (!reader.error().isEmpty()) return state.SkipWithError(reader.error().toStdString().c_str());
    double total = 0, steady = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        QString error;
        const std::optional<CopyTimes> t =
            copyOnce(s, reader, state.range(2) != 0, state.range(3) ? Reader::xclip : Reader::connection,
                     int(state.range(4)), &error);
        if (!t) return state.SkipWithError(error.toStdString().c_str());
        const double seconds = firstPaste ? t->firstPaste : t->clipboard;
        state.SetIterationTime(seconds);
        total += seconds;
        steady += t->steadyPaste;
        bytes = t->pngBytes;
    }
    state.counters["png_bytes"] = double(bytes);
    if (firstPaste) {
        state.counters["steady_ms"] = meanMs(state, steady);
        state.counters["x_steady"] = total / steady;
    }
    besideMemcpy(state, width, height, meanMs(state, total));
}

void returnToClipboard(benchmark::State& state) { copyEndToEnd(state, false); }
void returnToFirstPaste(benchmark::State& state) { copyEndToEnd(state, true); }

void endToEndSizes(benchmark::internal::Benchmark* b, bool bothReaders) {
    for (auto [w, h] : {std::pair{3840, 2160}, std::pair{5120, 2880}})
        for (int withMarks : {0, 1})
            for (int xclip = 0; xclip <= int(bothReaders); ++xclip) b->Args({w, h, withMarks, xclip, 0});
}

BENCHMARK(returnToClipboard)->Apply([](auto* b) {
                                endToEndSizes(b, false);
                            }) -> Unit(benchmark::kMillisecond) -> UseManualTime() -> Iterations(8);
BENCHMARK(returnToFirstPaste)->Apply([](auto* b) {
                                 endToEndSizes(b, true);
                             }) -> Unit(benchmark::kMillisecond) -> UseManualTime() -> Iterations(8);
// After three seconds' look at the selection, as a person copies: the editor has made the copy
// while they looked. The rows above press Return at once, before it can.
BENCHMARK(returnToFirstPaste)
    ->Args({3840, 2160, 0, 1, 3000})
    ->Args({3840, 2160, 1, 1, 3000})
    ->Args({5120, 2880, 1, 1, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

#endif

}  // namespace

BENCHMARK(render)->ArgsProduct({{3840, 5120}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(renderAndCopy)->ArgsProduct({{3840, 5120}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
#ifdef GLIMMERLY_COPY_E2E
    current.reset();
#endif
    benchmark::Shutdown();
    return 0;
}
