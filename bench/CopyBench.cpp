// The copy from the key press to a clipboard ready to paste, for a full-display selection at 4K
// and 5K with a few annotations: the rendering alone, and rendering plus the clipboard hand-off
// (PNG encoding included). Uses Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include "editor/Export.h"
#include "editor/ScreenShot.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Wallpaper, panels with lines of text, and a noisy photograph-like area.
ScreenShot desktop(int width, int height) {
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
    const double scale = 2;
    return {nullptr, image, scale, QSizeF(width / scale, height / scale), QRect(0, 0, width / 2, height / 2)};
}

std::vector<Annotation> marks(QSizeF points) {
    std::vector<Annotation> out;
    out.emplace_back(Tool::pixelate, Qt::black, 3, QPointF(points.width() * 0.2, points.height() * 0.2));
    out.back().points.back() = QPointF(points.width() * 0.4, points.height() * 0.4);
    out.emplace_back(Tool::arrow, Qt::red, 5, QPointF(points.width() * 0.5, points.height() * 0.5));
    out.back().points.back() = QPointF(points.width() * 0.7, points.height() * 0.8);
    out.emplace_back(Tool::text, Qt::red, 3, QPointF(points.width() * 0.3, points.height() * 0.7));
    out.back().text = QStringLiteral("Glimmerly");
    out.back().fontSize = 18;
    return out;
}

// range(0): the display's width in pixels (16:9); range(1): 1 with the annotations, 0 without (the capture's pixels are
// then not copied).
void render(benchmark::State& state) {
    const ScreenShot shot = desktop(int(state.range(0)), int(state.range(0)) * 9 / 16);
    const std::vector<Annotation> annotations = state.range(1) ? marks(shot.pointSize) : std::vector<Annotation>{};
    const QRectF all(QPointF(0, 0), shot.pointSize);
    for (auto _ : state) benchmark::DoNotOptimize(Export::renderSelection(shot, all, drawOrder(annotations)));
}

void renderAndCopy(benchmark::State& state) {
    const ScreenShot shot = desktop(int(state.range(0)), int(state.range(0)) * 9 / 16);
    const std::vector<Annotation> annotations = state.range(1) ? marks(shot.pointSize) : std::vector<Annotation>{};
    const QRectF all(QPointF(0, 0), shot.pointSize);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QImage> image = Export::renderSelection(shot, all, drawOrder(annotations));
        const std::optional<Export::CopyOutcome> outcome = Export::copyToClipboard(*image);
        bytes = outcome->pngBytes;
    }
    state.counters["png_bytes"] = double(bytes);
}

}  // namespace

BENCHMARK(render)->ArgsProduct({{3840, 5120}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(renderAndCopy)->ArgsProduct({{3840, 5120}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
