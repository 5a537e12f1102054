#pragma once

#include <functional>

// The system beep with which the editor refuses an action (a click outside the selection while
// annotations exist, for one).
namespace Beep {

void sound();

// Replaces the bell, for tests: the offscreen platform has no bell to hear. An empty function
// gives the system bell back.
void setListener(std::function<void()> listener);

}  // namespace Beep
