#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringView>

#include <optional>

// The file formats a picture is written in: PNG through our own encoder, JPEG and WebP through Qt's
// image writers (WebP from Qt's image-format plugins).
namespace ImageFormat {

enum class Format { png, jpeg, webp };

// The format a file name asks for by its extension, in any case: .png or none is PNG, .jpg and
// .jpeg JPEG, .webp WebP; nothing for another extension.
std::optional<Format> fromPath(const QString& path);
// The format of a short name: png, jpg or webp (as --format takes it); nothing for another.
std::optional<Format> fromName(QStringView name);
// The short name fromName reads back.
QString name(Format format);

// Whether this installation can write the format (WebP needs Qt's plugin).
bool available(Format format);

// The quality of a JPEG: high enough that text stays clean.
constexpr int jpegQuality = 92;

// The file's bytes: PNG as PngEncoder writes it, JPEG at jpegQuality, WebP lossless. Nothing for a
// null image or when the writer fails.
std::optional<QByteArray> encode(const QImage& image, Format format);

}  // namespace ImageFormat
