#include "update/TarArchive.h"

#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace TarArchive {
namespace {

constexpr qint64 kBlock = 512;
// Long names and pax records are read into memory; no honest one comes near this.
constexpr qint64 kMaxMetadata = 1 << 20;

namespace fs = std::filesystem;

QList<QByteArray> pieces(const QByteArray& path) { return path.split('/'); }

// The name's components without empty and "." pieces; nullopt when it is absolute, empty or climbs.
std::optional<QList<QByteArray>> cleanName(const QByteArray& name) {
    if (name.isEmpty() || name.startsWith('/')) return std::nullopt;
    QList<QByteArray> out;
    for (const QByteArray& piece : pieces(name)) {
        if (piece.isEmpty() || piece == ".") continue;
        if (piece == "..") return std::nullopt;
        out.append(piece);
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

// Whether a symbolic link in the folder `at` (components below the top) stays inside when its
// target is read by name alone.
bool linkStaysInside(QList<QByteArray> at, const QByteArray& target) {
    if (target.isEmpty() || target.startsWith('/')) return false;
    for (const QByteArray& piece : pieces(target)) {
        if (piece.isEmpty() || piece == ".") continue;
        if (piece == "..") {
            if (at.isEmpty()) return false;
            at.removeLast();
        } else
            at.append(piece);
    }
    return true;
}

qint64 octal(const char* field, int length) {
    // GNU tar writes sizes too large for octal in base 256, flagged by the top bit.
    if (static_cast<unsigned char>(field[0]) & 0x80) {
        qint64 value = static_cast<unsigned char>(field[0]) & 0x7F;
        for (int i = 1; i < length; ++i) {
            if (value > (std::numeric_limits<qint64>::max() >> 8)) return -1;
            value = (value << 8) | static_cast<unsigned char>(field[i]);
        }
        return value;
    }
    qint64 value = 0;
    int i = 0;
    while (i < length && field[i] == ' ') ++i;
    bool any = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value > (std::numeric_limits<qint64>::max() >> 3)) return -1;
        value = value * 8 + (field[i] - '0');
        any = true;
    }
    for (; i < length; ++i)
        if (field[i] != ' ' && field[i] != '\0') return -1;
    return any ? value : 0;
}

QByteArray text(const char* field, int length) {
    return QByteArray(field, static_cast<qsizetype>(qstrnlen(field, static_cast<uint>(length))));
}

bool checksumMatches(const std::array<char, kBlock>& header) {
    const qint64 stored = octal(header.data() + 148, 8);
    qint64 sum = 0;
    for (qint64 i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[static_cast<std::size_t>(i)]);
    return stored == sum;
}

// The records of a pax extended header: "length key=value\n" each.
bool readPax(const QByteArray& data, QByteArray& path, QByteArray& link, qint64& size) {
    qsizetype at = 0;
    while (at < data.size()) {
        const qsizetype space = data.indexOf(' ', at);
        if (space < 0) return false;
        bool ok = false;
        const qsizetype length = data.mid(at, space - at).toLongLong(&ok);
        if (!ok || length <= space - at + 1 || at + length > data.size() || data[at + length - 1] != '\n') return false;
        const QByteArray record = data.mid(space + 1, length - (space - at) - 2);
        const qsizetype equals = record.indexOf('=');
        if (equals < 0) return false;
        const QByteArray key = record.left(equals);
        const QByteArray value = record.mid(equals + 1);
        if (key == "path")
            path = value;
        else if (key == "linkpath")
            link = value;
        else if (key == "size") {
            size = value.toLongLong(&ok);
            if (!ok || size < 0 || size > maxMemberBytes) return false;
        }
        at += length;
    }
    return true;
}

// The process's file-creation mask, read without changing it (umask() would, for a moment, for
// every thread).
unsigned currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return mask;
            }
    // Without /proc, the strictest usual mask.
    return 077;
}

class Writer {
public:
    explicit Writer(const QString& folder) : root(fs::path(folder.toStdString())), umask(currentUmask()) {}

    // Creates the member's missing parent folders and returns its full path; nullopt when a parent is
    // anything but a real folder (a symbolic link above all).
    std::optional<fs::path> place(const QList<QByteArray>& components) {
        fs::path at = root;
        for (qsizetype i = 0; i + 1 < components.size(); ++i) {
            at /= components[i].toStdString();
            struct stat info {};
            if (::lstat(at.c_str(), &info) == 0) {
                if (!S_ISDIR(info.st_mode)) return std::nullopt;
            } else if (errno != ENOENT || ::mkdir(at.c_str(), 0755) != 0)
                return std::nullopt;
        }
        return at / components.last().toStdString();
    }

