#include "editor/Saving.h"

#include "editor/ExportFile.h"
#include "encoding/ImageFormat.h"
#include "l10n/L10n.h"
#include "log/Log.h"
#include "platform/FileWriter.h"
#include "settings/Prefs.h"
#include "ui/Notice.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QWidget>

#include <filesystem>
#include <system_error>

namespace Saving {

namespace {

// Beyond this many names taken, the folder is taken to be full of them: the last reason is shown.
constexpr int attemptsAtMost = 10000;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Opens the folder in the desktop's file manager. The folder is an argument of its own, never
// read by a shell, whatever characters its name holds.
void openFolder(const QString& folder) {
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {folder}))
        Log::write(QStringLiteral("abrir carpeta: xdg-open no se pudo iniciar: ") + folder);
}

void tellSaved(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (const std::optional<QString> failure = Prefs::setLastSaveFolder(folder))
        Log::write(QStringLiteral("ultima carpeta: no guardada (") + *failure + u')');
    Notice::show(L10n::t(QStringLiteral("Guardada en %@")).replace(QStringLiteral("%@"), file.fileName()),
                 QDir::toNativeSeparators(folder), L10n::t(QStringLiteral("Abrir carpeta")),
                 [folder] { openFolder(folder); });
}

void fail(QWidget* parent, const QString& path, const QString& reason) {
    Log::write(QStringLiteral("guardado fallido: ") + path + QStringLiteral(": ") + reason);
    ExportFile::showSaveFailure(parent, path, reason);
}

// The dialog's first folder: the one last saved into while it is still there, else the saving
// folder, else the Pictures folder.
QString dialogFolder() {
    for (const QString& folder : {Prefs::lastSaveFolder(), Prefs::saveFolder()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return Prefs::defaultSaveFolder();
}

// The name the dialog proposes: the pattern's first name that no file in the folder has yet.
QString proposedName(const QString& folder) {
    const QString pattern = Prefs::namePattern();
    const QDateTime now = QDateTime::currentDateTime();
    for (int attempt = 1; attempt < attemptsAtMost; ++attempt) {
        QString name = fileName(pattern, now, attempt);
        if (!QFileInfo::exists(QDir(folder).filePath(name))) return name;
    }
    return fileName(pattern, now, 1);
}

}  // namespace

QString fileName(const QString& pattern, const QDateTime& when, int attempt) {
    const QDate day = when.date();
    const QTime time = when.time();
    QString name;
    bool counted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != u'%' || i + 1 == pattern.size()) {
            name += c;
            continue;
        }
        const QChar field = pattern[++i];
        switch (field.unicode()) {
        case u'Y':
            name += QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
            break;
        case u'm':
            name += twoDigits(day.month());
            break;
        case u'd':
            name += twoDigits(day.day());
            break;
        case u'H':
            name += twoDigits(time.hour());
            break;
        case u'M':
            name += twoDigits(time.minute());
            break;
        case u'S':
            name += twoDigits(time.second());
            break;
        case u'n':
            name += QString::number(attempt);
            counted = true;
            break;
        case u'%':
            name += u'%';
            break;
        default:
            name += c;
            name += field;
        }
    }
    if (QFileInfo(name).suffix().isEmpty() || !ImageFormat::fromPath(name)) name += QStringLiteral(".png");
    if (!counted && attempt > 1) name.insert(name.lastIndexOf(u'.'), QStringLiteral(" (%1)").arg(attempt));
    return name;
}

Outcome writeNew(const QImage& image, const QString& folder, const QString& pattern, const QDateTime& when) {
    const QString first = fileName(pattern, when, 1);
    const std::optional<QByteArray> data =
        ImageFormat::encode(image, ImageFormat::fromPath(first).value_or(ImageFormat::Format::png));
    if (!data) return {QDir(folder).filePath(first), L10n::t(QStringLiteral("No se pudo codificar la imagen."))};
    // A folder that is gone (deleted, or never made) is made again: the user chose it to save into.
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error) return {folder, QString::fromLocal8Bit(error.message())};
    QString path;
    FileWriter::Created created;
    for (int attempt = 1; attempt <= attemptsAtMost; ++attempt) {
        path = QDir(folder).filePath(attempt == 1 ? first : fileName(pattern, when, attempt));
        created = FileWriter::create(path, *data);
        if (created.outcome != FileWriter::Created::Outcome::taken) break;
    }
    if (created.outcome == FileWriter::Created::Outcome::written) return {path, {}};
    return {path, created.reason};
}

void save(QWidget* parent, const QImage& image, Ask ask, const std::function<void(const QString&)>& saved) {
    if (ask == Ask::asSet && Prefs::saveWithoutAsking()) {
        const Outcome outcome =
            writeNew(image, Prefs::saveFolder(), Prefs::namePattern(), QDateTime::currentDateTime());
        if (!outcome.failure.isEmpty()) return fail(parent, outcome.path, outcome.failure);
        Log::write(QStringLiteral("guardado sin dialogo: ") + outcome.path);
        tellSaved(outcome.path);
        saved(outcome.path);
        return;
    }
    const QString folder = dialogFolder();
    ExportFile::openSaveDialog(
        parent, folder, proposedName(folder), [parent = QPointer<QWidget>(parent), image, saved](const QString& path) {
            const std::optional<QByteArray> data =
                ImageFormat::encode(image, ImageFormat::fromPath(path).value_or(ImageFormat::Format::png));
            const std::optional<QString> reason =
                data ? ExportFile::writeFile(path, *data)
                     : std::optional(L10n::t(QStringLiteral("No se pudo codificar la imagen.")));
            if (reason) {
                if (parent) fail(parent, path, *reason);
                return;
            }
            // Told first: saved() may end the window that holds this dialog.
            tellSaved(path);
            saved(path);
        });
}

}  // namespace Saving
