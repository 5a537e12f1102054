#include "log/Log.h"

#include "platform/FileWriter.h"
#include "platform/StateFolder.h"

namespace Log {

QString filePath() { return StateFolder::file(QStringLiteral("Glimmerly.log")); }

QByteArray formatLine(const QDateTime& when, const QString& message) {
    const QDateTime utc = when.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + " +0000 " + message.toUtf8() + '\n';
}

void write(const QString& message) {
    const QByteArray line = formatLine(QDateTime::currentDateTimeUtc(), message);
    // One write(2) of the whole line on a descriptor opened with O_APPEND: the kernel places each
    // call's bytes at the end as one piece, so lines from several threads or processes never
    // interleave, and creating the file with O_CREAT cannot lose a concurrent caller's line the way
    // a write-then-rename would. A link or a pipe planted in the folder is refused, not followed.
    // Failures are swallowed: the log must never disturb the program.
    if (StateFolder::prepare()) return;
    [[maybe_unused]] const std::optional<QString> failed = FileWriter::append(filePath(), line, 0644);
}

}  // namespace Log
