#pragma once

#include <QString>

// A small tmpfs mounted on a folder for the life of the object: a disk to fill. Mounting needs
// root (CI runs as root); error() says what failed. An ordinary user's case begins with
// ranApart(), which runs it again as root of a user namespace of its own.
class MountedDisk {
public:
    // As an ordinary user: runs the current test again in this test program, as root of a new user
    // and mount namespace (`unshare --user --map-root-user --mount`), reports its failures here and
    // returns true, for the case to end. As root: false, for the case to go on.
    static bool ranApart();

    MountedDisk(const QString& folder, int kilobytes);
    ~MountedDisk();
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    // Empty once mounted.
    QString error() const { return failure; }
    QString path() const { return folder; }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // Writes a file of filler until the disk refuses more, then leaves `room` bytes of it free
    // again (rounded by the disk to whole pages). False when the disk could not be filled.
    bool fill(qint64 room = 0) const;

private:
    QString folder;
    QString failure;
    bool mounted = false;
};
