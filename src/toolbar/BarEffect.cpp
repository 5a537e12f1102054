#include "toolbar/BarEffect.h"

#include "toolbar/BarLayout.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a running-mean blur along rows (or columns) of an alpha plane.
void boxBlur(std::vector<float>& plane, int width, int height, int radius, bool rows) {
    const int length = rows ? width : height, lines = rows ? height : width;
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return rows ? plane[std::size_t(l) * std::size_t(width) + std::size_t(i)]
                        : plane[std::size_t(i) * std::size_t(width) + std::size_t(l)];
        };
        for (int i = 0; i < length; ++i) line[std::size_t(i)] = at(i);
        double sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += line[std::size_t(std::clamp(i, 0, length - 1))];
        const double span = 2.0 * radius + 1;
        for (int i = 0; i < length; ++i) {
            at(i) = float(sum / span);
            sum += line[std::size_t(std::min(i + radius + 1, length - 1))];
            sum -= line[std::size_t(std::max(i - radius, 0))];
        }
    }
}

}  // namespace

void BarEffect::setOpacity(qreal opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QRectF BarEffect::boundingRectFor(const QRectF& rect) const {
    return rect.adjusted(-kBlur, -kBlur + kDrop, kBlur, kBlur + kDrop);
}

QImage BarEffect::shadowFor(QSizeF size, double cornerRadius, double scale) {
    const int pad = int(std::ceil(kBlur * scale));
    const int width = int(std::ceil(size.width() * scale)) + 2 * pad;
    const int height = int(std::ceil(size.height() * scale)) + 2 * pad;
    QImage shape(width, height, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(pad, pad, size.width() * scale, size.height() * scale), cornerRadius * scale,
                            cornerRadius * scale);
        p.fillPath(path, QColor(0, 0, 0, int(std::lround(kShadowAlpha * 255))));
    }
    // Three box passes approximate a Gaussian whose standard deviation is half the blur radius.
    std::vector<float> plane(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = shape.constScanLine(y);
        for (int x = 0; x < width; ++x) plane[std::size_t(y) * std::size_t(width) + std::size_t(x)] = row[x];
    }
    const double sigma = kBlur * scale / 2;
    const int box = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(plane, width, height, box, true);
        boxBlur(plane, width, height, box, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] =
                qRgba(0, 0, 0, std::clamp(int(plane[std::size_t(y) * std::size_t(width) + std::size_t(x)]), 0, 255));
    }
    shadow.setDevicePixelRatio(scale);
    return shadow;
}

void BarEffect::followLook(QWidget* source, std::function<QByteArray()> look) {
    source_ = source;
    look_ = std::move(look);
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &BarEffect::makePicture, Qt::UniqueConnection);
}

// The picture is made outside any repaint, by rendering the widget on its own; this draw() is then
// called for it and only paints the source.
void BarEffect::makePicture() {
    if (!source_ || !look_ || source_->size().isEmpty()) return;
    QByteArray look = look_();
    QPixmap picture(source_->size() * pictureScale_);
    picture.setDevicePixelRatio(pictureScale_);
    picture.fill(Qt::transparent);
    makingPicture_ = true;
    source_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    makingPicture_ = false;
    picture_ = std::move(picture);
    pictureLook_ = std::move(look);
}

// Fully opaque, the bar is copied over its shadow from a picture of it while its look stays the
// same: every frame of the halo turning beside it repaints the bar, and painting its buttons each
// time (rounded fills, which Qt spreads over its worker threads, symbols and titles) costs far more
// than the copy. Until a picture of its present look is made, it paints itself straight onto the
// window. A bar fading in or out is drawn from a fresh picture, for one opacity over the bar and
// its shadow together.
void BarEffect::draw(QPainter* painter) {
    if (makingPicture_) {
        drawSource(painter);
        return;
    }
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const QSizeF size = bounds.size();
    const double scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    if (shadow_.isNull() || shadowSize_ != size || shadow_.devicePixelRatio() != scale) {
        shadow_ = shadowFor(size, BarLayout::kCornerRadius, scale);
        shadowSize_ = size;
    }
    if (opacity_ >= 1 && painter->opacity() >= 1) {
        painter->drawImage(bounds.topLeft() + QPointF(-kBlur, -kBlur + kDrop), shadow_);
        if (look_ && !picture_.isNull() && picture_.devicePixelRatio() == scale && look_() == pictureLook_) {
            painter->drawPixmap(bounds.topLeft(), picture_);
            return;
        }
        drawSource(painter);
        if (look_ && !settle_.isActive()) {
            pictureScale_ = scale;
            settle_.start();
        }
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawImage(QPointF(offset) + QPointF(-kBlur, -kBlur + kDrop), shadow_);
    painter->drawPixmap(offset, source);
    painter->restore();
}
