#include "settings/SettingsStore.h"

#include "platform/XdgPaths.h"

#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace SettingsStore {

namespace {

// QSettings says only that the write failed, not why: the reason is found by trying its steps again,
// making the folder and opening a file in it (given up at once, so nothing is left behind). When
// both work now, the file's own path is the most that can be said.
QString whyNotWritten(const QString& file) {
    std::error_code error;
    std::filesystem::create_directories(QFileInfo(file).absolutePath().toStdString(), error);
    if (error) return QString::fromLocal8Bit(error.message());
    QSaveFile probe(file);
    if (!probe.open(QIODevice::WriteOnly)) return probe.errorString();
    probe.cancelWriting();
    return file;
}

}  // namespace

// An explicit path rather than QSettings' user scope, whose folder Qt fixes once per process: the
// environment is honoured at every access.
QString filePath() { return XdgPaths::configHome() + QStringLiteral("/Glimmerly/Glimmerly.ini"); }

std::unique_ptr<QSettings> open() { return std::make_unique<QSettings>(filePath(), QSettings::IniFormat); }

std::optional<QString> save(QSettings& store) {
    store.sync();
    if (store.status() != QSettings::AccessError) return std::nullopt;
    return whyNotWritten(store.fileName());
}

std::optional<QString> write(QAnyStringView key, const QVariant& value) {
    const auto store = open();
    store->setValue(key, value);
    return save(*store);
}

}  // namespace SettingsStore
