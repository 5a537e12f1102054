#include "encoding/ImageFormat.h"

#include "encoding/PngEncoder.h"

#include <QBuffer>
#include <QImageWriter>

namespace ImageFormat {

namespace {

// Qt's WebP writer writes lossless at quality 100.
constexpr int webpLossless = 100;

QByteArray writerName(Format format) {
    switch (format) {
    case Format::png:
        return QByteArrayLiteral("png");
    case Format::jpeg:
        return QByteArrayLiteral("jpeg");
    case Format::webp:
        return QByteArrayLiteral("webp");
    }
    return {};
}

}  // namespace

bool available(Format format) {
    return format == Format::png || QImageWriter::supportedImageFormats().contains(writerName(format));
}

std::optional<QByteArray> encode(const QImage& image, Format format) {
    if (image.isNull()) return std::nullopt;
    if (format == Format::png) return PngEncoder::encode(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerName(format));
    writer.setQuality(format == Format::jpeg ? jpegQuality : webpLossless);
    // A screen has no alpha worth keeping in a JPEG; WebP keeps what the image has.
    const bool ok = writer.write(
        format == Format::jpeg && image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace ImageFormat
