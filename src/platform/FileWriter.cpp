#include "platform/FileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWriter {

namespace {

QString reason(int error) { return qt_error_string(error); }

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Closes the descriptor once, remembering the first error of a write or of the close itself
// (a network file system may report a failed write only then).
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    std::optional<QString> close() {
        const int closing = fd;
        fd = -1;
        if (::close(closing) != 0 && errno != EINTR) return reason(errno);
        return std::nullopt;
    }

private:
    int fd;
};

// The file that a chain of symbolic links ends at, followed one link at a time so that a link to a
// file not yet made names the file to make (as the shell's "> LINK" makes it).
QString followLinks(QString path) {
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(path);
        if (!info.isSymLink()) return path;
        const QString target = info.symLinkTarget();
        if (target.isEmpty()) return path;
        path = target;
    }
    return path;
}

// Writes into a device or a pipe as a shell redirection does. Nothing when the path turned out to
// hold a regular file after all, which the caller then replaces as usual.
std::optional<std::optional<QString>> writeInto(const QString& path, const QByteArray& data) {
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return reason(errno);
    Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return std::nullopt;
    if (std::optional<QString> why = writeAll(fd, data)) return why;
    return file.close();
}

// A name beside the target that no other file has yet, created with the given permissions.
int createTemporary(const QString& target, mode_t mode, QString& name) {
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
               + QString::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::optional<QString> writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return reason(errno);
        if (n == 0) return reason(ENOSPC);
        done += n;
    }
    return std::nullopt;
}

std::optional<QString> replace(const QString& requested, const QByteArray& data, Options options) {
    QString path = requested;
    struct stat st {};
    bool exists = false;
    if (options.target == Target::chosen) {
        // stat() follows every link, /proc's links to open descriptors too (/dev/stdout).
        if (::stat(native(path).constData(), &st) == 0) {
            exists = true;
            if (S_ISDIR(st.st_mode)) return reason(EISDIR);
            if (!S_ISREG(st.st_mode)) {
                if (std::optional<std::optional<QString>> written = writeInto(path, data)) return *written;
            }
        }
        path = followLinks(path);
        if (exists) exists = ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    } else if (::lstat(native(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return reason(EISDIR);
        exists = S_ISREG(st.st_mode);
    }

    QString temporary;
    const int fd = createTemporary(path, options.newMode, temporary);
    if (fd < 0) return reason(errno);
    Descriptor file(fd);
    const auto fail = [&](const QString& why) {
        ::unlink(native(temporary).constData());
        return why;
    };
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) return fail(reason(errno));
    if (std::optional<QString> why = writeAll(fd, data)) return fail(*why);
    if (options.durable && ::fsync(fd) != 0) return fail(reason(errno));
    if (std::optional<QString> why = file.close()) return fail(*why);
    if (::rename(native(temporary).constData(), native(path).constData()) != 0) return fail(reason(errno));
    return std::nullopt;
}

Created create(const QString& path, const QByteArray& data, mode_t newMode) {
    const QByteArray name = native(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, newMode);
    if (fd < 0) {
        if (errno == EEXIST) return {Created::Outcome::taken, reason(EEXIST)};
        return {Created::Outcome::failed, reason(errno)};
    }
    Descriptor file(fd);
    std::optional<QString> why = writeAll(fd, data);
    if (!why) why = file.close();
    if (!why) return {Created::Outcome::written, {}};
    // The file is this writer's own, made above: no one else's bytes are lost with it.
    ::unlink(name.constData());
    return {Created::Outcome::failed, *why};
}

std::optional<QString> append(const QString& path, const QByteArray& data, mode_t newMode) {
    // O_NONBLOCK: a pipe planted at the path would otherwise hold the open until someone reads it.
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, newMode);
    if (fd < 0) return reason(errno);
    Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return reason(errno);
    if (!S_ISREG(st.st_mode)) return reason(EINVAL);
    if (std::optional<QString> why = writeAll(fd, data)) {
        // The part that went in ends the file (O_APPEND): it is cut off again.
        if (const off_t end = ::lseek(fd, 0, SEEK_END); end > st.st_size) {
            [[maybe_unused]] const int cut = ::ftruncate(fd, st.st_size);
        }
        return why;
    }
    return file.close();
}

std::optional<QByteArray> readOwn(const QString& path, qint64 limit, QString* why) {
    const auto refuse = [why](int error) -> std::optional<QByteArray> {
        if (why) *why = reason(error);
        return std::nullopt;
    };
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refuse(errno);
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return refuse(errno);
    if (!S_ISREG(st.st_mode)) return refuse(EINVAL);
    if (st.st_size > limit) return refuse(EFBIG);
    // Read to the end rather than to the size seen: the file may have grown since.
    QByteArray data;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(errno);
        if (n == 0) break;
        data.append(chunk, n);
        if (data.size() > limit) return refuse(EFBIG);
    }
    return data;
}

}  // namespace FileWriter
