#include "encoding/ImageFormat.h"

#include "encoding/PngEncoder.h"

#include <QBuffer>
#include <QFileInfo>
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

std::optional<Format> fromPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("png")) return Format::png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return Format::jpeg;
    if (suffix == QLatin1String("webp")) return Format::webp;
    return std::nullopt;
}

std::optional<Format> fromName(QStringView name) {
    if (name == QLatin1String("png")) return Format::png;
    if (name == QLatin1String("jpg")) return Format::jpeg;
    if (name == QLatin1String("webp")) return Format::webp;
    return std::nullopt;
}

QString name(Format format) {
    switch (format) {
    case Format::png:
        return QStringLiteral("png");
    case Format::jpeg:
        return QStringLiteral("jpg");
    case Format::webp:
        return QStringLiteral("webp");
    }
    return {};
}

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
