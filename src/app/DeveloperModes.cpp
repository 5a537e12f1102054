// The developer modes: reference images of the editor made without a person at the keyboard. They
// run without the tray and the hot key, print short lines on standard output (the reasons of
// failures on standard error) and tell by their exit status whether everything was written.
#include "app/AppDelegate.h"

#include "app/CommandLine.h"
#include "capture/Capture.h"
#include "editor/DemoScenes.h"
#include "editor/ExportFile.h"
#include "editor/OverlayView.h"
#include "encoding/PngEncoder.h"
#include "platform/ScreenGrabber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

void print(FILE* stream, const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The folder the files go to, made when missing; false (with the reason printed) when impossible.
bool prepareFolder(const QString& dir) {
    if (QDir().mkpath(dir)) return true;
    print(stderr, QStringLiteral("error: no se puede crear la carpeta ") + dir);
    return false;
}

// Writes one image as PNG; a missing image or a failed write prints "FALLO name" (the reason on
// standard error) and answers false.
bool writeImage(const QString& dir, const QString& name, const std::optional<QImage>& image, bool sayOk) {
    std::optional<QString> failure;
    if (!image || image->isNull()) {
        failure = QStringLiteral("no hay imagen");
    } else if (const std::optional<QByteArray> png = PngEncoder::encode(*image)) {
        failure = ExportFile::writeFile(QDir(dir).filePath(name), *png);
    } else {
        failure = QStringLiteral("no se pudo codificar");
    }
    if (failure) {
        print(stdout, QStringLiteral("FALLO ") + name);
        print(stderr, QStringLiteral("error: ") + name + QStringLiteral(": ") + *failure);
        return false;
    }
    if (sayOk)
        print(stdout, QStringLiteral("ok ") + name + u' ' + QString::number(image->width()) + u'x'
                          + QString::number(image->height()));
    return true;
}

// A picture file as the capture of a display of its own size at scale 1.
std::optional<ScreenShot> shotFromFile(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        print(stderr, QStringLiteral("error: no se puede leer ") + path + QStringLiteral(": ") + reader.errorString());
        return std::nullopt;
    }
    if (!QGuiApplication::primaryScreen()) {
        print(stderr, QStringLiteral("error: no hay pantalla"));
        return std::nullopt;
    }
    ScreenShot shot;
    shot.image =
        image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    shot.image.setDevicePixelRatio(1);
    shot.scale = 1;
    shot.pointSize = QSizeF(image.size());
    shot.geometry = QRect(QPoint(0, 0), image.size());
    return shot;
}

}  // namespace

int AppDelegate::runDeveloperMode(const CommandLine& line) {
    switch (line.mode) {
    case CommandLine::Mode::demo:
        return runDemo(line.values.value(0), line.values.value(1));
    case CommandLine::Mode::haloTest:
        return runHaloTest(line.values.value(0), line.values.value(1));
    case CommandLine::Mode::selfTest:
        return runSelfTest(line.values.value(0));
    case CommandLine::Mode::none:
        break;
    }
    return 2;
}

int AppDelegate::runDemo(const QString& image, const QString& dir) {
    const std::optional<ScreenShot> shot = shotFromFile(image);
    if (!shot || !prepareFolder(dir)) return 1;
    OverlayView view(*shot, {});
    const DemoScenes::DemoShots shots = DemoScenes::demoShots(view);
    bool written = writeImage(dir, QStringLiteral("demo-inicio.png"), shots.start, false);
    written = writeImage(dir, QStringLiteral("demo-edicion.png"), shots.editing, false) && written;
    written = writeImage(dir, QStringLiteral("demo-resultado.png"), shots.result, false) && written;
    const DemoScenes::DropperShot dropper = DemoScenes::dropperShot(view, 0.665, 0.745);
    written = writeImage(dir, QStringLiteral("demo-cuentagotas.png"), dropper.image, false) && written;
    print(stdout, QStringLiteral("cuentagotas: ") + dropper.hex);
    return written ? 0 : 1;
}

