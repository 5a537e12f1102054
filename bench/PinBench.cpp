// A pin opening from Ctrl+T for a 2000 × 1200-pixel selection with a few marks.
//
// In this process, on Qt's offscreen platform: the key's command (the selection rendered as the
// copy renders it) and the pin's window made, shown and painted once.
//
// End to end, against the agent on an Xvfb started here (when the end-to-end support is built):
// from the moment the server has the T of Ctrl+T down until the pin's window is mapped with the
// selection's geometry, the overlays have gone, and the screen shows the desktop's own pixel where
// the editor drew the selection's corner handle (the pin's first frame is on screen).
#include "editor/Annotation.h"
#include "editor/EditorCommands.h"
#include "editor/OverlayView.h"
#include "editor/ScreenShot.h"
#include "pin/PinWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

#ifdef GLIMMERLY_PIN_E2E
#include "XSession.h"
#include "platform/KeyCodes.h"

#include <QProcess>
#endif

namespace {

constexpr int displayWidth = 2560, displayHeight = 1440;
const QRect selectionPixels(QPoint(200, 100), QSize(2000, 1200));

QImage desktopPixels() {
    QImage image(displayWidth, displayHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, displayWidth, displayHeight);
    wallpaper.setColorAt(0, QColor(32, 58, 96));
    wallpaper.setColorAt(1, QColor(110, 60, 120));
    p.fillRect(image.rect(), wallpaper);
    p.fillRect(QRect(300, 200, 1200, 700), QColor(248, 248, 248));
    return image;
}

void addMarks(OverlayView& view) {
    // View coordinates: y up from the display's bottom edge.
    const auto at = [](int x, int y) { return QPointF(x, displayHeight - y); };
    Annotation arrow(Tool::arrow, Qt::red, 5, at(400, 300));
    arrow.points.back() = at(1200, 900);
    view.addAnnotation(arrow);
    Annotation box(Tool::rectangle, Qt::yellow, 3, at(900, 400));
    box.points.back() = at(1600, 1000);
    view.addAnnotation(box);
}

// range(0): 1 with two marks.
void pinInProcess(benchmark::State& state) {
    const ScreenShot shot{nullptr, desktopPixels(), 1, QSizeF(displayWidth, displayHeight),
                          QRect(0, 0, displayWidth, displayHeight)};
    std::unique_ptr<PinWindow> pin;
    OverlayView::Session session;
    session.pin = [&pin](const QImage& picture, QPointF at) {
        pin = std::make_unique<PinWindow>(picture, at);
        pin->setAttribute(Qt::WA_DeleteOnClose, false);
        pin->show();
        pin->repaint();
    };
    OverlayView view(shot, session);
    const QRect& s = selectionPixels;
    view.setSelection(QRectF(s.x(), displayHeight - s.y() - s.height(), s.width(), s.height()));
    if (state.range(0)) addMarks(view);
    const QKeyEvent ctrlT(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier, QStringLiteral("\x14"));
    for (auto _ : state) {
        EditorCommands::handleKey(view, ctrlT);
        benchmark::DoNotOptimize(pin.get());
        state.PauseTiming();
        pin.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(pinInProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef GLIMMERLY_PIN_E2E

std::unique_ptr<XSession> current;

XSession& theSession() {
    if (!current) {
        XSessionOptions o;
        o.monitors = {QRect(0, 0, displayWidth, displayHeight)};
        current = std::make_unique<XSession>(o);
        if (current->error().isEmpty()) current->paintRoot(desktopPixels());
    }
    return *current;
}

bool overlaysUp(XSession& s) {
    for (const XWindow& w : s.agentWindows())
        if (w.geometry.size() == QSize(displayWidth, displayHeight)) return true;
    return false;
}

// One pin from a fresh editor, closed again; the time from Ctrl+T down, or an error.
std::optional<double> pinOnce(XSession& s, bool withMarks, QString* error) {
    const auto fail = [error](const char* what) {
        *error = QString::fromLatin1(what);
        return std::nullopt;
    };
    if (s.runGlimmerly({"--capture"}) != 0 || !XSession::waitUntil([&] { return overlaysUp(s); }))
        return fail("the editor did not open");
    const QRect& r = selectionPixels;
    const QPoint end = r.bottomRight() + QPoint(1, 1);
    if (!s.xdotool({"mousemove", QString::number(r.x()), QString::number(r.y()), "mousedown", "1", "mousemove",
                    QString::number(r.center().x()), QString::number(r.center().y()), "mousemove",
                    QString::number(end.x()), QString::number(end.y()), "mouseup", "1"}))
        return fail("no selection");
    if (withMarks
        && !(s.key("a")
             && s.xdotool({"mousemove", "400", "300", "mousedown", "1", "mousemove", "800", "600", "mousemove", "1200",
                           "900", "mouseup", "1"})))
        return fail("no mark");
    const QPoint corner = r.topLeft();
    const QRgb desktop = desktopPixels().pixel(corner) | 0xff000000;
    const uint8_t t = uint8_t(*KeyCodes::xKeycodeFor(17));
    QProcess press;
    press.setProcessEnvironment(s.environment());
    press.start(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl+t")});
    while (!s.keyIsDown(t)) {
    }
    QElapsedTimer clock;
    clock.start();
    const bool opened = XSession::waitUntil([&] {
        if (overlaysUp(s)) return false;
        bool mapped = false;
        for (const XWindow& w : s.agentWindows()) mapped = mapped || w.geometry == r;
        return mapped && (s.pixel(corner) | 0xff000000) == desktop;
    });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    press.waitForFinished();
    s.xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+t")});
    if (!opened) return fail("no pin");
    s.xdotool({"mousemove", QString::number(r.center().x()), QString::number(r.center().y()), "click", "1"});
    if (!s.key("Escape") || !XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }))
        return fail("the pin did not close");
    return seconds;
}

// range(0): 1 with a mark drawn before Ctrl+T.
void ctrlTToPin(benchmark::State& state) {
    XSession& s = theSession();
    if (!s.error().isEmpty()) return state.SkipWithError(s.error().toStdString().c_str());
    for (auto _ : state) {
        QString error;
        const std::optional<double> seconds = pinOnce(s, state.range(0) != 0, &error);
        if (!seconds) return state.SkipWithError(error.toStdString().c_str());
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(ctrlTToPin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

#endif

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
#ifdef GLIMMERLY_PIN_E2E
    current.reset();
#endif
    benchmark::Shutdown();
    return 0;
}
