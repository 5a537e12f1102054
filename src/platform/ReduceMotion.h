#pragma once

// The desktop's "animations off" setting, read where the desktop offers it: GNOME's
// org.gnome.desktop.interface enable-animations (through the gsettings tool, so that no GLib code is
// linked), and KDE's AnimationDurationFactor in kdeglobals (0 switches animations off). Anywhere
// else, and with the null backend, motion is not reduced.
namespace ReduceMotion {

// Whether the desktop asks for reduced motion, read afresh on each call (the user may switch it at
// any time). It can start a short-lived gsettings process: call it once per animation, not per frame.
bool enabled();

}  // namespace ReduceMotion
