#include "settings/Prefs.h"

#include "platform/LoginItem.h"
#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"

namespace Prefs {

// A value stored under another type (a text, a number) or undecodable bytes answer the default and
// stay where they are until the next write replaces them. So does a decodable combination that the
// recorder would refuse: a hand-edited {"keyCode":0,"modifiers":0} would otherwise take the plain A
// key from every application on the desktop.
Shortcut shortcut() {
    const QVariant stored = SettingsStore::open()->value(DefaultsKeys::shortcut);
    if (stored.typeId() != QMetaType::QByteArray) return Shortcut::defaultShortcut();
    const std::optional<Shortcut> decoded = Shortcut::fromJson(stored.toByteArray());
    if (!decoded || !decoded->usable()) return Shortcut::defaultShortcut();
    return *decoded;
}

std::optional<QString> setShortcut(const Shortcut& shortcut) {
    return SettingsStore::write(DefaultsKeys::shortcut, shortcut.toJson());
}

bool launchAtLogin() { return LoginItem::enabled(); }

std::optional<QString> setLaunchAtLogin(bool on) { return LoginItem::setEnabled(on); }

int shapeTipCount() {
    bool ok = false;
    const int count = SettingsStore::open()->value(DefaultsKeys::shapeTipCount).toInt(&ok);
    return ok ? count : 0;
}

std::optional<QString> setShapeTipCount(int count) { return SettingsStore::write(DefaultsKeys::shapeTipCount, count); }

bool welcomeShown() { return SettingsStore::open()->value(DefaultsKeys::welcomeShown, false).toBool(); }

void setWelcomeShown() { SettingsStore::open()->setValue(DefaultsKeys::welcomeShown, true); }

bool saveStrokes() { return SettingsStore::open()->value(DefaultsKeys::saveStrokes, false).toBool(); }

}  // namespace Prefs
