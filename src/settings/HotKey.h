#pragma once

#include "settings/Shortcut.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GlobalHotKey;

// The capture shortcut's registration with the system. Creating it prepares the host's hot-key
// service but takes no key; each press runs the action on the main thread, after the event that
// carried it has been handled.
class HotKey {
public:
    explicit HotKey(std::function<void()> action);
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // Releases the previous combination and takes this one. False when the system refuses it
    // (another program holds it); then no combination is held until the next accepted one.
    bool registerShortcut(const Shortcut& shortcut);
    // Lets the combination go, for example while the user records a new one: the system would
    // otherwise deliver the current shortcut to this registration instead of to the recorder.
    void release();
    // The combination held now; nothing after a refusal or a release.
    std::optional<Shortcut> held() const { return current; }

    // The host service that holds the shortcut and why it was chosen, for the diagnostic log.
    QString method() const;
    // False where the desktop offers applications no global shortcuts (see GlobalHotKey::offered).
    bool offered() const;
    QString choice() const { return chosenBecause; }

private:
    std::function<void()> action;
    std::optional<Shortcut> current;
    QString chosenBecause;
    std::unique_ptr<GlobalHotKey> backend;
};
