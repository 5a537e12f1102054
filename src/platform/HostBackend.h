#pragma once

#include <QString>

// Which backend each host service uses. Normally each service picks the one the running session
// offers; GLIMMERLY_BACKEND, read here and nowhere else, forces a choice for tests:
//   "null"     every service gets its null backend: no grab, no hot key, no sound, no other agent;
//   any other  the name of one backend ("x11", "kwin", "wlr" or "portal") that the services which know it
//              use, the others choosing as usual.
// Unset or empty, nothing is forced.
namespace HostBackend {

QString forced();
bool nullServices();

// The kind of desktop session the application runs in, found from Qt's platform and the
// environment once the application object exists.
enum class Session {
    x11,       // Qt on xcb, and no Wayland compositor around: a real X server
    wayland,   // Qt on its wayland platform
    xwayland,  // Qt forced onto xcb inside a Wayland session: an X11 grab would see only X windows
    other,     // anything else (offscreen, no application object)
};

Session session();
// "x11", "wayland", "xwayland" or "other", for the diagnostic log.
QString sessionName(Session session);

}  // namespace HostBackend
