#pragma once

#include "settings/Shortcut.h"

// The user's settings: the capture shortcut (QSettings, read on every access) and opening at login
// (an XDG autostart entry whose presence is the status). Nothing here reports an error.
namespace Prefs {

Shortcut shortcut();
void setShortcut(const Shortcut& shortcut);

bool launchAtLogin();
void setLaunchAtLogin(bool on);

}  // namespace Prefs
