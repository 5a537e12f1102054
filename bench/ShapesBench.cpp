// Timing of ShapeRecognizer::recognize on strokes of 50, 300 and 2,000 points: an open stroke
// that runs through every open-stroke stage, a clean circle (answered by the first closed
// stage), a heart (answered by template matching) and a pentagon that goes through template
// matching and every later stage without a match.
#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

#include "shapes/ShapeRecognizer.h"

using ShapeRecognizer::Point;
using ShapeRecognizer::Points;

namespace {

constexpr double pi = std::numbers::pi;

// A wave: no line, arrow, check mark or arc.
Points openStroke(int n) {
    Points p;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        p.push_back({300 * t, 40 * std::sin(3 * pi * t)});
    }
    return p;
}

Points circle(int n) {
    Points p;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * pi * i / (n - 1);
        p.push_back({150 + 100 * std::cos(t), 150 + 100 * std::sin(t)});
    }
    return p;
}

Points heart(int n) {
    Points p;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * pi * i / (n - 1), s = std::sin(t);
        p.push_back(
            {8 * 16 * s * s * s, 8 * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t))});
    }
    return p;
}

Points pentagon(int n) {
    Points p;
    for (int i = 0; i < n; ++i) {
        const double u = 5.0 * i / (n - 1);
        const int side = std::min(4, static_cast<int>(u));
        const double f = u - side;
        const double a0 = pi / 2 + 2 * pi * side / 5, a1 = pi / 2 + 2 * pi * (side + 1) / 5;
        p.push_back(
            {120 * ((1 - f) * std::cos(a0) + f * std::cos(a1)), 120 * ((1 - f) * std::sin(a0) + f * std::sin(a1))});
    }
    return p;
}

template <Points (*Make)(int)>
void recognize(benchmark::State& state, const char* expected) {
    const Points stroke = Make(static_cast<int>(state.range(0)));
    const auto answer = ShapeRecognizer::recognize(stroke, true);
    const std::string name = answer ? answer->name : "nothing";
    if (name != expected) {
        state.SkipWithError(("the stroke gives " + name).c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ShapeRecognizer::recognize(stroke, true));
    state.SetLabel(name);
}

void open(benchmark::State& s) { recognize<openStroke>(s, "nothing"); }
void cleanCircle(benchmark::State& s) { recognize<circle>(s, "circulo"); }
void heartThroughTemplates(benchmark::State& s) { recognize<heart>(s, "corazon"); }
void closedThroughEveryStage(benchmark::State& s) { recognize<pentagon>(s, "nothing"); }

}  // namespace

BENCHMARK(open)->Arg(50)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(cleanCircle)->Arg(50)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(heartThroughTemplates)->Arg(50)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(closedThroughEveryStage)->Arg(50)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
