#pragma once

#include "settings/Shortcut.h"

#include <QString>
#include <optional>

// The user's settings: the capture shortcut and the editor's counters and switches (QSettings, read on
// every access) and opening at login (an XDG autostart entry whose presence is the status). Every
// write returns the system's reason when it did not reach the store, and nothing when it did.
namespace Prefs {

Shortcut shortcut();
[[nodiscard]] std::optional<QString> setShortcut(const Shortcut& shortcut);

bool launchAtLogin();
[[nodiscard]] std::optional<QString> setLaunchAtLogin(bool on);

// How often the shape-snapping tip has been shown; 99 once the user has snapped a shape. 0 when
// absent or not a number.
int shapeTipCount();
[[nodiscard]] std::optional<QString> setShapeTipCount(int count);

// Whether the first start's word of where Glimmerly went (the tray icon's notification) has been
// shown; false when absent.
bool welcomeShown();
void setWelcomeShown();

// Whether strokes that are not recognised as a shape go to the strokes log (set by hand only;
// false when absent).
bool saveStrokes();

}  // namespace Prefs
