#include "editor/Loupe.h"

#include "editor/AnnotationPainter.h"
#include "editor/LoupeImage.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Loupe {

namespace {

constexpr double kSide = kCells * kZoom;  // 132 points across
constexpr double kBadgeGap = 8;

QFont badgeFont() {
    QFont font = uiFont(11, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    font.setFamilies({QStringLiteral("monospace")});
    return font;
}

// Text drawn upright in a painter that flips y: the text's top-left corner at p (view
// coordinates: its bottom-left is p.y and its top p.y + height).
void drawText(QPainter& painter, QPointF bottomLeft, double height, const QString& text, const QFont& font) {
    painter.save();
    painter.translate(bottomLeft.x(), bottomLeft.y() + height);
    painter.scale(1, -1);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 1000, height), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

}  // namespace

QRect pixelRect(QPointF p, int radius, double viewHeight, double scale) {
    const int px = int(std::floor(p.x() * scale));
    const int py = int(std::floor((viewHeight - p.y()) * scale));
    return QRect(px - radius, py - radius, 2 * radius + 1, 2 * radius + 1);
}

std::optional<QColor> pixelColor(const QImage& capture, QPointF p, double viewHeight, double scale) {
    const QPoint pixel = pixelRect(p, 0, viewHeight, scale).topLeft();
    if (!capture.rect().contains(pixel)) return std::nullopt;
    return capture.pixelColor(pixel).toRgb();
}

QRectF dirtyArea(QPointF p) { return QRectF(p.x() - 72, p.y() - 106, 144, 212); }

QRectF badgeRect(QPointF p, QSizeF text) {
    const QRectF loupe(p.x() - kSide / 2, p.y() - kSide / 2, kSide, kSide);
    const double width = text.width() + 30, height = text.height() + 6;
    double y = loupe.y() - text.height() - 14;
    if (y < 2) y = loupe.y() + loupe.height() + kBadgeGap;
    return QRectF(loupe.center().x() - width / 2, y, width, height);
}

void draw(QPainter& painter, LoupeImage& images, const QImage& capture, QPointF p, double viewHeight, double scale) {
    const QRectF loupe(p.x() - kSide / 2, p.y() - kSide / 2, kSide, kSide);
    // The 11 × 11 cells, black where the image ends.
    const QRect source = pixelRect(p, kRadius, viewHeight, scale);
    QImage cells(kCells, kCells, QImage::Format_RGB32);
    cells.fill(Qt::black);
    const QRect shown = source & capture.rect();
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(cells.scanLine(y - source.top()));
        for (int x = shown.left(); x <= shown.right(); ++x) row[x - source.left()] = 0xff000000U | capture.pixel(x, y);
    }
    images.drawCircle(painter, loupe, cells);

    const std::optional<QColor> colour = pixelColor(capture, p, viewHeight, scale);
    if (colour) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QString text = hex(*colour);
        const QFont font = badgeFont();
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        const QRectF badge = badgeRect(p, size);
        images.drawBadge(painter, badge, 5, Theme::badgeBackground());
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(badge.x() + 6, badge.center().y() - 5, 10, 10), 2, 2);
        painter.fillPath(swatch, *colour);
        drawText(painter, QPointF(badge.x() + 22, badge.y() + 3), size.height(), text, font);
        painter.restore();
    }
}

void draw(QPainter& painter, const QImage& capture, QPointF p, double viewHeight, double scale) {
    LoupeImage images;
    draw(painter, images, capture, p, viewHeight, scale);
}

}  // namespace Loupe
