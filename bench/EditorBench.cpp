// The editor's painting at 4K (scale 1) and 5K (scale 2): a full repaint, and the repaint of one
// step of dragging out a selection, of moving a selection that carries ten annotations, of dragging
// one picked-up mark, of drawing a pencil stroke and of the window pick's outline following the pointer; and the
// hit test that picks a mark up. Each step sends the real
// mouse event to the view, takes the area the view invalidated for it, and paints that area into an image of the
// display's pixel size, as the screen's backing store would. The time is the view's own: handling the event and
// painting; Qt's delivery of the paint request in between is left out.
#include "editor/MarkHitTest.h"
#include "editor/OverlayView.h"
#include "editor/ViewCoordinates.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Screen-like content: flat panels over a gradient, with noise so nothing compresses trivially.
ScreenShot shot(int width, int height, double scale, std::vector<QRectF> windows = {}) {
    ScreenShot s;
    s.scale = scale;
    s.pointSize = QSizeF(width / scale, height / scale);
    s.image = QImage(width, height, QImage::Format_RGB32);
    s.windows = std::move(windows);
    QRandomGenerator random(5);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(s.image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int panel = ((x / 400) + (y / 300)) % 3;
            const int noise = int(random.bounded(12));
            row[x] =
                panel == 0 ? qRgb(240 - noise, 240 - noise, 242) : qRgb(x * 255 / width, y * 255 / height, 90 + noise);
        }
    }
    return s;
}

// The editor as on screen: shown, with its paint events taken away and remembered, so that the
// benchmark paints exactly what the view invalidated, once, into the display-sized image.
class Bench : public QObject {
public:
    Bench(int width, int height, double scale, std::vector<QRectF> windows = {})
        : view(shot(width, height, scale, std::move(windows)), {}), target(width, height, QImage::Format_RGB32) {
        target.setDevicePixelRatio(scale);
        view.installEventFilter(this);
        view.show();
        invalidated();
    }

    void send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons = Qt::LeftButton) {
        const QPointF w = ViewCoordinates::fromWidget(p, view.height());
        QMouseEvent e(type, w, view.mapToGlobal(w), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void drag(std::initializer_list<QPointF> path) {
        send(QEvent::MouseButtonPress, *path.begin());
        for (auto p = path.begin() + 1; p != path.end(); ++p) send(QEvent::MouseMove, *p);
        send(QEvent::MouseButtonRelease, *(path.end() - 1), Qt::NoButton);
    }
    QRegion invalidated() {
        QApplication::processEvents();
        return std::exchange(region, {});
    }
    void paint(const QRegion& area) {
        QPainter painter(&target);
        painter.setClipRegion(area);
        painter.setWorldTransform(ViewCoordinates::flip(view.height()));
        view.draw(painter, area);
    }
    double points() const { return view.width() * double(view.height()); }

    OverlayView view;
    QImage target;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        region += static_cast<QPaintEvent*>(e)->region();
        return true;
    }

private:
    QRegion region;
};

std::unique_ptr<Bench> make(const benchmark::State& state) {
    return std::make_unique<Bench>(int(state.range(0)), int(state.range(1)), double(state.range(2)));
}

// A selection in the middle third of the display with ten annotations of every kind.
void annotate(Bench& b) {
    const double w = b.view.width(), h = b.view.height();
    b.drag({{w / 3, h / 3}, {2 * w / 3, 2 * h / 3}});
    const Tool tools[] = {Tool::pencil, Tool::line,     Tool::arrow,  Tool::rectangle, Tool::ellipse,
                          Tool::marker, Tool::pixelate, Tool::pencil, Tool::arrow,     Tool::rectangle};
    for (int i = 0; i < 10; ++i) {
        b.view.chooseTool(tools[i]);
        const QPointF a(w / 3 + 20 + i * w / 40, h / 3 + 30 + i * 8);
        b.drag({a, a + QPointF(60, 20), a + QPointF(140, 90), a + QPointF(200, 60)});
    }
    b.view.chooseTool(std::nullopt);
    b.invalidated();
}

void countArea(benchmark::State& state, const Bench& b, double paintedPoints) {
    state.counters["repainted_share"] =
        benchmark::Counter(paintedPoints / b.points(), benchmark::Counter::kAvgIterations);
    if (state.counters.count("painting_ms"))
        state.counters["painting_ms"] =
            benchmark::Counter(state.counters["painting_ms"], benchmark::Counter::kAvgIterations);
}

