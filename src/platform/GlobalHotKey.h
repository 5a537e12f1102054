#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// One system-wide key combination. Presses run onPress on the main thread, queued after the event
// that carried them; a press that arrives after the object is gone runs nothing.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;

    // Replaces the current combination (macOS key code and modifier flags, as a Shortcut stores
    // them). False when the host refuses it, typically because another program holds it; then no
    // combination is held until the next successful grab.
    virtual bool grab(uint32_t macKeyCode, uint64_t macModifiers) = 0;
    // Lets the current combination go, so that its presses reach the focused window again.
    virtual void release() = 0;
    // The host's name for the service ("x11", "portal", "none"), for the diagnostic log.
    virtual QString method() const = 0;
    // False where the desktop offers applications no global shortcuts at all, so that every
    // combination is refused whoever holds it: asking again cannot help there.
    virtual bool offered() const { return true; }

    // The backend of the running session; one that refuses every combination where the host has
    // no global shortcuts we can take. `why`, when given, receives the reason for the choice.
    static std::unique_ptr<GlobalHotKey> forHost(std::function<void()> onPress, QString* why = nullptr);
};
