#include "SmallDisk.h"

namespace SmallDisk {

QStringList prefix(const QString& folder, qint64 bytes, qint64 filled) {
    // Not mounted, the program does not run at all: the shell stops at the first failure. A filler
    // of the disk's whole size fills it to the brim (the disk refuses its last bytes).
    const auto script = QStringLiteral(
        R"(mount -t tmpfs -o "size=$2" tmpfs "$1" && { head -c "$3" /dev/zero >"$1/relleno" 2>/dev/null || [ "$3" -ge "$2" ]; } &&
shift 3 && exec "$@")");
    return {QStringLiteral("unshare"),
            QStringLiteral("--user"),
            QStringLiteral("--map-root-user"),
            QStringLiteral("--mount"),
            QStringLiteral("--"),
            QStringLiteral("sh"),
            QStringLiteral("-c"),
            script,
            QStringLiteral("sh"),
            folder,
            QString::number(bytes),
            QString::number(filled)};
}

QString seenBy(qint64 pid, const QString& path) { return QStringLiteral("/proc/%1/root").arg(pid) + path; }

}  // namespace SmallDisk
