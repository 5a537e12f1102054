#pragma once

// The freedesktop event sounds through libcanberra, so that they follow the user's sound theme and
// event-sound setting.
namespace CanberraSound {

// Plays "screen-capture" off the main thread; silent where there is no sound server, theme or sound.
void playCaptureSound();

}  // namespace CanberraSound
