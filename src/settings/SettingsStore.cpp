#include "settings/SettingsStore.h"

#include "platform/XdgPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace SettingsStore {

namespace {

// QSettings says only that the write failed, not why; and after reading a damaged file it keeps
// saying that, whether the write then failed or not. So the steps of its write are tried again:
// making the folder and opening a file in it, given up at once so that nothing is left behind.
// Nothing when both work.
std::optional<QString> whyUnwritable(const QString& file) {
    std::error_code error;
    std::filesystem::create_directories(QFileInfo(file).absolutePath().toStdString(), error);
    if (error) return QString::fromLocal8Bit(error.message());
    QSaveFile probe(file);
    if (!probe.open(QIODevice::WriteOnly)) return probe.errorString();
    probe.cancelWriting();
    return std::nullopt;
}

// Far beyond any settings the program writes (a few hundred bytes).
constexpr qint64 kLargestFile = 1 << 20;

}  // namespace

// An explicit path rather than QSettings' user scope, whose folder Qt fixes once per process: the
// environment is honoured at every access.
QString filePath() { return XdgPaths::configHome() + QStringLiteral("/Glimmerly/Glimmerly.ini"); }

// QSettings opens its file itself and reads all of it: a pipe at the path would hold the agent in
// that open until some writer came (and every later launch behind it), and a huge file would be
// read whole at every access. Such a file is moved aside, kept for the user, and the defaults hold
// until the next write makes a new one.
std::unique_ptr<QSettings> open() {
    const QString path = filePath();
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || info.size() > kLargestFile))
        QFile::rename(path, path + QStringLiteral(".apartado"));
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

std::optional<QString> save(QSettings& store) {
    store.sync();
    switch (store.status()) {
    case QSettings::NoError:
        return std::nullopt;
    case QSettings::FormatError:
        return whyUnwritable(store.fileName());
    case QSettings::AccessError:
        // When every step works again now, the file's own path is the most that can be said.
        return whyUnwritable(store.fileName()).value_or(store.fileName());
    }
    return store.fileName();
}

std::optional<QString> write(QAnyStringView key, const QVariant& value) {
    const auto store = open();
    store->setValue(key, value);
    return save(*store);
}

}  // namespace SettingsStore
