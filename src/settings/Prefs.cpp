#include "settings/Prefs.h"

#include "platform/LoginItem.h"
#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"

#include "l10n/L10n.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

namespace {

QString storedText(QAnyStringView key) {
    const QVariant stored = SettingsStore::open()->value(key);
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

// A folder as the user wrote it, made absolute: "~" and relative paths from the home folder, not
// from wherever the agent happened to be started.
QString absoluteFolder(const QString& folder) {
    QString path = folder;
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/"))) path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(path));
}

}  // namespace

QString saveFolder() {
    const QString stored = storedText(DefaultsKeys::saveFolder);
    return stored.isEmpty() ? defaultSaveFolder() : absoluteFolder(stored);
}

std::optional<QString> setSaveFolder(const QString& folder) {
    return SettingsStore::write(DefaultsKeys::saveFolder, folder);
}

QString defaultSaveFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString namePattern() {
    const QString stored = storedText(DefaultsKeys::namePattern);
    return stored.isEmpty() || namePatternProblem(stored) ? defaultNamePattern() : stored;
}

std::optional<QString> setNamePattern(const QString& pattern) {
    if (!pattern.isEmpty()) return SettingsStore::write(DefaultsKeys::namePattern, pattern);
    const auto store = SettingsStore::open();
    store->remove(DefaultsKeys::namePattern);
    return SettingsStore::save(*store);
}

QString defaultNamePattern() { return L10n::t(QStringLiteral("Captura")) + QStringLiteral(" %Y-%m-%d %H.%M.%S.png"); }

std::optional<QString> namePatternProblem(const QString& pattern) {
    if (pattern.contains(u'/') || pattern.contains(QChar(0)))
        return L10n::t(QStringLiteral("El nombre no puede llevar «/»: las capturas se guardan en la carpeta elegida."));
    return std::nullopt;
}

bool saveWithoutAsking() { return SettingsStore::open()->value(DefaultsKeys::saveWithoutAsking, false).toBool(); }

std::optional<QString> setSaveWithoutAsking(bool on) {
    return SettingsStore::write(DefaultsKeys::saveWithoutAsking, on);
}

QString lastSaveFolder() {
    const QString stored = storedText(DefaultsKeys::lastSaveFolder);
    return stored.isEmpty() ? QString() : absoluteFolder(stored);
}

std::optional<QString> setLastSaveFolder(const QString& folder) {
    return SettingsStore::write(DefaultsKeys::lastSaveFolder, folder);
}

bool saveStrokes() { return SettingsStore::open()->value(DefaultsKeys::saveStrokes, false).toBool(); }

}  // namespace Prefs
