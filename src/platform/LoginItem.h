#pragma once

#include <QString>
#include <optional>

// Whether the desktop opens Glimmerly when the user logs in. The status is read from the host every
// time, never remembered.
namespace LoginItem {

bool enabled();
// Returns the system's reason when the change could not be made; nothing when it was.
[[nodiscard]] std::optional<QString> setEnabled(bool on);

}  // namespace LoginItem
