#include "ForeignUser.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace ForeignUser {

namespace {

// The first subordinate id of this user in /etc/subuid or /etc/subgid (lines "name:first:count",
// the name also given as the uid); -1 when it has none.
qint64 firstSubordinate(const QString& file) {
    QFile table(file);
    if (!table.open(QIODevice::ReadOnly)) return -1;
    const passwd* entry = getpwuid(getuid());
    const QString name = entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLocal8Bit(table.readLine().trimmed()).split(u':');
        if (fields.size() != 3 || (fields[0] != name && fields[0] != QString::number(getuid()))) continue;
        bool first = false, count = false;
        const qint64 start = fields[1].toLongLong(&first);
        if (first && fields[2].toLongLong(&count) > 0 && count) return start;
    }
    return -1;
}

}  // namespace

QStringList prefix(QString* why) {
    if (geteuid() == 0) return {};
    const auto none = [why](const QString& reason) {
        if (why)
            *why = reason
                   + QStringLiteral(": run the test command as root (sudo ./scripts/test.sh), or give this "
                                    "user subordinate ids (sudo usermod --add-subuids 100000-165535 "
                                    "--add-subgids 100000-165535 USER)");
        return QStringList{};
    };
    if (QStandardPaths::findExecutable(QStringLiteral("newuidmap")).isEmpty())
        return none(QStringLiteral("another user is needed, and newuidmap (the uidmap package) is missing"));
    const qint64 uid = firstSubordinate(QStringLiteral("/etc/subuid"));
    const qint64 gid = firstSubordinate(QStringLiteral("/etc/subgid"));
    if (uid < 0 || gid < 0)
        return none(QStringLiteral("another user is needed, and this one has no subordinate ids in /etc/subuid "
                                   "and /etc/subgid"));
    const QString other = QStringLiteral(",%1,1").arg(id);
    return {QStringLiteral("unshare"), QStringLiteral("--map-root-user"),
            QStringLiteral("--map-users=%1").arg(uid) + other, QStringLiteral("--map-groups=%1").arg(gid) + other,
            QStringLiteral("--")};
}

QStringList asThatUser(QString* why) {
    QString reason;
    QStringList command = prefix(&reason);
    if (!reason.isEmpty()) {
        if (why) *why = reason;
        return {};
    }
    return command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(id)
                   << QStringLiteral("--regid=%1").arg(id) << QStringLiteral("--clear-groups") << QStringLiteral("--");
}

namespace {

// chown to `owner` through prefix(), where this user is root.
bool chownThere(const QString& owner, const QStringList& paths, QString* why) {
    QString reason;
    QStringList command = prefix(&reason);
    if (!reason.isEmpty()) {
        if (why) *why = reason;
        return false;
    }
    command << QStringLiteral("chown") << owner << QStringLiteral("--") << paths;
    QProcess chown;
    chown.setProcessChannelMode(QProcess::MergedChannels);
    chown.start(command.takeFirst(), command);
    const bool done =
        chown.waitForFinished(10000) && chown.exitStatus() == QProcess::NormalExit && chown.exitCode() == 0;
    if (!done && why) *why = QStringLiteral("chown: ") + QString::fromLocal8Bit(chown.readAll()) + chown.errorString();
    return done;
}

}  // namespace

bool giveAway(const QStringList& paths, QString* why) {
    return chownThere(QStringLiteral("%1:%1").arg(id), paths, why);
}

// This user is root there, as it is itself when it is root.
bool takeBack(const QStringList& paths, QString* why) { return chownThere(QStringLiteral("0:0"), paths, why); }

}  // namespace ForeignUser
