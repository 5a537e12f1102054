// The moving parts over the editor at 4K and 5K: one frame of the turning halo (its pixels for the
// frame's turn, then painted where it shows), preparing the halo for a new selection size (a step
// of dragging one out), and one step of the eyedropper's loupe (the backdrop and the loupe over
// the area it leaves and the area it enters). Selections of 1200 × 800 points and of the whole
// display; the targets carry the display's scale as their device pixel ratio, as the screen's
// backing store does.
#include "editor/Backdrop.h"
#include "editor/Loupe.h"
#include "editor/LoupeImage.h"
#include "editor/ViewCoordinates.h"
#include "halo/HaloRenderer.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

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
    }
    QSizeF points() const { return QSizeF(capture.size()) / scale; }
    // 1200 × 800 points in the middle, or the whole display.
    QRectF selection(bool whole) const {
        const QSizeF p = points();
        return whole ? QRectF(QPointF(0, 0), p) : QRectF((p.width() - 1200) / 2, (p.height() - 800) / 2, 1200, 800);
    }

    double scale;
    QImage capture;
    QImage target;
};

void BM_HaloFrame(benchmark::State& state) {
    Display d(state);
    HaloRenderer halo;
    halo.prepare(d.selection(state.range(3) != 0), d.points());
    const QRegion band = halo.band(HaloGeometry::kRestReach);
    double angle = 0;
    for (auto _ : state) {
        halo.render(angle += 0.03, {}, HaloGeometry::kRestReach);
        QPainter p(&d.target);
        halo.paint(p, band);
    }
    std::int64_t pixels = 0;
    for (const QRect& r : band) pixels += std::int64_t(r.width()) * r.height();
    state.counters["band_points"] = double(pixels);
}

void BM_HaloPrepareNewSize(benchmark::State& state) {
    Display d(state);
    HaloRenderer halo;
    const QRectF s = d.selection(state.range(3) != 0);
    double grow = 0;
    for (auto _ : state) {
        // Each step is a new size, as while a selection is dragged out.
        grow = grow > 20 ? 0 : grow + 1;
        halo.prepare(s.adjusted(0, 0, -grow, -grow), d.points());
    }
}

void BM_LoupeMove(benchmark::State& state) {
    Display d(state);
    const DrawingCache cache = prepareDrawing(d.capture, d.scale);
    const QSizeF points = d.points();
    const QRectF selection = d.selection(state.range(3) != 0);
    const QPointF centre(points.width() / 2, points.height() / 2);
    LoupeImage images;
    int step = 0;
    for (auto _ : state) {
        // Steps of (3, 2) points back and forth over the display's middle.
        const QPointF from = centre + QPointF(3, 2) * (step % 40);
        const QPointF at = centre + QPointF(3, 2) * (++step % 40);
        QPainter p(&d.target);
        p.setWorldTransform(ViewCoordinates::flip(points.height()));
        for (const QPointF spot : {from, at}) {
            const QRectF dirty = Loupe::dirtyArea(spot);
            p.save();
            p.setClipRect(dirty);
            paintBackdrop(p, cache, selection, dirty, points.height());
            Loupe::draw(p, images, d.capture, at, points.height(), d.scale);
            p.restore();
        }
    }
}

void displays(benchmark::internal::Benchmark* b) {
    for (const int whole : {0, 1}) {
        b->Args({3840, 2160, 1, whole});
        b->Args({3840, 2160, 2, whole});
        b->Args({5120, 2880, 2, whole});
    }
    b->ArgNames({"w", "h", "scale", "whole"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_HaloFrame)->Apply(displays);
BENCHMARK(BM_HaloPrepareNewSize)->Apply(displays);
BENCHMARK(BM_LoupeMove)->Apply(displays);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
