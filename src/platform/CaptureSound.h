#pragma once

// The desktop's "screen-capture" event sound, played after a copy or a save. Where there is no sound
// server, no theme or no such sound, nothing is heard and nothing is reported.
namespace CaptureSound {

void play();

}  // namespace CaptureSound
