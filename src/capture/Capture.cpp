#include "capture/Capture.h"

#include "platform/ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace Capture {

QRect pixelRect(const QRect& geometry, double scale) {
    return {geometry.topLeft(),
            QSize(int(std::floor(geometry.width() * scale)), int(std::floor(geometry.height() * scale)))};
}

QList<QScreen*> distinctScreens(const QList<QScreen*>& screens) {
    QList<QScreen*> distinct;
    for (QScreen* screen : screens) {
        const bool mirrored = std::any_of(distinct.begin(), distinct.end(),
                                          [screen](QScreen* kept) { return kept->geometry() == screen->geometry(); });
        if (!mirrored) distinct.append(screen);
    }
    return distinct;
}

CaptureResult captureAllScreens(ScreenGrabber& grabber) {
    CaptureResult result;
    for (QScreen* screen : distinctScreens(QGuiApplication::screens())) {
        const QRect geometry = screen->geometry();
        const double scale = screen->devicePixelRatio();
        GrabResult grab = grabber.grab(pixelRect(geometry, scale));
        if (!grab.ok()) {
            return {{}, QStringLiteral("%1 (%2): %3").arg(screen->name(), grabber.method(), grab.error)};
        }
        result.shots.push_back(ScreenShot{screen, std::move(grab.image), scale, QSizeF(geometry.size()), geometry});
    }
    return result;
}

}  // namespace Capture
