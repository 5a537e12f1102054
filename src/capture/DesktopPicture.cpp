#include "capture/DesktopPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace DesktopPicture {

namespace {

// Where a display's pixels go in a picture of the whole desktop at `scale` pixels per point, before
// the picture's origin is subtracted.
QRect placement(const ScreenShot& shot, Origins origins, double scale) {
    const QSize size = shot.scale == scale ? shot.image.size()
                                           : QSize(int(std::lround(shot.pointSize.width() * scale)),
                                                   int(std::lround(shot.pointSize.height() * scale)));
    const QPoint corner = origins == Origins::devicePixels ? shot.geometry.topLeft()
                                                           : QPoint(int(std::lround(shot.geometry.x() * scale)),
                                                                    int(std::lround(shot.geometry.y() * scale)));
    return {corner, size};
}

}  // namespace

QImage wholeDesktop(const std::vector<ScreenShot>& shots, Origins origins) {
    if (shots.empty()) return {};
    double scale = 0;
    for (const ScreenShot& shot : shots) scale = std::max(scale, shot.scale);
    // Mixed scales only arise where positions are in points (one X screen has one scale).
    const bool mixed = std::any_of(shots.begin(), shots.end(), [&](const ScreenShot& s) { return s.scale != scale; });
    const Origins used = mixed ? Origins::points : origins;
    QRect bounds;
    for (const ScreenShot& shot : shots) bounds |= placement(shot, used, scale);

    // A single display is its own capture, without a copy.
    if (shots.size() == 1 && bounds.size() == shots.front().image.size())
        return shots.front().image.convertToFormat(QImage::Format_RGB32);

    QImage desktop(bounds.size(), QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ScreenShot& shot : shots) {
        const QRect to = placement(shot, used, scale).translated(-bounds.topLeft());
        if (to.size() == shot.image.size())
            painter.drawImage(to.topLeft(), shot.image);
        else
            painter.drawImage(QRectF(to), shot.image);
    }
    return desktop;
}

QImage region(const ScreenShot& shot, const QRect& pixels) {
    const QRect inside = pixels & shot.image.rect();
    if (inside.isEmpty()) return {};
    return shot.image.copy(inside).convertToFormat(QImage::Format_RGB32);
}

}  // namespace DesktopPicture
