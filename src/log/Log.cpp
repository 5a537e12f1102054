#include "log/Log.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace Log {

QString filePath() { return XdgPaths::stateHome() + QStringLiteral("/Glimmerly/Glimmerly.log"); }

QByteArray formatLine(const QDateTime& when, const QString& message) {
    const QDateTime utc = when.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + " +0000 " + message.toUtf8() + '\n';
}

void write(const QString& message) {
    const QByteArray line = formatLine(QDateTime::currentDateTimeUtc(), message);
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());

    // One write(2) of the whole line on a descriptor opened with O_APPEND: the kernel places each
    // call's bytes at the end as one piece, so lines from several threads or processes never
    // interleave, and creating the file with O_CREAT cannot lose a concurrent caller's line the way
    // a write-then-rename would.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;  // Swallowed: the log must never disturb the program.
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
}

}  // namespace Log
