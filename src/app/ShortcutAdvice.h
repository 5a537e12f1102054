#pragma once

#include <QString>

// What to tell the user where the desktop offers applications no global shortcuts at all (no
// GlobalShortcuts portal: sway, GNOME before 48, and others): asking again cannot help, but the
// desktop's own shortcut settings can start "glimmerly --capture". The advice names the desktop's
// way and the exact command; it is shown once per installation, and afterwards only logged and
// reachable from the tray menu.
namespace ShortcutAdvice {

enum class Desktop { gnome, kde, sway, other };

// The desktop named by $XDG_CURRENT_DESKTOP (a colon-separated list, the most specific first).
Desktop desktopOf(const QString& currentDesktop);

// The command that starts a capture with the copy of glimmerly at `program`, as a shell reads it:
// "glimmerly --capture" for the system's install on PATH, the full path of any other copy (quoted
// for the shell where it needs it).
QString captureCommand(const QString& program);

// The translated explanation of how to bind `command` on `desktop`; the command itself is shown
// beside it.
QString howTo(Desktop desktop, const QString& command);

// Puts `command` on the clipboard as text.
void offerCommand(const QString& command);

// The advice's log line (not translated, like every log line).
QString logLine(const QString& command);

// Whether the advice has been shown on this installation (a file in the state folder), and
// marking it shown. Where the state folder cannot be used nothing is remembered.
bool shownBefore();
void markShown();

}  // namespace ShortcutAdvice
