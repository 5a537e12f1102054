#pragma once

#include <functional>

class QThread;

// The updater's background tasks: one thread each, with its own event loop for the network. When
// the application quits, every task still running is asked to stop and waited for, so that none
// outlives the objects it uses.
namespace Background {

QThread* start(std::function<void()> work);

// Whether the task running on this thread was asked to stop (cancelled, or the application quits).
bool stopRequested();

// Runs work on the main thread and returns at once.
void onMain(std::function<void()> work);

}  // namespace Background
