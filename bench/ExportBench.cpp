// Encoding a full-display selection of screen-like content, at 4K and 5K: our PNG encoder beside
// Qt's QImage::save, the TIFF encoder, with the file sizes as counters; then the clipboard: the
// copy's hand-off, and a paste read by xclip from this process, from xclip itself and from Qt's
// own image clipboard. The paste cases need an X display (run under Xvfb with DISPLAY set) and
// xclip; without them they are skipped.
#include "encoding/ClipboardImage.h"
#include "encoding/PngEncoder.h"
#include "encoding/TiffEncoder.h"

#include <QBuffer>
#include <QClipboard>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>

namespace {

// A desktop with windows: a gradient wallpaper, title bars, flat panels and toolbars, lines of
// text in a few sizes and colours, and a photograph-like area of smooth shapes under sensor noise.
QImage screenContent(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(20261218);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, width, height);
    wallpaper.setColorAt(0, QColor(32, 58, 96));
    wallpaper.setColorAt(1, QColor(110, 60, 120));
    p.fillRect(image.rect(), wallpaper);

    const double u = width / 3840.0;
    const auto window = [&](QRectF r, const QColor& body) {
        p.fillRect(r.adjusted(6, 6, 6, 6), QColor(0, 0, 0, 60));
        p.fillRect(r, body);
        p.fillRect(QRectF(r.x(), r.y(), r.width(), 44 * u), QColor(230, 230, 232));
        p.fillRect(QRectF(r.x(), r.y() + 44 * u, r.width(), 52 * u), QColor(246, 246, 246));
        for (int b = 0; b < 12; ++b)
            p.fillRect(QRectF(r.x() + (12 + b * 56) * u, r.y() + 54 * u, 40 * u, 32 * u),
                       QColor::fromHsv(b * 30, 120, 200));
    };
    const auto text = [&](QRectF r, int pointSize, const QColor& colour) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(pointSize * u * 1.6));
        p.setFont(font);
        p.setPen(colour);
        static const char* words[] = {"capture", "the",        "selection", "of",   "pixels", "window", "display",
                                      "render",  "annotation", "arrow",     "text", "copy",   "and",    "save"};
        const double line = font.pixelSize() * 1.4;
        for (double y = r.top() + line; y < r.bottom(); y += line) {
            QString s;
            while (s.size() < r.width() / (font.pixelSize() * 0.55))
                s += QString::fromLatin1(words[random.bounded(14)]) + ' ';
            p.drawText(QPointF(r.left() + 16 * u, y), s);
        }
    };

    const QRectF editor(120 * u, 100 * u, 2000 * u, 1900 * u);
    window(editor, Qt::white);
    text(editor.adjusted(0, 110 * u, -40 * u, -20 * u), 13, QColor(30, 30, 30));
    const QRectF browser(1900 * u, 260 * u, 1800 * u, 1700 * u);
    window(browser, QColor(250, 250, 250));
    text(QRectF(browser.x(), browser.y() + 110 * u, 760 * u, 1500 * u), 11, QColor(60, 60, 120));

    // The photograph: smooth colour fields and noise, as a camera picture looks up close.
    const QRect photo = QRectF(browser.x() + 800 * u, browser.y() + 140 * u, 960 * u, 1100 * u).toRect();
    p.end();
    for (int y = photo.top(); y <= photo.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = photo.left(); x <= photo.right(); ++x) {
            const double fx = (x - photo.left()) / double(photo.width()),
                         fy = (y - photo.top()) / double(photo.height());
            const double sky = 0.5 + 0.5 * std::sin(fx * 5.1 + fy * 2.3) * std::cos(fy * 3.7);
            const auto channel = [&](double base) { return std::clamp(int(base + random.bounded(-9, 10)), 0, 255); };
            row[x] = qRgb(channel(60 + 150 * sky * fy), channel(90 + 120 * (1 - fy) * sky), channel(200 - 120 * fy));
        }
    }
    return image;
}

const QImage& content(int width, int height) {
    static std::map<std::pair<int, int>, QImage> cache;
    auto& image = cache[{width, height}];
    if (image.isNull()) image = screenContent(width, height);
    return image;
}

qsizetype qtPngSize(const QImage& image) {
    static std::map<qint64, qsizetype> sizes;
    auto& size = sizes[qint64(image.width()) << 32 | image.height()];
    if (size == 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        size = bytes.size();
    }
    return size;
}

void sizeCounters(benchmark::State& state, const QImage& image, qsizetype bytes) {
    state.counters["bytes"] = double(bytes);
    state.counters["qtRatio"] = double(bytes) / double(qtPngSize(image));
}

void pngOurs(benchmark::State& state, PngEncoder::Filtering filtering) {
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    const int threads = int(state.range(2));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto png = PngEncoder::encode(image, {threads, filtering});
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    sizeCounters(state, image, bytes);
}

