#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A release for Linux is a plain tar archive (ustar, with GNU long names or pax records) holding the
// new bundle folder. It is unpacked by this reader, which writes nothing outside the folder it is
// given: names are checked before anything is written, no file is written through a symbolic link,
// and every link must point inside the folder.
namespace TarArchive {

struct Member {
    QByteArray name;
    char type = '0';  // the header's type flag, '\0' already read as '0'
    QByteArray link;  // target of a symbolic or hard link
    qint64 size = 0;
    unsigned mode = 0644;
};

// The largest member the reader takes: no member can be larger than the download that brings it.
inline constexpr qint64 maxMemberBytes = qint64(1) << 30;

// Why a member may not be unpacked, or nullopt when it may: absolute names, ".." anywhere, links
// that point out of the folder, device files, fifos and unknown kinds are refused.
std::optional<QString> problem(const Member& member);

// The mode a member is written with: the archive's, with the user's file-creation mask applied, and
// never more than 0755 for folders and executables and 0644 for other files, so that no download
// leaves anything writable by others or set-user.
unsigned installedMode(unsigned archived, bool folder, unsigned umask);

// Unpacks the archive into folder, an existing empty folder. The reason on failure; the folder may
// then hold part of the archive.
std::optional<QString> unpack(const QString& archive, const QString& folder);

}  // namespace TarArchive
