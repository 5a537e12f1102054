// The painting pieces of the editor at 4K (scale 1) and 5K (scale 2), each into an image that
// carries the display's scale as its device pixel ratio, as the screen's backing store does:
// preparing a capture, the backdrop of a full repaint and of a thin strip, the selection chrome,
// and a pixelated area the size of the display and the size of a small dirty rectangle.
#include "editor/AnnotationPainter.h"
#include "editor/Backdrop.h"
#include "editor/Badges.h"
#include "editor/SelectionChrome.h"
#include "editor/ViewCoordinates.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace {

struct Display {
    explicit Display(const benchmark::State& state)
        : scale(double(state.range(2))), capture(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32),
          target(capture.size(), QImage::Format_RGB32) {
        for (int y = 0; y < capture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(capture.scanLine(y));
            for (int x = 0; x < capture.width(); ++x) row[x] = qRgb(x * 7 % 256, y * 3 % 256, (x ^ y) % 256);
        }
        target.setDevicePixelRatio(scale);
        cache = prepareDrawing(capture, scale);
    }
    QRectF bounds() const { return {0, 0, capture.width() / scale, capture.height() / scale}; }
    template <typename Draw>
    void paint(Draw draw) {
        QPainter p(&target);
        p.setWorldTransform(ViewCoordinates::flip(bounds().height()));
        draw(p);
    }

    double scale;
    QImage capture;
    QImage target;
    DrawingCache cache;
};

void BM_PrepareDrawing(benchmark::State& state) {
    Display d(state);
    for (auto _ : state) benchmark::DoNotOptimize(prepareDrawing(d.capture, d.scale));
}

void BM_BackdropFull(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const QRectF selection(b.width() / 3, b.height() / 3, b.width() / 3, b.height() / 3);
    for (auto _ : state) d.paint([&](QPainter& p) { paintBackdrop(p, d.cache, selection, {}, b.height()); });
}

void BM_BackdropStrip(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const QRectF selection(b.width() / 3, b.height() / 3, b.width() / 3, b.height() / 3);
    const QRectF strip(selection.x() - 10, selection.y() - 10, selection.width() + 20, 20);
    for (auto _ : state) d.paint([&](QPainter& p) { paintBackdrop(p, d.cache, selection, strip, b.height()); });
}

void BM_SelectionChrome(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const ChromeState chrome{
        QRectF(b.width() / 3, b.height() / 3, b.width() / 3, b.height() / 3), b, d.scale, false, false, {}};
    for (auto _ : state) d.paint([&](QPainter& p) { paintSelectionChrome(p, d.cache, chrome, {}); });
}
void BM_SelectionChromeHalo(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const ChromeState chrome{
        QRectF(b.width() / 3, b.height() / 3, b.width() / 3, b.height() / 3), b, d.scale, false, true, {}};
    for (auto _ : state) d.paint([&](QPainter& p) { paintSelectionChrome(p, d.cache, chrome, {}); });
}

void BM_BrandAndHint(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    for (auto _ : state)
        d.paint([&](QPainter& p) {
            paintHint(p, b, {});
            paintBrand(p, b, {});
        });
}

Annotation pixelation(const QRectF& area) {
    Annotation a(Tool::pixelate, Qt::red, 3, area.topLeft());
    a.points.back() = area.bottomRight();
    return a;
}

void BM_PixelateWholeDisplay(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const Annotation a = pixelation(b);
    const PaintContext context{d.capture, d.scale, b.height(), {}};
    for (auto _ : state) d.paint([&](QPainter& p) { paintAnnotation(p, a, context); });
}

// A blur of 1200 × 800 points being dragged out: the area changes by a point every frame, so each
// frame blurs it anew (nothing comes from the blur's own store of recent areas).
void BM_BlurDraggedOut(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const PaintContext context{d.capture, d.scale, b.height(), {}};
    int i = 0;
    for (auto _ : state) {
        const QRectF area(100, 100, 1200 + (i++ % 50), 800);
        Annotation a(Tool::blur, Qt::red, 3, area.topLeft());
        a.points.back() = area.bottomRight();
        d.paint([&](QPainter& p) { paintAnnotation(p, a, context); });
    }
}

void BM_PixelateDirtyCorner(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    const Annotation a = pixelation(b);
    const QRectF dirty(b.width() / 2, b.height() / 2, 40, 40);
    const PaintContext context{d.capture, d.scale, b.height(), dirty};
    for (auto _ : state)
        d.paint([&](QPainter& p) {
            p.setClipRect(dirty);
            paintAnnotation(p, a, context);
        });
}

void BM_PencilTailOfLongStroke(benchmark::State& state) {
    Display d(state);
    const QRectF b = d.bounds();
    Annotation a(Tool::marker, Qt::yellow, 6, b.center());
    for (int i = 0; i < 3000; ++i)
        a.points.push_back(b.center() + QPointF(300 * std::cos(i * 0.02), 200 * std::sin(i * 0.031)));
    const QRectF dirty = tailArea(a);
    const PaintContext context{d.capture, d.scale, b.height(), dirty};
    for (auto _ : state)
        d.paint([&](QPainter& p) {
            p.setClipRect(dirty);
            paintAnnotation(p, a, context);
        });
}

// The scrim over a whole frame on one thread, row by row as the backdrop writes it, beside its
// floor: one warm copy of the same frame. Both targets are written once before timing.
void BM_ScrimFrameOneThread(benchmark::State& state) {
    Display d(state);
    const ScrimBytes scrim(qPremultiply(Theme::scrim().rgba()), true);
    const auto rowBytes = std::size_t(d.capture.width()) * 4;
    const auto from = std::size_t(d.capture.bytesPerLine()), to = std::size_t(d.target.bytesPerLine());
    const std::uint8_t* in = d.capture.constBits();
    std::uint8_t* out = d.target.bits();
    auto frame = [&] {
        for (auto y = std::size_t(0); y < std::size_t(d.capture.height()); ++y)
            scrim.dim(in + y * from, out + y * to, rowBytes);
    };
    frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(d.capture.sizeInBytes()));
}
void BM_CopyFrameOneThread(benchmark::State& state) {
    Display d(state);
    const std::uint8_t* in = d.capture.constBits();
    std::uint8_t* out = d.target.bits();
    const auto bytes = std::size_t(d.capture.sizeInBytes());
    std::memcpy(out, in, bytes);
    for (auto _ : state) {
        std::memcpy(out, in, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void displays(benchmark::internal::Benchmark* b) {
    b->Args({3840, 2160, 1})->Args({5120, 2880, 2})->ArgNames({"w", "h", "scale"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PrepareDrawing)->Apply(displays);
BENCHMARK(BM_ScrimFrameOneThread)->Apply(displays);
BENCHMARK(BM_CopyFrameOneThread)->Apply(displays);
BENCHMARK(BM_BackdropFull)->Apply(displays);
BENCHMARK(BM_BackdropStrip)->Apply(displays);
BENCHMARK(BM_SelectionChrome)->Apply(displays);
BENCHMARK(BM_SelectionChromeHalo)->Apply(displays);
BENCHMARK(BM_BrandAndHint)->Apply(displays);
BENCHMARK(BM_PixelateWholeDisplay)->Apply(displays);
BENCHMARK(BM_PixelateDirtyCorner)->Apply(displays);
BENCHMARK(BM_BlurDraggedOut)->Apply(displays);
BENCHMARK(BM_PencilTailOfLongStroke)->Apply(displays);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
