#include "platform/XdgPaths.h"

#include <QDir>

namespace XdgPaths {

namespace {

QString fromEnvironment(const char* variable, const QString& underHome) {
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) return QDir::cleanPath(configured);
    return QDir::homePath() + underHome;
}

}  // namespace

QString configHome() { return fromEnvironment("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString stateHome() { return fromEnvironment("XDG_STATE_HOME", QStringLiteral("/.local/state")); }

}  // namespace XdgPaths
