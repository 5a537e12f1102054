#pragma once

#include <QString>

// Which backend each host service uses. Normally each service picks the one the running session
// offers; GLIMMERLY_BACKEND, read here and nowhere else, forces a choice for tests:
//   "null"     every service gets its null backend: no grab, no hot key, no sound, no other agent;
//   any other  the name of one backend ("x11", or a capture backend of a Wayland session) that the
//              services which know it use, the others choosing as usual.
// Unset or empty, nothing is forced.
namespace HostBackend {

QString forced();
bool nullServices();

}  // namespace HostBackend
