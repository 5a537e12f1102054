#pragma once

#include <QString>
#include <optional>

// The desktop's "animations off" setting, read where the desktop offers it: GNOME's
// org.gnome.desktop.interface enable-animations (through the gsettings tool, so that no GLib code is
// linked), and KDE's AnimationDurationFactor in kdeglobals (0 switches animations off). Anywhere
// else, and with the null backend, motion is not reduced.
namespace ReduceMotion {

// Whether the desktop asks for reduced motion, read afresh on each call (the user may switch it at
// any time). It can start a short-lived gsettings process and wait for it: not for a path a person
// is waiting on.
bool enabled();

// The answer of the latest read, without waiting: what refresh() last found, or, before any
// refresh has ended, a read made now. For the editor, which opens on the capture's path.
bool current();

// Reads the setting again in the background (gsettings is started and not waited for; the event
// loop takes its answer); current() returns the new answer from then on. Asked for while a read
// is under way, it reads again once that one has ended.
void refresh();

// The pieces, for tests: KDE's answer from the kdeglobals file under a config folder, and GNOME's
// from the text that gsettings printed. Nothing when the source does not say.
std::optional<bool> fromKdeGlobals(const QString& configHome);
std::optional<bool> fromGsettingsOutput(const QString& output);

}  // namespace ReduceMotion