    // Clears the way for a member that is not a folder: an earlier file of that name is replaced,
    // a folder is not.
    static bool clear(const fs::path& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
        if (S_ISDIR(info.st_mode)) return false;
        return ::unlink(path.c_str()) == 0;
    }

    fs::path root;
    unsigned umask;
    QList<std::pair<fs::path, unsigned>> folderModes;
    QList<fs::path> links;
};

// Reads exactly size bytes (or fails).
bool readExactly(QFile& file, char* into, qint64 size) {
    while (size > 0) {
        const qint64 got = file.read(into, size);
        if (got <= 0) return false;
        into += got;
        size -= got;
    }
    return true;
}

std::optional<QString> write(QFile& file, Writer& writer, const Member& member, const QList<QByteArray>& name) {
    const std::optional<fs::path> path = writer.place(name);
    if (!path) return QStringLiteral("%1 pasa por algo que no es una carpeta").arg(QString::fromUtf8(member.name));
    const qint64 padded = (member.size + kBlock - 1) / kBlock * kBlock;
    switch (member.type) {
    case '5': {
        struct stat info {};
        if (::lstat(path->c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return QStringLiteral("%1 ya existe").arg(QString::fromUtf8(member.name));
        } else if (::mkdir(path->c_str(), 0755) != 0)
            return QStringLiteral("no se pudo crear %1").arg(QString::fromUtf8(member.name));
        writer.folderModes.append({*path, installedMode(member.mode, true, writer.umask)});
        return file.skip(padded) == padded ? std::nullopt : std::optional(QStringLiteral("archivo cortado"));
    }
    case '2':
        if (!Writer::clear(*path) || ::symlink(member.link.constData(), path->c_str()) != 0)
            return QStringLiteral("no se pudo crear %1").arg(QString::fromUtf8(member.name));
        writer.links.append(*path);
        return std::nullopt;
    case '1': {
        const std::optional<fs::path> target = writer.place(*cleanName(member.link));
        struct stat info {};
        if (!target || ::lstat(target->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return QStringLiteral("%1 enlaza con algo que no es un archivo del paquete")
                .arg(QString::fromUtf8(member.name));
        if (!Writer::clear(*path) || ::link(target->c_str(), path->c_str()) != 0)
            return QStringLiteral("no se pudo crear %1").arg(QString::fromUtf8(member.name));
        return std::nullopt;
    }
    default: {
        if (!Writer::clear(*path))
            return QStringLiteral("%1 ya existe como carpeta").arg(QString::fromUtf8(member.name));
        const unsigned mode = installedMode(member.mode, false, writer.umask);
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) return QStringLiteral("no se pudo crear %1").arg(QString::fromUtf8(member.name));
        std::array<char, 64 * 1024> buffer{};
        qint64 left = member.size;
        bool ok = true;
        while (ok && left > 0) {
            const qint64 chunk = std::min<qint64>(left, static_cast<qint64>(buffer.size()));
            ok = readExactly(file, buffer.data(), chunk);
            for (qint64 done = 0; ok && done < chunk;) {
                const ssize_t wrote = ::write(fd, buffer.data() + done, static_cast<std::size_t>(chunk - done));
                ok = wrote > 0;
                done += ok ? wrote : 0;
            }
            left -= chunk;
        }
        ok = ::fchmod(fd, mode) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) return QStringLiteral("no se pudo escribir %1").arg(QString::fromUtf8(member.name));
        const qint64 rest = padded - member.size;
        return file.skip(rest) == rest ? std::nullopt : std::optional(QStringLiteral("archivo cortado"));
    }
    }
}

// Links may be chained so that their names stay inside while the chain leads out; once everything
// is in place, each one is resolved for real.
std::optional<QString> checkLinks(const Writer& writer) {
    std::error_code error;
    const fs::path top = fs::canonical(writer.root, error);
    if (error) return QStringLiteral("la carpeta desaparecio");
    for (const fs::path& link : writer.links) {
        const fs::path target = fs::weakly_canonical(link.parent_path() / fs::read_symlink(link, error), error);
        if (error) return QStringLiteral("un enlace no se puede resolver");
        const auto [end, at] = std::mismatch(top.begin(), top.end(), target.begin(), target.end());
        if (end != top.end()) return QStringLiteral("un enlace apunta fuera del paquete");
    }
    return std::nullopt;
}

}  // namespace

