// The formats' names and file extensions, apart from their encoders: the command line's and the
// socket request's parsers need these alone.
#include "encoding/ImageFormat.h"

#include <QFileInfo>

namespace ImageFormat {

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

}  // namespace ImageFormat
