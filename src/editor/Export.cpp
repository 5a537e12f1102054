#include "editor/Export.h"

#include "editor/AnnotationPainter.h"
#include "encoding/BandPool.h"
#include "encoding/ClipboardImage.h"
#include "platform/MappedImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// A copy of `part` of a 32-bit image made on the band pool. The copy's memory is new, and the
// kernel hands it over page by page on first touch: for a 5K capture that is some 60 MB, which one
// thread takes several times longer to get than to copy; every core faulting in its own rows
// makes it a fraction. Each thread takes rows of 2 MiB or more at a time: the kernel locks a page
// table (2 MiB of memory) while it faults in a page of it, and threads faulting in neighbouring
// rows would wait on each other there. The same pixels, density and text as QImage::copy gives.
QImage copiedPart(const QImage& capture, const QRect& part) {
    QImage out = MappedImage::make(part.size(), capture.format());
    if (out.isNull()) return out;
    constexpr qsizetype pageTableSpan = qsizetype(1) << 21;
    const int rowsPerBand = int(std::max<qsizetype>(32, pageTableSpan / std::max<qsizetype>(1, out.bytesPerLine())));
    out.setDotsPerMeterX(capture.dotsPerMeterX());
    out.setDotsPerMeterY(capture.dotsPerMeterY());
    out.setOffset(capture.offset());
    out.setDevicePixelRatio(capture.devicePixelRatio());
    for (const QString& key : capture.textKeys()) out.setText(key, capture.text(key));
    // Rows are addressed from the first pixel on: scanLine() from several threads would race on the
    // image's bookkeeping.
    uchar* to = out.bits();
    const uchar* from = capture.constBits() + qsizetype(part.y()) * capture.bytesPerLine() + part.x() * 4;
    const qsizetype rowBytes = qsizetype(part.width()) * 4;
    const int bands = (part.height() + rowsPerBand - 1) / rowsPerBand;
    BandPool::run(bands, [&](int band) {
        const int end = std::min(part.height(), (band + 1) * rowsPerBand);
        for (int y = band * rowsPerBand; y < end; ++y)
            std::memcpy(to + qsizetype(y) * out.bytesPerLine(), from + qsizetype(y) * capture.bytesPerLine(),
                        std::size_t(rowBytes));
    });
    return out;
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

namespace {

// Whether the pixels of a selection are most of the capture's.
bool mostOf(const QImage& capture, const QRect& source) {
    return capture.depth() == 32
           && double(source.width()) * source.height() >= shareAbove * capture.width() * capture.height();
}

// Paints the marks on `image`, which holds the pixels of the capture's `part` of the selection
// read from `source`.
void paintMarks(QImage& image, const ScreenShot& shot, const QRect& source, const QPoint& part,
                const std::vector<const Annotation*>& marks) {
    const double viewHeight = shot.pointSize.height();
    QPainter painter(&image);
    painter.setTransform(viewToPixels(source, shot.scale, viewHeight)
                         * QTransform::fromTranslate(-part.x(), -part.y()));
    const PaintContext context{shot.image, shot.scale, viewHeight, {}};
    for (const Annotation* mark : marks) paintAnnotation(painter, *mark, context);
}

// 72 dots per inch a point, and the capture's scale as the device pixel ratio.
void setDensity(QImage& image, double scale) {
    const int dotsPerMeter = int(std::lround(72 * scale / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(scale);
}

}  // namespace

std::optional<QImage> renderSelection(const ScreenShot& shot, const QRectF& selection,
                                      const std::vector<const Annotation*>& marks) {
    if (selection.width() < 1 || selection.height() < 1) return std::nullopt;
    const QRect source = sourcePixels(selection, shot.scale, shot.pointSize.height(), shot.image.size());
    if (source.isEmpty()) return std::nullopt;
    const bool share = marks.empty() && mostOf(shot.image, source);
    QImage image = share                      ? sharedPart(shot.image, source)
                   : shot.image.depth() == 32 ? copiedPart(shot.image, source)
                                              : shot.image.copy(source);
    if (image.isNull()) return std::nullopt;
    if (!marks.empty()) paintMarks(image, shot, source, QPoint(0, 0), marks);
    setDensity(image, shot.scale);
    return image;
}

std::optional<RowSource> renderSelectionRows(const ScreenShot& shot, const QRectF& selection,
                                             const std::vector<const Annotation*>& marks) {
    if (selection.width() < 1 || selection.height() < 1) return std::nullopt;
    const QRect source = sourcePixels(selection, shot.scale, shot.pointSize.height(), shot.image.size());
    if (source.isEmpty()) return std::nullopt;
    if (marks.empty() || !mostOf(shot.image, source)) {
        const std::optional<QImage> image = renderSelection(shot, selection, marks);
        return image ? RowSource::of(*image) : std::nullopt;
    }
    // What each mark can paint, in the selection's pixels, a pixel wider all round for the
    // rounding of its edges. Marks whose areas meet share a patch, the box around them all, so
    // that every mark is painted whole on one patch, as on the whole selection.
    const QTransform toPixels = viewToPixels(source, shot.scale, shot.pointSize.height());
    const QRect inside(QPoint(0, 0), source.size());
    struct Group {
        QRect box;
        std::vector<std::size_t> marks;  // indices into `marks`
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        Group joined{toPixels.mapRect(paintedArea(*marks[i])).toAlignedRect().adjusted(-1, -1, 1, 1) & inside, {i}};
        if (joined.box.isEmpty()) continue;
        for (bool merged = true; merged;) {
            merged = false;
            for (auto g = groups.begin(); g != groups.end(); ++g)
                if (g->box.intersects(joined.box)) {
                    joined.box |= g->box;
                    joined.marks.insert(joined.marks.end(), g->marks.begin(), g->marks.end());
                    groups.erase(g);
                    merged = true;
                    break;
                }
        }
        groups.push_back(std::move(joined));
    }
    std::vector<RowSource::Patch> patches;
    for (Group& group : groups) {
        // In painting order, as they came.
        std::sort(group.marks.begin(), group.marks.end());
        std::vector<const Annotation*> painted;
        for (const std::size_t i : group.marks) painted.push_back(marks[i]);
        QImage pixels = copiedPart(shot.image, group.box.translated(source.topLeft()));
        if (pixels.isNull()) return std::nullopt;
        paintMarks(pixels, shot, source, group.box.topLeft(), painted);
        patches.push_back({group.box.topLeft(), std::move(pixels)});
    }
    QImage image = sharedPart(shot.image, source);
    setDensity(image, shot.scale);
    return RowSource::of(image, std::move(patches));
}

std::optional<CopyOutcome> copyToClipboard(const QImage& image) {
    const std::optional<ClipboardCopy> copied = ::copyToClipboard(image);
    if (!copied) return std::nullopt;
    return CopyOutcome{image.size(), copied->pngBytes, copied->taken};
}

std::optional<CopyOutcome> copySelection(const ScreenShot& shot, const QRectF& selection,
                                         const std::vector<const Annotation*>& marks) {
    if (selection.width() < 1 || selection.height() < 1) return std::nullopt;
    const QSize size = sourcePixels(selection, shot.scale, shot.pointSize.height(), shot.image.size()).size();
    const std::optional<ClipboardCopy> copied =
        copyRowsToClipboard(size, [&] { return renderSelectionRows(shot, selection, marks); });
    if (!copied) return std::nullopt;
    return CopyOutcome{size, copied->pngBytes, copied->taken};
}

std::optional<CopyOutcome> copyEncoded(QByteArray png, RowSource rows) {
    const QSize size(rows.width(), rows.height());
    const qsizetype bytes = png.size();
    const bool taken = putOnClipboard(ClipboardImage::holding(std::move(png), std::move(rows)));
    return CopyOutcome{size, bytes, taken};
}

QString copyLogLine(const CopyOutcome& o) {
    return QStringLiteral("copiado %1x%2 png=%3 -> %4")
        .arg(o.pixels.width())
        .arg(o.pixels.height())
        .arg(o.pngBytes)
        .arg(o.written ? QStringLiteral("OK") : QStringLiteral("FALLO"));
}

}  // namespace Export