unsigned installedMode(unsigned archived, bool folder, unsigned umask) {
    const bool executable = folder || (archived & 0111) != 0;
    return archived & ~umask & (executable ? 0755U : 0644U);
}

std::optional<QString> problem(const Member& member) {
    const QString name = QString::fromUtf8(member.name);
    const std::optional<QList<QByteArray>> components = cleanName(member.name);
    if (!components) return QStringLiteral("nombre fuera del paquete: %1").arg(name);
    switch (member.type) {
    case '0':
    case '7':
    case '5':
        return std::nullopt;
    case '2': {
        QList<QByteArray> folder = *components;
        folder.removeLast();
        if (!linkStaysInside(folder, member.link)) return QStringLiteral("enlace fuera del paquete: %1").arg(name);
        return std::nullopt;
    }
    case '1':
        if (!cleanName(member.link)) return QStringLiteral("enlace fuera del paquete: %1").arg(name);
        return std::nullopt;
    case '3':
    case '4':
        return QStringLiteral("archivo de dispositivo: %1").arg(name);
    case '6':
        return QStringLiteral("cola con nombre: %1").arg(name);
    default:
        return QStringLiteral("tipo de miembro desconocido: %1").arg(name);
    }
}

std::optional<QString> unpack(const QString& archive, const QString& folder) {
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("no se pudo abrir el paquete");
    Writer writer(folder);
    QByteArray longName, longLink, paxPath, paxLink;
    qint64 paxSize = -1;
    bool ended = false;
    std::array<char, kBlock> header{};
    while (readExactly(file, header.data(), kBlock)) {
        if (std::all_of(header.begin(), header.end(), [](char c) { return c == 0; })) {
            ended = true;
            break;
        }
        if (!checksumMatches(header)) return QStringLiteral("cabecera danada");
        Member member;
        member.type = header[156] == '\0' ? '0' : header[156];
        member.size = octal(header.data() + 124, 12);
        member.mode = static_cast<unsigned>(octal(header.data() + 100, 8));
        // Refused before any arithmetic on it: rounding a size near the type's limit up to whole
        // blocks would overflow.
        if (member.size < 0 || member.size > maxMemberBytes) return QStringLiteral("cabecera danada");
        member.name = text(header.data(), 100);
        if (std::memcmp(header.data() + 257, "ustar", 5) == 0) {
            const QByteArray prefix = text(header.data() + 345, 155);
            if (!prefix.isEmpty()) member.name = prefix + '/' + member.name;
        }
        member.link = text(header.data() + 157, 100);

        const qint64 padded = (member.size + kBlock - 1) / kBlock * kBlock;
        if (member.type == 'L' || member.type == 'K' || member.type == 'x' || member.type == 'g') {
            if (member.size > kMaxMetadata) return QStringLiteral("cabecera demasiado larga");
            QByteArray data(padded, Qt::Uninitialized);
            if (!readExactly(file, data.data(), padded)) return QStringLiteral("archivo cortado");
            data.truncate(member.size);
            if (member.type == 'L') longName = text(data.constData(), static_cast<int>(data.size()));
            if (member.type == 'K') longLink = text(data.constData(), static_cast<int>(data.size()));
            if (member.type == 'x' && !readPax(data, paxPath, paxLink, paxSize))
                return QStringLiteral("cabecera pax danada");
            continue;  // global pax records carry nothing this reader uses
        }
        if (!longName.isEmpty()) member.name = std::exchange(longName, {});
        if (!longLink.isEmpty()) member.link = std::exchange(longLink, {});
        if (!paxPath.isEmpty()) member.name = std::exchange(paxPath, {});
        if (!paxLink.isEmpty()) member.link = std::exchange(paxLink, {});
        if (paxSize >= 0) member.size = std::exchange(paxSize, -1);
        // Links and folders carry no data, whatever their size field says.
        if (member.type == '1' || member.type == '2') member.size = 0;

        if (std::optional<QString> refused = problem(member)) return refused;
        if (std::optional<QString> failed = write(file, writer, member, *cleanName(member.name))) return failed;
    }
    if (!ended) return QStringLiteral("archivo cortado");
    for (const auto& [path, mode] : writer.folderModes) ::chmod(path.c_str(), mode);
    return checkLinks(writer);
}

}  // namespace TarArchive
