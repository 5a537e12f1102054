#pragma once

#include <QString>
#include <optional>

// The desktop's "animations off" setting, read where the desktop offers it: GNOME's
// org.gnome.desktop.interface enable-animations (through the gsettings tool, so that no GLib code is
// linked), and KDE's AnimationDurationFactor in kdeglobals (0 switches animations off). Anywhere
// else, and with the null backend, motion is not reduced.
namespace ReduceMotion {

// Whether the desktop asks for reduced motion, read afresh on each call (the user may switch it at
// any time). It can start a short-lived gsettings process: call it once per animation or per
// editor view, not per frame.
bool enabled();

// The pieces, for tests: KDE's answer from the kdeglobals file under a config folder, and GNOME's
// from the text that gsettings printed. Nothing when the source does not say.
std::optional<bool> fromKdeGlobals(const QString& configHome);
std::optional<bool> fromGsettingsOutput(const QString& output);

}  // namespace ReduceMotion
