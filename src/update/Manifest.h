#pragma once

#include "l10n/L10n.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// One download of a release: where it is and the SHA-256 digest it must have.
struct Item {
    QString url;
    QString sha256;  // 64 hexadecimal digits, either case
};

// The update manifest the publisher signs: the newest version, its release notes per interface
// language, and the download for this host.
struct Manifest {
    QString version;
    QHash<QString, QString> novedades;
    Item download;

    // The notes in the language, else the English ones, else none.
    QString notas(Lang lang) const;

    // Decodes the JSON of a manifest whose signature has already been checked. Every key is required
    // with its type; keys this build does not know are ignored.
    static std::optional<Manifest> decode(const QByteArray& json);
};

namespace Updater {

// The manifest's key for this host's download. The macOS build reads "mac"; the Linux build reads
// "linux", which holds the same two members and names a tar archive instead of a disk image.
inline constexpr QLatin1StringView hostItemKey{"linux"};

}  // namespace Updater