// One timed step: the event, then the repaint of what it invalidated.
template <typename Event>
void step(benchmark::State& state, Bench& b, double& painted, Event event) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    event();
    const auto handled = Clock::now();
    const QRegion r = b.invalidated();
    const auto painting = Clock::now();
    b.paint(r);
    const auto end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>((handled - start) + (end - painting)).count());
    state.counters["painting_ms"] += std::chrono::duration<double, std::milli>(end - painting).count();
    for (const QRect& rect : r) painted += double(rect.width()) * rect.height();
}

void BM_FullRepaint(benchmark::State& state) {
    auto b = make(state);
    annotate(*b);
    const QRegion all(b->view.rect());
    for (auto _ : state) b->paint(all);
    countArea(state, *b, b->points() * double(state.iterations()));
}

void BM_DragSelectionStep(benchmark::State& state) {
    auto b = make(state);
    const double w = b->view.width(), h = b->view.height();
    b->send(QEvent::MouseButtonPress, {w / 4, h / 4});
    b->send(QEvent::MouseMove, {w / 2, h / 2});
    b->invalidated();
    double painted = 0;
    int i = 0;
    for (auto _ : state) {
        ++i;
        step(state, *b, painted, [&] { b->send(QEvent::MouseMove, {w / 2 + (i % 2 ? 6 : 0), h / 2 + (i % 3) * 4}); });
    }
    countArea(state, *b, painted);
}

void BM_MoveSelectionWithTenAnnotations(benchmark::State& state) {
    auto b = make(state);
    annotate(*b);
    const QPointF grab = b->view.state().selection->center();
    b->send(QEvent::MouseButtonPress, grab);
    b->invalidated();
    double painted = 0;
    int i = 0;
    for (auto _ : state) {
        const QPointF to = grab + QPointF((i++ % 2) ? 5 : -5, 3);
        step(state, *b, painted, [&] { b->send(QEvent::MouseMove, to); });
    }
    countArea(state, *b, painted);
}

void BM_PencilStep(benchmark::State& state) {
    auto b = make(state);
    annotate(*b);
    b->view.chooseTool(Tool::pencil);
    const QPointF centre = b->view.state().selection->center();
    b->send(QEvent::MouseButtonPress, centre);
    b->invalidated();
    double painted = 0;
    int i = 0;
    for (auto _ : state) {
        // Round and round a circle of 150 points, 2 degrees a step: a stroke that keeps growing.
        const double t = i++ * std::numbers::pi / 90;
        step(state, *b, painted, [&] { b->send(QEvent::MouseMove, centre + 150 * QPointF(std::cos(t), std::sin(t))); });
    }
    countArea(state, *b, painted);
}

// Hold-to-snap: a rough rectangle of 2,000 points drawn with the pencil and held still. The time runs
// from the hold timer firing (the event-loop pass in which the stroke becomes its shape: the
// recognizer and the start of the cross-fade) to the end of painting the first frame of the snapped
// shape; drawing the stroke and waiting for the timer are left out.
void BM_SnapHeldStroke(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto b = make(state);
    const double w = b->view.width(), h = b->view.height();
    b->drag({{w / 3, h / 3}, {2 * w / 3, 2 * h / 3}});
    b->view.chooseTool(Tool::pencil);
    b->invalidated();
    const QRectF box(w / 3 + 60, h / 3 + 60, w / 3 - 120, h / 3 - 120);
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()};
    std::vector<QPointF> stroke;
    constexpr int points = 2000;
    for (int i = 0; i < points; ++i) {
        const double along = 4.0 * i / points;
        const int side = int(along);
        const QPointF p = corners[side] + (corners[side + 1] - corners[side]) * (along - side);
        // A hand's wobble: a few points off the true side, slowly (a wave every 40 points or so).
        stroke.push_back(p + QPointF(3 * std::sin(i * 0.15), 3 * std::cos(i * 0.11)));
    }
    double painted = 0;
    for (auto _ : state) {
        b->send(QEvent::MouseButtonPress, stroke.front());
        for (std::size_t i = 1; i < stroke.size(); ++i) b->send(QEvent::MouseMove, stroke[i]);
        b->invalidated();
        // Event-loop passes until the one in which the hold timer fires.
        Clock::duration firing{};
        while (!b->view.state().snapped) {
            const auto start = Clock::now();
            QApplication::processEvents();
            firing = Clock::now() - start;
        }
        // Qt's delivery of the paint request is left out, as in the other steps.
        const QRegion r = b->invalidated();
        const auto painting = Clock::now();
        b->paint(r);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(firing + (end - painting)).count());
        state.counters["painting_ms"] += std::chrono::duration<double, std::milli>(end - painting).count();
        for (const QRect& rect : r) painted += double(rect.width()) * rect.height();
        b->send(QEvent::MouseButtonRelease, stroke.back(), Qt::NoButton);
        b->view.undo();
        b->view.undo();
        b->invalidated();
    }
    countArea(state, *b, painted);
}

