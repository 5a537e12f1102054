#include "capture/DesktopPicture.h"

#include "encoding/BandPool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace DesktopPicture {

namespace {

// Where a display's pixels go in a picture of the whole desktop at `scale` pixels per point, before
// the picture's origin is subtracted.
QRect placement(const ScreenShot& shot, Origins origins, double scale) {
    // Positions in device pixels put every display in its own pixels.
    const QSize size = origins == Origins::devicePixels || shot.scale == scale
                           ? shot.image.size()
                           : QSize(int(std::lround(shot.pointSize.width() * scale)),
                                   int(std::lround(shot.pointSize.height() * scale)));
    const QPoint corner = origins == Origins::devicePixels ? shot.geometry.topLeft()
                                                           : QPoint(int(std::lround(shot.geometry.x() * scale)),
                                                                    int(std::lround(shot.geometry.y() * scale)));
    return {corner, size};
}

// The displays drawn at their places into a black picture of the size, a later one over an
// earlier.
QImage painted(QSize size, const std::vector<ScreenShot>& shots, const std::vector<QRect>& places) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        if (places[i].size() == shots[i].image.size())
            painter.drawImage(places[i].topLeft(), shots[i].image);
        else
            painter.drawImage(QRectF(places[i]), shots[i].image);
    }
    return picture;
}

// Rows of an enlarged display per task: a 4K one makes about 70 tasks.
constexpr int enlargeBandRows = 64;

// The image drawn enlarged to the size, as painted does it, in bands of rows on the encoder's
// threads: one thread took about 50 ms to enlarge a 4K display to twice its size. Each band is drawn
// through a picture of its own rows, shifted up by its first row: the enlargement depends only on
// the distance from the corner, so the bands get the pixels of one drawing.
QImage enlarged(const QImage& image, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull()) return picture;
    uchar* bits = picture.bits();  // once: the bands must not detach the picture each
    const qsizetype stride = picture.bytesPerLine();
    const int bands = (size.height() + enlargeBandRows - 1) / enlargeBandRows;
    BandPool::run(bands, [&](int band) {
        const int first = band * enlargeBandRows;
        const int rows = std::min(enlargeBandRows, size.height() - first);
        QImage part(bits + stride * first, size.width(), rows, stride, QImage::Format_RGB32);
        QPainter painter(&part);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, -first, size.width(), size.height()), image);
    });
    return picture;
}

}  // namespace

Layout layout(const std::vector<ScreenShot>& shots, Origins origins) {
    if (shots.empty()) return {};
    double scale = 0;
    for (const ScreenShot& shot : shots) scale = std::max(scale, shot.scale);
    const Origins used = origins;
    QRect bounds;
    for (const ScreenShot& shot : shots) bounds |= placement(shot, used, scale);

    // A single display is its own capture, density included.
    if (shots.size() == 1 && bounds.size() == shots.front().image.size()) {
        QImage image = shots.front().image.convertToFormat(QImage::Format_RGB32);
        const QSize density(image.dotsPerMeterX(), image.dotsPerMeterY());
        return {bounds.size(), density, {{QPoint(), std::move(image)}}};
    }

    std::vector<QRect> places;
    places.reserve(shots.size());
    for (const ScreenShot& shot : shots) places.push_back(placement(shot, used, scale).translated(-bounds.topLeft()));
    // Displays that overlap (a layout some hosts allow) are painted into one piece, the later on top.
    bool overlap = false;
    for (std::size_t i = 0; i < places.size() && !overlap; ++i)
        for (std::size_t j = 0; j < i && !overlap; ++j) overlap = places[i].intersects(places[j]);

    // A new image's density, which a joined picture of several displays has.
    const QImage fresh(1, 1, QImage::Format_RGB32);
    Layout result{bounds.size(), QSize(fresh.dotsPerMeterX(), fresh.dotsPerMeterY()), {}};
    if (overlap) {
        result.pieces.push_back({QPoint(), painted(bounds.size(), shots, places)});
        return result;
    }
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const ScreenShot& shot = shots[i];
        if (places[i].size() == shot.image.size() && shot.image.format() == QImage::Format_RGB32)
            result.pieces.push_back({places[i].topLeft(), shot.image});
        else if (places[i].size() == shot.image.size())
            result.pieces.push_back(
                {places[i].topLeft(), painted(places[i].size(), {shot}, {QRect(QPoint(), places[i].size())})});
        else
            result.pieces.push_back({places[i].topLeft(), enlarged(shot.image, places[i].size())});
    }
    return result;
}

QImage join(const Layout& layout) {
    if (layout.size.isEmpty()) return {};
    if (layout.pieces.size() == 1 && layout.pieces.front().pixels.size() == layout.size)
        return layout.pieces.front().pixels;
    QImage desktop(layout.size, QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const RowSource::Patch& piece : layout.pieces) painter.drawImage(piece.at, piece.pixels);
    return desktop;
}

QImage wholeDesktop(const std::vector<ScreenShot>& shots, Origins origins) { return join(layout(shots, origins)); }

QImage region(const ScreenShot& shot, const QRect& pixels) {
    const QRect inside = pixels & shot.image.rect();
    if (inside.isEmpty()) return {};
    return shot.image.copy(inside).convertToFormat(QImage::Format_RGB32);
}

}  // namespace DesktopPicture
