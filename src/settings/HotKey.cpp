#include "settings/HotKey.h"

#include "platform/GlobalHotKey.h"

HotKey::HotKey(std::function<void()> onPress)
    : action(std::move(onPress)), backend(GlobalHotKey::forHost(
                                      [this] {
                                          if (action) action();
                                      },
                                      &chosenBecause)) {}

HotKey::~HotKey() = default;

QString HotKey::method() const { return backend->method(); }

bool HotKey::offered() const { return backend->offered(); }

bool HotKey::registerShortcut(const Shortcut& shortcut) {
    const bool accepted = backend->grab(shortcut.keyCode, shortcut.modifiers);
    current = accepted ? std::optional(shortcut) : std::nullopt;
    return accepted;
}

void HotKey::release() {
    backend->release();
    current.reset();
}
