#include "editor/Loupe.h"

#include "editor/AnnotationPainter.h"
#include "editor/DrawingHelpers.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace Loupe {

namespace {

constexpr double kSide = kCells * kZoom;  // 132 points across
constexpr double kRing = 3;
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

void draw(QPainter& painter, const QImage& capture, QPointF p, double viewHeight, double scale) {
    const QRectF loupe(p.x() - kSide / 2, p.y() - kSide / 2, kSide, kSide);
    // The 11 × 11 cells as a tiny image, black where the image ends, laid into the circle as a
    // texture scaled 12 times without smoothing (hard pixel edges): one antialiased fill, cheaper
    // than clipping to the circle. Image rows run downwards, view y upwards.
    const QRect source = pixelRect(p, kRadius, viewHeight, scale);
    QImage cells(kCells, kCells, QImage::Format_RGB32);
    cells.fill(Qt::black);
    const QRect shown = source & capture.rect();
    if (!shown.isEmpty()) {
        QPainter copy(&cells);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(shown.topLeft() - source.topLeft(), capture, shown);
    }
    QBrush texture(cells);
    texture.setTransform(QTransform::fromTranslate(loupe.x(), loupe.y() + loupe.height()).scale(kZoom, -kZoom));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(texture);
    painter.drawEllipse(loupe);
    const QRectF centre(loupe.center().x() - kZoom / 2, loupe.center().y() - kZoom / 2, kZoom, kZoom);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.8f), 1));
    painter.drawRect(DrawingHelpers::grown(centre, 1.5));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(DrawingHelpers::grown(centre, 0.5));
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, kRing));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(loupe);

    const std::optional<QColor> colour = pixelColor(capture, p, viewHeight, scale);
    if (colour) {
        const QString text = hex(*colour);
        const QFont font = badgeFont();
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        const QRectF badge = badgeRect(p, size);
        DrawingHelpers::fillRoundedRect(painter, badge, 5, Theme::badgeBackground());
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(badge.x() + 6, badge.center().y() - 5, 10, 10), 2, 2);
        painter.fillPath(swatch, *colour);
        drawText(painter, QPointF(badge.x() + 22, badge.y() + 3), size.height(), text, font);
    }
    painter.restore();
}

}  // namespace Loupe
