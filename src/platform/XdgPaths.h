#pragma once

#include <QString>

namespace XdgPaths {

// $XDG_CONFIG_HOME, or ~/.config when the variable is unset, empty or relative (the XDG Base
// Directory rules). Read from the environment on every call.
QString configHome();

// $XDG_STATE_HOME, or ~/.local/state under the same rules.
QString stateHome();

}  // namespace XdgPaths
