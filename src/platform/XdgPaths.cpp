#include "platform/XdgPaths.h"

#include <QDir>

namespace XdgPaths {

QString configHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace XdgPaths
