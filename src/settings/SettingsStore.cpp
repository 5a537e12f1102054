#include "settings/SettingsStore.h"

#include "platform/XdgPaths.h"

namespace SettingsStore {

// An explicit path rather than QSettings' user scope, whose folder Qt fixes once per process: the
// environment is honoured at every access.
QString filePath() { return XdgPaths::configHome() + QStringLiteral("/Glimmerly/Glimmerly.ini"); }

std::unique_ptr<QSettings> open() { return std::make_unique<QSettings>(filePath(), QSettings::IniFormat); }

}  // namespace SettingsStore
