#include "platform/CaptureSound.h"

#include "platform/CanberraSound.h"
#include "platform/HostBackend.h"

namespace CaptureSound {

void play() {
    // The null backend is silence.
    if (HostBackend::nullServices()) return;
    CanberraSound::playCaptureSound();
}

}  // namespace CaptureSound
