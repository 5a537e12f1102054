#pragma once

// The desktop's "screen-capture" event sound (freedesktop sound naming), played through libcanberra
// so that it follows the user's sound theme and event-sound setting. Where there is no sound
// server, no theme or no such sound, nothing is heard and nothing is reported.
namespace CaptureSound {

void play();

}  // namespace CaptureSound