namespace {

// The halo test's scene is this wide in points, whatever the picture's size.
constexpr double haloSceneWidth = 1100;

// The window itself, as its own backing store would hold it at twice its size in points: the
// editor and every widget over it (halo, toolbar), without the screen or a capture service.
QImage snapshot(QWidget& window) {
    QImage image((QSizeF(window.size()) * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    window.render(&image);
    return image;
}

void send(QWidget* view, QEvent::Type type, QPointF viewPoint, Qt::MouseButtons buttons) {
    const QPointF at(viewPoint.x(), view->height() - viewPoint.y());
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

}  // namespace

int AppDelegate::runHaloTest(const QString& image, const QString& dir) {
    QImageReader reader(image);
    QImage picture = reader.read();
    if (picture.isNull()) {
        print(stderr, QStringLiteral("error: no se puede leer ") + image + QStringLiteral(": ") + reader.errorString());
        return 1;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        print(stderr, QStringLiteral("error: no hay pantalla"));
        return 1;
    }
    if (!prepareFolder(dir)) return 1;
    const double height = std::round(picture.height() * haloSceneWidth / picture.width());
    ScreenShot shot;
    shot.screen = screen;
    shot.image = picture.convertToFormat(QImage::Format_RGB32);
    shot.scale = picture.width() / haloSceneWidth;
    shot.pointSize = QSizeF(haloSceneWidth, height);
    shot.geometry = QRect(QPoint(0, 0), shot.pointSize.toSize());

    // An ordinary borderless window above others, centred, holding a new editor view.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setWindowTitle(QStringLiteral("Glimmerly"));
    window.resize(shot.pointSize.toSize());
    window.move(screen->geometry().center() - window.rect().center());
    auto* view = new OverlayView(shot, {}, &window);
    view->setGeometry(window.rect());
    view->leaveShapeTipCount();
    window.show();
    window.raise();
    DemoScenes::showcase(*view);

    bool written = true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    const auto at = [&](double seconds, std::function<void()> step) {
        QTimer::singleShot(std::max<qint64>(0, qint64(seconds * 1000) - clock.elapsed()), &loop, std::move(step));
    };
    const auto take = [&](const QString& name) {
        if (writeImage(dir, name, snapshot(window), false))
            print(stdout, QStringLiteral("ok ") + name);
        else
            written = false;
    };
    // A closed, wobbly triangle drawn inside the selection and then held still, so that it snaps.
    const QRectF s = *view->state().selection;
    const std::array<QPointF, 4> corners{QPointF(s.x() + 0.62 * s.width(), s.y() + 0.55 * s.height()),
                                         QPointF(s.x() + 0.9 * s.width(), s.y() + 0.55 * s.height()),
                                         QPointF(s.x() + 0.76 * s.width(), s.y() + 0.85 * s.height()),
                                         QPointF(s.x() + 0.62 * s.width(), s.y() + 0.55 * s.height())};
    at(0.12, [&] { take(QStringLiteral("halo-1.png")); });
    at(0.9, [&] { take(QStringLiteral("halo-2.png")); });
    at(1.4, [&] {
        send(view, QEvent::MouseButtonPress, corners[0], Qt::LeftButton);
        for (size_t c = 0; c + 1 < corners.size(); ++c)
            for (int i = 1; i <= 25; ++i) {
                const double f = i / 25.0;
                const QPointF p = corners[c] * (1 - f) + corners[c + 1] * f;
                send(view, QEvent::MouseMove, p + QPointF(0.8 * std::sin(i * 1.9), 0.8 * std::cos(i * 2.7)),
                     Qt::LeftButton);
            }
    });
    at(2.05, [&] { take(QStringLiteral("figura-1.png")); });
    at(2.6, [&] {
        take(QStringLiteral("figura-2.png"));
        send(view, QEvent::MouseButtonRelease, corners.back(), Qt::NoButton);
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
        QCoreApplication::sendEvent(view, &undo);
    });
    at(3.0, [&] { take(QStringLiteral("figura-deshacer.png")); });
    at(4.4, [&] {
        take(QStringLiteral("halo-4.png"));
        loop.quit();
    });
    loop.exec();
    return written ? 0 : 1;
}

int AppDelegate::runSelfTest(const QString& dir) {
    if (!prepareFolder(dir)) return 1;
    std::unique_ptr<ScreenGrabber> screens = ScreenGrabber::forHost();
    const CaptureResult capture = Capture::captureAllScreens(*screens);
    if (capture.failed()) {
        print(stdout, QStringLiteral("error: ") + capture.error);
        return 1;
    }
    // X11 needs no permission to read the screen.
    print(stdout,
          QStringLiteral("pantallas: ") + QString::number(capture.shots.size()) + QStringLiteral(", permiso: true"));
    if (capture.shots.empty()) return 1;
    OverlayView view(capture.shots.front(), {});
    const DemoScenes::SelfTestShots shots = DemoScenes::selfTest(view);
    bool written = writeImage(dir, QStringLiteral("capa.png"), shots.editor, true);
    written = writeImage(dir, QStringLiteral("resultado.png"), shots.result, true) && written;
    return written ? 0 : 1;
}
