#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Every file the program writes goes through here. Each write is checked down to the system call
// (no buffer whose last flush fails unseen), and a failure comes back as the system's reason.
namespace FileWriter {

// Who chose the path, which decides how a link or a special file at it is taken.
enum class Target {
    // The user named it: it is written as a shell's "> PATH" would write it. Links are followed;
    // a device or a pipe at the path (a character device, a FIFO, /dev/stdout) receives the bytes
    // and stays what it is; a regular file is replaced whole.
    chosen,
    // A file of the program's own in a folder of its own: whatever stands at the path (a link, a
    // pipe) is replaced by a regular file, never followed or written into.
    own,
};

struct Options {
    Target target = Target::chosen;
    // The permissions of a new file, less the umask; a replaced regular file keeps its own.
    mode_t newMode = 0666;
    // Flushed to the disk before it takes the old file's place, for files that must outlive a crash.
    bool durable = false;
};

// Replaces the file at path with data. A regular file is written through a temporary file in the
// same folder that is renamed into place only once every byte is written, so that a failed write
// (a full disk, a quota) leaves the old file as it was and no part of the new one. The reason
// when the file was not written.
std::optional<QString> replace(const QString& path, const QByteArray& data, Options options = {});

// What create() did.
struct Created {
    enum class Outcome { written, taken, failed };
    Outcome outcome = Outcome::failed;
    QString reason;  // the system's, when it failed
};

// Writes data into a new regular file at path, which is created exclusively: when anything stands
// at the path (a file, a link, even a dangling one), nothing is written and the outcome is taken, so
// that two writers racing for one name never share it. A write that fails removes the file again.
Created create(const QString& path, const QByteArray& data, mode_t newMode = 0666);

// Appends data at the end of a regular file of the program's own, creating it when missing. A link
// or a special file at the path is refused. Bytes that the disk took only in part are taken back,
// so that the file holds whole records. The reason when nothing was appended.
std::optional<QString> append(const QString& path, const QByteArray& data, mode_t newMode = 0666);

// Writes every byte to an open descriptor, retrying short writes and interruptions; the reason
// when it could not.
std::optional<QString> writeAll(int fd, const QByteArray& data);

// The whole content of a regular file of the program's own, up to limit bytes. A link, a pipe, a
// device or a larger file gives nothing (with the reason in *why), and opening never waits.
std::optional<QByteArray> readOwn(const QString& path, qint64 limit, QString* why = nullptr);

}  // namespace FileWriter