void BM_PngUp(benchmark::State& state) { pngOurs(state, PngEncoder::Filtering::Up); }
void BM_PngSub(benchmark::State& state) { pngOurs(state, PngEncoder::Filtering::Sub); }
void BM_PngPaeth(benchmark::State& state) { pngOurs(state, PngEncoder::Filtering::Paeth); }
void BM_PngAdaptive(benchmark::State& state) { pngOurs(state, PngEncoder::Filtering::Adaptive); }

void BM_PngQt(benchmark::State& state) {
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes = out.size();
    }
    sizeCounters(state, image, bytes);
}

void tiff(benchmark::State& state, TiffEncoder::Compression compression) {
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto file = TiffEncoder::encode(image, {int(state.range(2)), compression});
        bytes = file ? file->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_TiffPackBits(benchmark::State& state) { tiff(state, TiffEncoder::Compression::PackBits); }
void BM_TiffUncompressed(benchmark::State& state) { tiff(state, TiffEncoder::Compression::None); }

// Width, height, threads (0: one per core).
void displays(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{3840, 2160}, std::pair{5120, 2880}})
        for (int threads : {1, 2, 4, 0}) b->Args({w, h, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void qtDisplays(benchmark::internal::Benchmark* b) {
    b->Args({3840, 2160})->Args({5120, 2880})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PngUp)->Apply(displays);
BENCHMARK(BM_PngSub)->Apply(displays);
BENCHMARK(BM_PngPaeth)->Apply(displays);
BENCHMARK(BM_PngAdaptive)->Apply(displays);
BENCHMARK(BM_PngQt)->Apply(qtDisplays);
BENCHMARK(BM_TiffPackBits)->Apply(displays);
BENCHMARK(BM_TiffUncompressed)->Apply(displays);

// The copy up to the moment a paste can be served: PNG encoding and the clipboard's new owner.
void BM_CopyHandOff(benchmark::State& state) {
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        if (!putOnClipboard(ClipboardImage::of(image))) state.SkipWithError("the clipboard did not take the content");
    }
}
BENCHMARK(BM_CopyHandOff)->Apply(qtDisplays);

bool canPaste(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X display: run under Xvfb with DISPLAY set");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        state.SkipWithError("needs xclip");
        return false;
    }
    return true;
}

// One paste as an application does it: xclip asks the CLIPBOARD's owner for image/png and reads
// every byte. The event loop runs meanwhile, so that this process can serve the request itself.
qsizetype pasteOnce() {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "image/png"});
    loop.exec();
    return xclip.readAllStandardOutput().size();
}

void pasteLoop(benchmark::State& state, qsizetype expected) {
    for (auto _ : state) {
        if (pasteOnce() != expected) {
            state.SkipWithError("the paste did not deliver the PNG");
            break;
        }
    }
    state.counters["bytes"] = double(expected);
}

void BM_PasteServedByClipboardImage(benchmark::State& state) {
    if (!canPaste(state)) return;
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    auto data = ClipboardImage::of(image);
    const qsizetype bytes = data->png().size();
    putOnClipboard(std::move(data));
    pasteLoop(state, bytes);
}

// Qt's own image clipboard, which encodes a PNG again for every paste; the size is whatever Qt's
// encoder gives.
void BM_PasteServedByQtSetImage(benchmark::State& state) {
    if (!canPaste(state)) return;
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    QGuiApplication::clipboard()->setImage(image);
    const qsizetype bytes = pasteOnce();
    pasteLoop(state, bytes);
}

// The floor: xclip serving the very same PNG bytes from a process of its own.
void BM_PasteServedByXclip(benchmark::State& state) {
    if (!canPaste(state)) return;
    const QImage& image = content(int(state.range(0)), int(state.range(1)));
    const QByteArray png = PngEncoder::encode(image).value();
    QTemporaryFile file;
    file.open();
    file.write(png);
    file.flush();
    QProcess server;
    server.start(QStringLiteral("xclip"),
                 {"-quiet", "-i", "-selection", "clipboard", "-t", "image/png", file.fileName()});
    server.waitForStarted();
    // xclip takes the selection a moment after it starts.
    for (int tries = 0; tries < 100 && pasteOnce() != png.size(); ++tries) QThread::msleep(20);
    pasteLoop(state, png.size());
    server.kill();
    server.waitForFinished();
}

void pasteDisplays(benchmark::internal::Benchmark* b) {
    qtDisplays(b);
    b->Iterations(10);
}

BENCHMARK(BM_PasteServedByClipboardImage)->Apply(pasteDisplays);
BENCHMARK(BM_PasteServedByXclip)->Apply(pasteDisplays);
BENCHMARK(BM_PasteServedByQtSetImage)->Apply(pasteDisplays);

}  // namespace

int main(int argc, char** argv) {
    // Text rendering needs a QGuiApplication; without a display it runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
