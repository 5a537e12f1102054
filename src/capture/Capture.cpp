#include "capture/Capture.h"

#include "platform/ScreenGrabber.h"
#include "platform/WaylandOutputs.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace Capture {

QRect pixelRect(const QRect& geometry, double scale) {
    return {geometry.topLeft(),
            QSize(int(std::floor(geometry.width() * scale)), int(std::floor(geometry.height() * scale)))};
}

double pictureScale(const QImage& picture, const QRect& geometry, double scale) {
    if (picture.isNull() || geometry.width() <= 0 || picture.size() == pixelRect(geometry, scale).size()) return scale;
    return double(picture.width()) / geometry.width();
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

Plan planAllScreens() {
    Plan plan;
    plan.screens = distinctScreens(QGuiApplication::screens());
    plan.wanted = WaylandOutputs::screens(plan.screens);
    return plan;
}

std::vector<QRectF> windowsOnScreen(const std::vector<QRect>& frames, const QRect& pixels, double scale,
                                    const QSizeF& pointSize) {
    std::vector<QRectF> windows;
    const QRectF display(QPointF(0, 0), pointSize);
    for (const QRect& frame : frames) {
        const QRect on = frame & pixels;
        if (on.isEmpty()) continue;
        // Pixels from the screen's top-left, y down, then points with y up.
        const QRectF local(QPointF(on.topLeft() - pixels.topLeft()) / scale, QSizeF(on.size()) / scale);
        const QRectF view =
            QRectF(local.x(), pointSize.height() - local.y() - local.height(), local.width(), local.height()) & display;
        if (!view.isEmpty()) windows.push_back(view);
    }
    return windows;
}

CaptureResult collect(const Plan& plan, GrabScreensResult grabbed, const std::vector<QRect>& frames) {
    if (!grabbed.ok()) return {{}, grabbed.error, grabbed.failure};
    CaptureResult result;
    for (qsizetype i = 0; i < plan.screens.size(); ++i) {
        const GrabScreen& s = plan.wanted[size_t(i)];
        const QSizeF points(s.geometry.size());
        const double scale = pictureScale(grabbed.images[size_t(i)], s.geometry, s.scale);
        result.shots.push_back(ScreenShot{plan.screens[i], std::move(grabbed.images[size_t(i)]), scale, points,
                                          s.geometry, windowsOnScreen(frames, s.pixels, s.scale, points)});
    }
    return result;
}

CaptureResult captureAllScreens(ScreenGrabber& grabber) {
    const Plan plan = planAllScreens();
    return collect(plan, grabber.grabScreens(plan.wanted));
}

}  // namespace Capture
