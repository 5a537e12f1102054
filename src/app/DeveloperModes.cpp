// The developer modes: reference images of the editor made without a person at the keyboard. They
// run without the tray and the hot key, print short lines on standard output (the reasons of
// failures on standard error) and tell by their exit status whether everything was written.
#include "app/AppDelegate.h"

#include "app/CommandLine.h"
#include "capture/Capture.h"
#include "editor/ExportFile.h"
#include "editor/OverlayView.h"
#include "encoding/PngEncoder.h"
#include "platform/ScreenGrabber.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <cstdio>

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
    const OverlayView::DemoShots shots = view.demoShots();
    bool written = writeImage(dir, QStringLiteral("demo-inicio.png"), shots.start, false);
    written = writeImage(dir, QStringLiteral("demo-edicion.png"), shots.editing, false) && written;
    written = writeImage(dir, QStringLiteral("demo-resultado.png"), shots.result, false) && written;
    const OverlayView::DropperShot dropper = view.dropperShot(0.665, 0.745);
    written = writeImage(dir, QStringLiteral("demo-cuentagotas.png"), dropper.image, false) && written;
    print(stdout, QStringLiteral("cuentagotas: ") + dropper.hex);
    return written ? 0 : 1;
}

int AppDelegate::runHaloTest(const QString&, const QString&) {
    // The test films the selection's halo turning; a build without the halo has nothing to film,
    // and a run that wrote pictures of something else would mislead.
    print(stderr,
          QStringLiteral("error: --prueba-halo no está disponible: esta versión no tiene el halo de la selección"));
    return 2;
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
    const OverlayView::SelfTestShots shots = view.selfTest();
    bool written = writeImage(dir, QStringLiteral("capa.png"), shots.editor, true);
    written = writeImage(dir, QStringLiteral("resultado.png"), shots.result, true) && written;
    return written ? 0 : 1;
}
