#include "encoding/ClipboardImage.h"

#include "encoding/PngEncoder.h"
#include "encoding/TiffEncoder.h"

#include <QClipboard>
#include <QGuiApplication>

std::unique_ptr<ClipboardImage> ClipboardImage::of(const QImage& image) {
    if (!TiffEncoder::canEncode(image)) return nullptr;
    std::optional<RowSource> pixels = RowSource::of(image);
    std::optional<QByteArray> png = pixels ? PngEncoder::encode(*pixels) : std::nullopt;
    if (!png) return nullptr;
    return std::make_unique<ClipboardImage>(std::move(*png), std::move(pixels));
}

ClipboardImage::ClipboardImage(QByteArray png, std::optional<RowSource> pixels)
    : png_(std::move(png)), pixels_(std::move(pixels)) {}

const QByteArray& ClipboardImage::tiff() const {
    if (!tiff_) {
        tiff_ = pixels_ ? TiffEncoder::encode(*pixels_).value_or(QByteArray()) : QByteArray();
        // The pixels are only needed for this one encoding.
        pixels_.reset();
    }
    return *tiff_;
}

QStringList ClipboardImage::formats() const { return {pngType, tiffType}; }

bool ClipboardImage::hasFormat(const QString& mimeType) const { return mimeType == pngType || mimeType == tiffType; }

QVariant ClipboardImage::retrieveData(const QString& mimeType, QMetaType type) const {
    Q_UNUSED(type);
    if (mimeType == pngType) return png_;
    if (mimeType == tiffType && !tiff().isEmpty()) return tiff();
    return {};
}

void ClipboardImage::setContent(QByteArray png, RowSource pixels) {
    png_ = std::move(png);
    pixels_ = std::move(pixels);
}

std::optional<ClipboardCopy> copyRowsToClipboard(QSize size, const std::function<std::optional<RowSource>()>& render) {
    if (!PngEncoder::canEncode(size) || !TiffEncoder::canEncode(size)) return std::nullopt;
    auto data = std::make_unique<ClipboardImage>(QByteArray(), std::nullopt);
    // The clipboard owns the content from here on, taken or not, until the next copy replaces it,
    // which cannot happen before this returns.
    ClipboardImage* offered = data.get();
    const bool taken = putOnClipboard(std::move(data));
    std::optional<RowSource> pixels = render();
    std::optional<QByteArray> png = pixels && QSize(pixels->width(), pixels->height()) == size
                                        ? PngEncoder::encode(*pixels)
                                        : std::optional<QByteArray>();
    if (!png) {
        if (taken) QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        return std::nullopt;
    }
    const qsizetype bytes = png->size();
    offered->setContent(std::move(*png), std::move(*pixels));
    return ClipboardCopy{bytes, taken};
}

std::optional<ClipboardCopy> copyToClipboard(QSize size, const std::function<std::optional<QImage>()>& render) {
    return copyRowsToClipboard(size, [&render]() -> std::optional<RowSource> {
        const std::optional<QImage> image = render();
        return image ? RowSource::of(*image) : std::nullopt;
    });
}

std::optional<ClipboardCopy> copyToClipboard(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    return copyToClipboard(image.size(), [&image] { return std::optional<QImage>(image); });
}

bool putOnClipboard(std::unique_ptr<ClipboardImage> data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !data) return false;
    ClipboardImage* offered = data.get();
    // From here on the clipboard deletes the data when it is replaced; it must have no parent.
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    return clipboard->mimeData(QClipboard::Clipboard) == offered;
}
