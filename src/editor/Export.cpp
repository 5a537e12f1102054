#include "editor/Export.h"

#include "editor/AnnotationPainter.h"
#include "encoding/ClipboardImage.h"

#include <QPainter>

#include <cmath>

namespace {

// A selection this large a part of the capture is exported without copying its pixels when there
// is nothing to paint over them; the image then keeps the capture alive (through the clipboard,
// for as long as it holds the copy), which is only worth it when little of it is unused.
constexpr double shareAbove = 0.5;

// The pixels of `part` of the capture, read-only and without a copy: the new image keeps a
// reference to the capture, and painting on it detaches it into a copy of the part alone.
QImage sharedPart(const QImage& capture, const QRect& part) {
    auto* owner = new QImage(capture);
    const uchar* first = owner->constScanLine(part.y()) + part.x() * (owner->depth() / 8);
    return QImage(
        first, part.width(), part.height(), owner->bytesPerLine(), owner->format(),
        [](void* info) { delete static_cast<QImage*>(info); }, owner);
}

}  // namespace

namespace Export {

QRect sourcePixels(const QRectF& selection, double scale, double viewHeight, const QSize& imageSize) {
    // A pixel edge that arrived as points at a fractional scale comes back a hair off the whole
    // number; it must not grow the image by a pixel.
    const auto onPixels = [scale](double points) {
        const double v = points * scale;
        const double whole = std::round(v);
        return std::abs(v - whole) < 1e-6 ? whole : v;
    };
    const double left = std::floor(onPixels(selection.left()));
    const double top = std::floor(onPixels(viewHeight - selection.top() - selection.height()));
    const double right = std::ceil(onPixels(selection.right()));
    const double bottom = std::ceil(onPixels(viewHeight - selection.top()));
    const QRect pixels(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
    return pixels.intersected(QRect(QPoint(0, 0), imageSize));
}

QTransform viewToPixels(const QRect& source, double scale, double viewHeight) {
    return QTransform(scale, 0, 0, -scale, -source.x(), viewHeight * scale - source.y());
}

std::optional<QImage> renderSelection(const ScreenShot& shot, const QRectF& selection,
                                      const std::vector<const Annotation*>& marks) {
    if (selection.width() < 1 || selection.height() < 1) return std::nullopt;
    const double viewHeight = shot.pointSize.height();
    const QRect source = sourcePixels(selection, shot.scale, viewHeight, shot.image.size());
    if (source.isEmpty()) return std::nullopt;
    const bool share =
        marks.empty() && shot.image.depth() == 32
        && double(source.width()) * source.height() >= shareAbove * shot.image.width() * shot.image.height();
    QImage image = share ? sharedPart(shot.image, source) : shot.image.copy(source);
    if (image.isNull()) return std::nullopt;
    if (!marks.empty()) {
        QPainter painter(&image);
        painter.setTransform(viewToPixels(source, shot.scale, viewHeight));
        const PaintContext context{shot.image, shot.scale, viewHeight, {}};
        for (const Annotation* mark : marks) paintAnnotation(painter, *mark, context);
    }
    const int dotsPerMeter = int(std::lround(72 * shot.scale / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(shot.scale);
    return image;
}

std::optional<CopyOutcome> copyToClipboard(const QImage& image) {
    std::unique_ptr<ClipboardImage> data = ClipboardImage::of(image);
    if (!data) return std::nullopt;
    CopyOutcome outcome{image.size(), data->png().size(), false};
    outcome.written = putOnClipboard(std::move(data));
    return outcome;
}

QString copyLogLine(const CopyOutcome& o) {
    return QStringLiteral("copiado %1x%2 png=%3 -> %4")
        .arg(o.pixels.width())
        .arg(o.pixels.height())
        .arg(o.pngBytes)
        .arg(o.written ? QStringLiteral("OK") : QStringLiteral("FALLO"));
}

}  // namespace Export
