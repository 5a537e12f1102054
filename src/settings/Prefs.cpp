#include "settings/Prefs.h"

#include "platform/LoginItem.h"
#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"

namespace Prefs {

// A value stored under another type (a text, a number) or undecodable bytes answer the default and
// stay where they are until the next write replaces them.
Shortcut shortcut() {
    const QVariant stored = SettingsStore::open()->value(DefaultsKeys::shortcut);
    if (stored.typeId() != QMetaType::QByteArray) return Shortcut::defaultShortcut();
    return Shortcut::fromJson(stored.toByteArray()).value_or(Shortcut::defaultShortcut());
}

void setShortcut(const Shortcut& shortcut) {
    SettingsStore::open()->setValue(DefaultsKeys::shortcut, shortcut.toJson());
}

bool launchAtLogin() { return LoginItem::enabled(); }

void setLaunchAtLogin(bool on) { LoginItem::setEnabled(on); }

}  // namespace Prefs
