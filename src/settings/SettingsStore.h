#pragma once

#include <QSettings>
#include <memory>

// The user's settings store: $XDG_CONFIG_HOME/Glimmerly/Glimmerly.ini (default ~/.config), keys from
// DefaultsKeys.h. Open it for each access and let it go: a fresh store reads what another process (or
// the user, by hand) wrote since, and writes reach the file when it is destroyed.
namespace SettingsStore {

QString filePath();
std::unique_ptr<QSettings> open();

}  // namespace SettingsStore
