#pragma once

#include <QSettings>
#include <memory>
#include <optional>

// The user's settings store: $XDG_CONFIG_HOME/Glimmerly/Glimmerly.ini (default ~/.config), keys from
// DefaultsKeys.h. Open it for each access and let it go: a fresh store reads what another process (or
// the user, by hand) wrote since.
namespace SettingsStore {

QString filePath();
// A file at the path that is no regular file (a pipe, a device) or is larger than any settings
// file is moved aside to the same name with ".apartado" first, so that opening never waits.
std::unique_ptr<QSettings> open();

// Writes what was set on an open store to its file. Returns the system's reason when the file was
// not written; nothing when it was.
[[nodiscard]] std::optional<QString> save(QSettings& store);

// Sets one key and saves it at once.
[[nodiscard]] std::optional<QString> write(QAnyStringView key, const QVariant& value);

}  // namespace SettingsStore
