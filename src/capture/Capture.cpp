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
    const QList<QScreen*> screens = distinctScreens(QGuiApplication::screens());
    std::vector<GrabScreen> wanted;
    for (QScreen* screen : screens) {
        const double scale = screen->devicePixelRatio();
        wanted.push_back({screen->name(), screen->geometry(), scale, pixelRect(screen->geometry(), scale)});
    }
    GrabScreensResult grabbed = grabber.grabScreens(wanted);
    if (!grabbed.ok()) return {{}, grabbed.error, grabbed.failure};
    CaptureResult result;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const GrabScreen& s = wanted[size_t(i)];
        result.shots.push_back(ScreenShot{screens[i], std::move(grabbed.images[size_t(i)]), s.scale,
                                          QSizeF(s.geometry.size()), s.geometry});
    }
    return result;
}

}  // namespace Capture
