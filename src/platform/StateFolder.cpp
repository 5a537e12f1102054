#include "platform/StateFolder.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace StateFolder {

QString path() { return XdgPaths::stateHome() + QStringLiteral("/Glimmerly"); }

QString file(const QString& name) { return path() + QLatin1Char('/') + name; }

std::optional<QString> check() {
    struct stat st {};
    if (::stat(QFile::encodeName(path()).constData(), &st) != 0) return qt_error_string(errno);
    if (!S_ISDIR(st.st_mode)) return qt_error_string(ENOTDIR);
    if (st.st_uid != ::geteuid()) return QStringLiteral("la carpeta es de otro usuario");
    return std::nullopt;
}

std::optional<QString> prepare() {
    const QString folder = path();
    QDir().mkpath(XdgPaths::stateHome());
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) return qt_error_string(errno);
    return check();
}

}  // namespace StateFolder
