#pragma once

class QObject;
class QString;

// sway focuses no window that maps on a workspace holding a full-screen one (the overlays), even a
// dialog of the full-screen window itself, and by default only marks a window that asks for the
// keyboard through xdg-activation as urgent; it does focus such a dialog when told to over its IPC
// socket. So the editor's dialogs get the keyboard there.
namespace SwayFocus {

// Asks sway to focus the next window of this process titled `title` that it maps, as soon as it has
// mapped it; call just before showing that window. Stops with `owner`'s end, once done, or after a
// few seconds. Does nothing outside sway (no SWAYSOCK, or Qt not on Wayland).
void focusWhenMapped(QObject* owner, const QString& title);

}  // namespace SwayFocus
