#include "app/Screenshot.h"

#include "capture/Capture.h"
#include "capture/DesktopPicture.h"
#include "editor/LastRegion.h"
#include "encoding/ImageFormat.h"
#include "encoding/PngEncoder.h"
#include "encoding/RowSource.h"
#include "l10n/L10n.h"
#include "platform/FileWriter.h"
#include "platform/ScreenGrabber.h"
#include "platform/WaylandOutputs.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include <unistd.h>

namespace Screenshot {

namespace {

// The displays as the command line numbers them: the primary first, then Qt's order.
QList<QScreen*> numberedScreens() {
    QList<QScreen*> screens = Capture::distinctScreens(QGuiApplication::screens());
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && screens.contains(primary)) {
        screens.removeOne(primary);
        screens.prepend(primary);
    }
    return screens;
}

QScreen* screenOf(const LastRegion::Region& region, const QList<QScreen*>& screens) {
    for (QScreen* s : screens)
        if (s->name() == region.screen && s->geometry() == region.geometry) return s;
    for (QScreen* s : screens)
        if (s->name() == region.screen) return s;
    for (QScreen* s : screens)
        if (s->geometry() == region.geometry) return s;
    return nullptr;
}

Picture noLastRegion() {
    return {{},
            L10n::t(QStringLiteral("Todavía no hay una región anterior: copia, guarda o imprime una "
                                   "selección con Glimmerly primero."))};
}

Picture refused(const QString& reason) {
    return {{}, L10n::t(QStringLiteral("No se pudo capturar la pantalla: %@")).replace(QStringLiteral("%@"), reason)};
}

std::optional<ScreenShot> grabOne(ScreenGrabber& grabber, QScreen* screen, QString& error) {
    const std::vector<GrabScreen> wanted = WaylandOutputs::screens({screen});
    GrabScreensResult grab = grabber.grabScreens(wanted);
    if (!grab.ok()) {
        error = grab.error;
        return std::nullopt;
    }
    const QRect geometry = wanted.front().geometry;
    const double own = Capture::pictureScale(grab.images.front(), geometry, wanted.front().scale);
    return ScreenShot{screen, std::move(grab.images.front()), own, QSizeF(geometry.size()), geometry};
}

// Screens placed in the compositor's own pixels (Mutter's physical layout) keep their positions in
// device pixels, as on X11.
DesktopPicture::Origins hostOrigins(const std::vector<GrabScreen>& screens) {
    const bool devicePlaces =
        std::any_of(screens.begin(), screens.end(), [](const GrabScreen& s) { return !s.place.isEmpty(); });
    return QGuiApplication::platformName() == QLatin1String("wayland") && !devicePlaces
               ? DesktopPicture::Origins::points
               : DesktopPicture::Origins::devicePixels;
}

}  // namespace

Shot grab(ScreenGrabber& grabber, const CommandLine::Screenshot& options) {
    const QList<QScreen*> screens = numberedScreens();
    QString error;
    if (options.lastRegion) {
        const std::optional<LastRegion::Region> region = LastRegion::recall();
        if (!region) return noLastRegion();
        QScreen* screen = screenOf(*region, screens);
        if (!screen)
            return Picture{
                {}, L10n::t(QStringLiteral("No hay pantalla %@.")).replace(QStringLiteral("%@"), region->screen)};
        const std::optional<ScreenShot> shot = grabOne(grabber, screen, error);
        if (!shot) return refused(error);
        // A region that does not lie inside its display is not one the editor wrote: it reads as
        // none, like a damaged file.
        if (!shot->image.rect().contains(region->pixels)) return noLastRegion();
        QImage image = DesktopPicture::region(*shot, region->pixels);
        if (image.isNull())
            return Picture{
                {}, L10n::t(QStringLiteral("No hay pantalla %@.")).replace(QStringLiteral("%@"), region->screen)};
        return Picture{std::move(image), {}};
    }
    if (options.display) {
        if (*options.display < 0 || *options.display >= screens.size())
            return Picture{{},
                           L10n::t(QStringLiteral("No hay pantalla %@."))
                               .replace(QStringLiteral("%@"), QString::number(*options.display))};
        const std::optional<ScreenShot> shot = grabOne(grabber, screens[*options.display], error);
        if (!shot) return refused(error);
        return Picture{shot->image.convertToFormat(QImage::Format_RGB32), {}};
    }
    const Capture::Plan plan = Capture::planAllScreens();
    const CaptureResult all = Capture::collect(plan, grabber.grabScreens(plan.wanted));
    if (all.failed()) return refused(all.error);
    if (all.shots.empty()) return refused(QStringLiteral("no display"));
    return DesktopPicture::layout(all.shots, hostOrigins(plan.wanted));
}

Picture take(ScreenGrabber& grabber, const CommandLine::Screenshot& options) {
    Shot shot = grab(grabber, options);
    if (!shot.picture.error.isEmpty() || !shot.picture.image.isNull()) return std::move(shot.picture);
    return {DesktopPicture::join(shot.desktop), {}};
}

File encode(const Shot& shot, ImageFormat::Format format) {
    if (!shot.picture.error.isEmpty()) return {{}, shot.picture.error};
    std::optional<QByteArray> bytes;
    // A desktop of one piece is that piece, joined without a copy.
    if (shot.picture.image.isNull() && format == ImageFormat::Format::png && shot.desktop.pieces.size() > 1) {
        const std::optional<RowSource> rows =
            RowSource::of(shot.desktop.size, shot.desktop.dotsPerMeter, shot.desktop.pieces);
        if (rows) bytes = PngEncoder::encode(*rows);
    } else {
        bytes = ImageFormat::encode(
            shot.picture.image.isNull() ? DesktopPicture::join(shot.desktop) : shot.picture.image, format);
    }
    if (!bytes) return {{}, L10n::t(QStringLiteral("No se pudo codificar la imagen."))};
    return {std::move(*bytes), {}};
}

std::optional<QString> deliver(const QByteArray& png, const QString& path) {
    const std::optional<QString> why =
        path == QLatin1String("-") ? FileWriter::writeAll(STDOUT_FILENO, png) : FileWriter::replace(path, png);
    if (!why) return std::nullopt;
    return L10n::t(QStringLiteral("No se puede escribir %@")).replace(QStringLiteral("%@"), path) + QStringLiteral(": ")
           + *why;
}

}  // namespace Screenshot
