#include "editor/LoupeImage.h"

#include "editor/DrawingHelpers.h"
#include "editor/Loupe.h"

#include <QPainter>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// The sub-pixel position a shape is painted at, in steps of 1/65536 pixel: the raster engine's
// coverage follows positions much finer than 1/256 pixel, and at this step a shape painted here
// gets the coverage it gets in place.
constexpr int kPhaseSteps = 65536;

// x × a / 255 for each byte of a premultiplied pixel, rounded as the raster engine rounds.
QRgb byteMul(QRgb x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffU) * a;
    t = ((t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
    std::uint32_t u = ((x >> 8) & 0xff00ffU) * a;
    u = (u + ((u >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
    return u | t;
}

// The index of the tile that holds pixel centre i when tiles of `size` start at `start` and
// repeat every `count` tiles, as a texture brush repeats its image. A centre right on a boundary
// (the square half a pixel off the grid) belongs to the tile before it, as in the raster engine's
// sampling, whose steps along a row are truncated.
int tileOf(int i, double start, double size, int count) {
    const int tile = int(std::ceil((i + 0.5 - start) / size)) - 1;
    return ((tile % count) + count) % count;
}

}  // namespace

LoupeImage::Placement LoupeImage::place(const QTransform& device, const QRectF& area, double reach) {
    Placement at;
    at.resolution = std::sqrt(std::abs(device.determinant()));
    // Antialiasing reaches one pixel beyond the shape.
    const int pad = int(std::ceil(reach * at.resolution)) + 2;
    at.size = QSize(int(std::ceil(area.width() * at.resolution)) + 2 * pad + 1,
                    int(std::ceil(area.height() * at.resolution)) + 2 * pad + 1);
    const QPointF corner = device.map(QPointF(area.left(), area.bottom()));
    // A coordinate as the image's whole pixel and the corner's step within the image.
    const auto split = [&](double v, int& phase) {
        const auto steps = std::llround(v * kPhaseSteps);
        const auto whole = steps >= 0 ? steps / kPhaseSteps : -((-steps + kPhaseSteps - 1) / kPhaseSteps);
        phase = int(steps - whole * kPhaseSteps) + pad * kPhaseSteps;
        return int(whole) - pad;
    };
    int phaseX = 0, phaseY = 0;
    at.origin = QPoint(split(corner.x(), phaseX), split(corner.y(), phaseY));
    at.phase = QPoint(phaseX, phaseY);
    at.corner = corner - QPointF(at.origin);
    return at;
}

QTransform LoupeImage::toImage(const Placement& at, double height) {
    const QPointF corner = QPointF(at.phase) / kPhaseSteps;
    return QTransform(at.resolution, 0, 0, -at.resolution, corner.x(), corner.y() + height * at.resolution);
}

// The image's pixels onto the target's: with the view's transform, a whole-pixel offset, which
// the raster engine lays as a plain blend of rows.
void LoupeImage::lay(QPainter& painter, const Placement& at, const QRectF& area, const QImage& image) {
    const double r = at.resolution;
    const QTransform toView(1 / r, 0, 0, -1 / r, area.left() - at.corner.x() / r, area.bottom() + at.corner.y() / r);
    painter.save();
    painter.setWorldTransform(toView, true);
    painter.drawImage(QPointF(0, 0), image);
    painter.restore();
}

// The coverage, frame and ring are those the painter would give the circle at this sub-pixel
// position: painted here the same way, with the target's scale, once.
void LoupeImage::prepareCircle(const Placement& at, double side) {
    circleAt = at;
    const QRectF square(0, 0, side, side);
    const QTransform transform = toImage(at, side);
    coverage = QImage(at.size, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setTransform(transform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(square);
    }
    // The frame's outer, dark line and then its inner, white one with the ring, each on an image
    // of its own: where their corners overlap, each is laid over what lies under it, in turn.
    const QRectF centre(square.center().x() - Loupe::kZoom / 2, square.center().y() - Loupe::kZoom / 2, Loupe::kZoom,
                        Loupe::kZoom);
    const auto stroke = [&](QImage& image, const std::function<void(QPainter&)>& paint) {
        image = QImage(at.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setTransform(transform);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        paint(p);
    };
    stroke(frame, [&](QPainter& p) {
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.8f), 1));
        p.drawRect(DrawingHelpers::grown(centre, 1.5));
    });
    stroke(overlay, [&](QPainter& p) {
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(DrawingHelpers::grown(centre, 0.5));
        p.setPen(QPen(Qt::white, Loupe::kRing));
        p.drawEllipse(square);
    });
    const QPointF corner = QPointF(at.phase) / kPhaseSteps;
    const double cell = Loupe::kZoom * at.resolution;
    const int width = at.size.width(), height = at.size.height();
    cellOf.resize(std::size_t(width) + std::size_t(height));
    for (int i = 0; i < width; ++i) cellOf[std::size_t(i)] = tileOf(i, corner.x(), cell, Loupe::kCells);
    for (int i = 0; i < height; ++i)
        cellOf[std::size_t(width) + std::size_t(i)] = tileOf(i, corner.y(), cell, Loupe::kCells);
    circle = QImage(at.size, QImage::Format_ARGB32_Premultiplied);
    circleCells = QImage();
}

// Each pixel is the cell under it faded by the circle's coverage, under the frame and the ring:
// what the fill of the circle with the cells as its texture and the strokes over it leave on an
// empty target.
void LoupeImage::writeCells(const QImage& cells) {
    const int width = circle.width(), height = circle.height();
    const int* columns = cellOf.data();
    const int* rows = cellOf.data() + width;
    for (int y = 0; y < height; ++y) {
        const auto* cellRow = reinterpret_cast<const QRgb*>(cells.constScanLine(rows[y]));
        const std::uint8_t* fill = coverage.constScanLine(y);
        const auto* under = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* over = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(circle.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t m = fill[x];
            const QRgb o = over[x];
            if (qAlpha(o) == 255) {
                out[x] = o;
                continue;
            }
            QRgb v = m == 255 ? cellRow[columns[x]] : m == 0 ? 0 : byteMul(cellRow[columns[x]], m);
            if (under[x] != 0) v = under[x] + byteMul(v, 255U - qAlpha(under[x]));
            out[x] = o == 0 ? v : o + byteMul(v, 255U - qAlpha(o));
        }
    }
    circleCells = cells;
}

void LoupeImage::drawCircle(QPainter& painter, const QRectF& loupe, const QImage& cells) {
    const Placement at = place(painter.deviceTransform(), loupe, Loupe::kRing / 2);
    if (coverage.isNull() || !(at == circleAt)) prepareCircle(at, loupe.width());
    if (circleCells.isNull() || cells != circleCells) writeCells(cells);
    lay(painter, at, loupe, circle);
}

void LoupeImage::drawBadge(QPainter& painter, const QRectF& area, double radius, const QColor& colour) {
    const Placement at = place(painter.deviceTransform(), area, 0);
    if (badge.isNull() || !(at == badgeAt) || radius != badgeRadius || colour != badgeColour) {
        badgeAt = at;
        badgeRadius = radius;
        badgeColour = colour;
        badge = QImage(at.size, QImage::Format_ARGB32_Premultiplied);
        badge.fill(Qt::transparent);
        QPainter p(&badge);
        p.setTransform(toImage(at, area.height()));
        p.setRenderHint(QPainter::Antialiasing);
        DrawingHelpers::fillRoundedRect(p, QRectF(QPointF(0, 0), area.size()), radius, colour);
    }
    lay(painter, at, area, badge);
}
