#pragma once

#include <QString>

#include <functional>
#include <optional>

// The signals with which the system asks a program to end: SIGTERM (kill, a service manager, the
// desktop session at logout), SIGINT (Ctrl+C in the terminal that started it) and SIGHUP (that
// terminal, or the session, gone). Left alone, each ends the process on the spot, so that nothing
// on screen is closed and nothing of the program's own is written; watched, each becomes a request
// on the main thread.
namespace QuitSignals {

// From now on each of the three calls onQuit on the main thread with its name ("SIGTERM"). The
// next one of the same kind ends the process at once, as if it were not watched, so that a program
// that hangs while it quits can still be stopped. Call once, on the main thread, once the
// application object exists. The reason when the host refused.
std::optional<QString> watch(std::function<void(const QString& name)> onQuit);

}  // namespace QuitSignals
