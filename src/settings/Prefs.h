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

// Saving. The folder a capture is saved into without the dialog: the stored one (a leading "~" and
// a relative path read from the home folder), else defaultSaveFolder(). It need not exist yet.
QString saveFolder();
[[nodiscard]] std::optional<QString> setSaveFolder(const QString& folder);
// The user's Pictures folder, or the home folder when the Pictures folder does not exist.
QString defaultSaveFolder();

// The pattern of the names of captures saved without the dialog: the stored one, else (absent,
// empty, or one namePatternProblem refuses, as a hand edit may leave it) defaultNamePattern().
QString namePattern();
// An empty pattern removes the stored one, so that the default (in the language of the day) holds.
[[nodiscard]] std::optional<QString> setNamePattern(const QString& pattern);
// The name the save dialog proposes, as a pattern: "Captura %Y-%m-%d %H.%M.%S.png" in Spanish.
QString defaultNamePattern();
// Why a pattern cannot name a file in the folder, in the interface language: a "/" would reach
// into other folders. Nothing for a usable (or an empty) pattern.
std::optional<QString> namePatternProblem(const QString& pattern);

// Whether Ctrl+S and the save button save straight into saveFolder() (false when absent).
bool saveWithoutAsking();
[[nodiscard]] std::optional<QString> setSaveWithoutAsking(bool on);

// The folder a capture was last saved into, by the dialog or without it; empty when none was.
QString lastSaveFolder();
[[nodiscard]] std::optional<QString> setLastSaveFolder(const QString& folder);

// Whether strokes that are not recognised as a shape go to the strokes log (set by hand only;
// false when absent).
bool saveStrokes();

}  // namespace Prefs
