// Reading the text of a selection: a 1200 × 800-point selection of a page of prose on a 3840 × 2160
// display at scale 1 and 2, read by the recogniser beside the tesseract command on the same
// picture, in the same run, on two cores (the program keeps itself and the command it starts on
// the first two processors it may use, both under the OpenMP limit the program runs with). Also
// the editor's frames while a reading runs on its own thread: the repaint of the whole display,
// the largest a frame gets, and the turning symbol's, the frame the reading itself asks for.
//
// The command reads the picture as the recogniser prepares it (grey, dark on light, enlarged at
// scale 1), so that both recognise the same pixels and the ratio is what the program adds beyond
// the library; BM_CommandOnTheRawSelection gives the command's time on the capture's own pixels.
#include "editor/OverlayView.h"
#include "editor/TextCopy.h"
#include "editor/ViewCoordinates.h"
#include "text/TextPicture.h"
#include "text/TextReader.h"
#include "text/TextThreads.h"
#include "toolbar/BarButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>

namespace {

constexpr QSize display(3840, 2160);
constexpr QSizeF selectionPoints(1200, 800);

const QStringList prose{
    QStringLiteral("Glimmerly freezes every display at a global shortcut; on the frozen picture you"),
    QStringLiteral("select a region, annotate it with arrows, shapes and text, and copy it, save it"),
    QStringLiteral("as PNG or print it. Captures never leave the computer, and neither does the"),
    QStringLiteral("text read from them: the recogniser runs offline, in 2 languages at most."),
};

// A light page of prose at 14 points, as a document or a web page shows it.
ScreenShot page(double scale) {
    ScreenShot shot;
    shot.scale = scale;
    shot.pointSize = QSizeF(display) / scale;
    shot.geometry = QRect(QPoint(0, 0), shot.pointSize.toSize());
    shot.image = QImage(display, QImage::Format_RGB32);
    shot.image.fill(QColor(0xfa, 0xfa, 0xf8));
    QPainter p(&shot.image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(14 * scale));
    p.setFont(font);
    p.setPen(QColor(0x22, 0x22, 0x22));
    const double line = 21 * scale;
    int i = 0;
    for (double y = 30 * scale; y < display.height(); y += line, ++i) {
        // A blank line between paragraphs of four lines.
        if (i % 5 == 4) continue;
        p.drawText(QPointF(20 * scale, y), prose[i % 5]);
    }
    return shot;
}

QImage selection(const ScreenShot& shot) {
    return shot.image.copy(QRect(QPoint(0, 0), (selectionPoints * shot.scale).toSize()));
}

double seconds(QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

void BM_ReadBesideTheCommand(benchmark::State& state) {
    const double scale = double(state.range(0));
    const QImage picture = selection(page(scale));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prepared.png"));
    TextPicture::prepare(picture, scale).save(file);
    double ours = 0, command = 0;
    qsizetype characters = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const TextReader::Reading reading = TextReader::read(picture, scale, QStringLiteral("eng"));
        const double read = seconds(timer);
        ours += read;
        state.SetIterationTime(read);
        characters = reading.text.size();
        timer.restart();
        QProcess tesseract;
        tesseract.start(QStringLiteral("tesseract"),
                        {file, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng"),
                         QStringLiteral("--dpi"), QString::number(int(96 * scale * TextPicture::enlargement(scale)))});
        tesseract.waitForFinished(60000);
        command += seconds(timer);
        if (tesseract.exitCode() != 0) state.SkipWithError("the tesseract command failed");
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["command_ms"] = command / n * 1000;
    state.counters["ratio"] = ours / command;
    state.counters["characters"] = double(characters);
}

void BM_CommandOnTheRawSelection(benchmark::State& state) {
    const double scale = double(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("raw.png"));
    selection(page(scale)).save(file);
    for (auto _ : state) {
        QProcess tesseract;
        tesseract.start(QStringLiteral("tesseract"),
                        {file, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
        tesseract.waitForFinished(60000);
        if (tesseract.exitCode() != 0) state.SkipWithError("the tesseract command failed");
    }
}

// The editor as on screen, its paint events taken away, so that the frame is painted here, whole,
// into a display-sized image while the reading runs.
class Editor : public QObject {
public:
    explicit Editor(double scale) : view(page(scale), {}), target(display, QImage::Format_RGB32) {
        target.setDevicePixelRatio(scale);
        view.installEventFilter(this);
        view.show();
        view.setSelection(QRectF(QPointF(0, view.height() - selectionPoints.height()), selectionPoints));
        QApplication::processEvents();
    }
    void frame() {
        QPainter painter(&target);
        painter.setWorldTransform(ViewCoordinates::flip(view.height()));
        view.draw(painter, QRegion(view.rect()));
    }
    OverlayView view;
    QImage target;

protected:
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Paint; }
};

// The whole display repainted, the largest frame the editor paints, while a reading runs (reading)
// and while none does (idle), alternately in the same run.
void BM_EditorFrameWhileReading(benchmark::State& state) {
    const bool reading = state.range(1) != 0;
    Editor editor(double(state.range(0)));
    TextCopy* text = editor.view.textCopier();
    int framesWhileReading = 0;
    for (auto _ : state) {
        if (reading && !text->reading()) text->start();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        editor.frame();
        state.SetIterationTime(seconds(timer));
        if (text->reading()) ++framesWhileReading;
    }
    text->cancel();
    state.counters["frames_while_reading"] = framesWhileReading;
}

// The frame the reading itself asks for: the Copy Text button with its symbol one step further on.
void BM_TurningSymbolFrame(benchmark::State& state) {
    const double scale = double(state.range(0));
    Editor editor(scale);
    TextCopy* text = editor.view.textCopier();
    BarButton* button = editor.view.copyTextButton();
    QImage target(button->size() * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    for (auto _ : state) {
        if (!text->reading()) text->start();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        button->symbolTurn += 12;
        button->render(&target);
        state.SetIterationTime(seconds(timer));
    }
    text->cancel();
}

void scales(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_ReadBesideTheCommand)->Apply(scales)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CommandOnTheRawSelection)->Apply(scales)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EditorFrameWhileReading)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"scale", "reading"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);
BENCHMARK(BM_TurningSymbolFrame)->Apply(scales)->UseManualTime()->Iterations(60);

// The first two processors this process may use, for it and the commands it starts.
void keepToTwoCores() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    sched_setaffinity(0, sizeof two, &two);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the agent and --text run: OpenMP on one thread (see TextThreads); the command inherits it.
    TextThreads::limitToOneThread(argv);
    keepToTwoCores();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