// Dragging a picked-up mark: the rectangle of the ten annotations, grabbed on its outline.
void BM_DragPickedMark(benchmark::State& state) {
    auto b = make(state);
    annotate(*b);
    const Annotation& rectangle = b->view.state().annotations.at(3);
    const QPointF grab = rectangle.points.front();
    b->send(QEvent::MouseButtonPress, grab);
    if (!b->view.state().pickedMark) state.SkipWithError("the press did not pick the mark up");
    b->invalidated();
    double painted = 0;
    int i = 0;
    for (auto _ : state) {
        const QPointF to = grab + QPointF((i++ % 2) ? 5 : -5, 3);
        step(state, *b, painted, [&] { b->send(QEvent::MouseMove, to); });
    }
    countArea(state, *b, painted);
}

// The window pick before anything is selected, on a desktop of 40 cascaded windows over one that fills the
// display: each move goes from the topmost window to a part of the bottom one that no other covers, so that the
// outline leaves one frame for another every time and the hit test walks the whole stack. The target: under 1 ms a
// move at 4K.
void BM_WindowPickMove(benchmark::State& state) {
    const double w = double(state.range(0)) / double(state.range(2)),
                 h = double(state.range(1)) / double(state.range(2));
    std::vector<QRectF> windows;
    for (int i = 39; i >= 0; --i) windows.push_back(QRectF(40 + i * 30, h / 4 - i * 12, w / 2, h / 2));
    windows.push_back(QRectF(0, 0, w, h));
    auto b = std::make_unique<Bench>(int(state.range(0)), int(state.range(1)), double(state.range(2)), windows);
    const QPointF inTop = windows.front().center(), inBottom(w - 40, h - 40);
    b->send(QEvent::MouseMove, inBottom, Qt::NoButton);
    b->invalidated();
    double painted = 0;
    int i = 0;
    for (auto _ : state) {
        const QPointF to = (i++ % 2) ? inBottom : inTop;
        step(state, *b, painted, [&] { b->send(QEvent::MouseMove, to, Qt::NoButton); });
    }
    if (b->view.state().pointedWindow != windows.front() && b->view.state().pointedWindow != windows.back())
        state.SkipWithError("the pointer outlined no window");
    countArea(state, *b, painted);
}

// The hit test of a press over 500 marks of every kind spread over a 4K display, pencil strokes of
// 40 points among them; a press that hits nothing walks them all.
void BM_MarkHitTest500(benchmark::State& state) {
    std::vector<Annotation> marks;
    QRandomGenerator random(7);
    const Tool tools[] = {Tool::pencil,  Tool::line,   Tool::arrow,    Tool::rectangle,
                          Tool::ellipse, Tool::marker, Tool::pixelate, Tool::text};
    for (int i = 0; i < 500; ++i) {
        const QPointF a(random.bounded(3600.0), random.bounded(2000.0));
        Annotation m(tools[i % 8], Qt::red, 3, a);
        if (m.tool == Tool::pencil || m.tool == Tool::marker)
            for (int k = 1; k < 40; ++k) m.points.push_back(a + QPointF(k * 4.0, 20 * std::sin(k * 0.3)));
        else
            m.points.back() = a + QPointF(random.bounded(200.0), random.bounded(150.0));
        if (m.tool == Tool::text) m.text = QStringLiteral("Nota %1").arg(i);
        marks.push_back(std::move(m));
    }
    int i = 0;
    for (auto _ : state) {
        const QPointF p((i * 37) % 3840, (i * 53) % 2160);
        ++i;
        benchmark::DoNotOptimize(MarkHitTest::markAt(marks, p));
    }
}

void displays(benchmark::internal::Benchmark* b) {
    b->Args({3840, 2160, 1})->Args({5120, 2880, 2})->ArgNames({"w", "h", "scale"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FullRepaint)->Apply(displays);
BENCHMARK(BM_DragSelectionStep)->Apply(displays)->UseManualTime();
BENCHMARK(BM_MoveSelectionWithTenAnnotations)->Apply(displays)->UseManualTime();
BENCHMARK(BM_PencilStep)->Apply(displays)->UseManualTime();
BENCHMARK(BM_DragPickedMark)->Apply(displays)->UseManualTime();
BENCHMARK(BM_WindowPickMove)->Apply(displays)->UseManualTime();
BENCHMARK(BM_MarkHitTest500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapHeldStroke)->Apply(displays)->UseManualTime()->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
