#include "update/Addresses.h"
#include "update/Background.h"
#include "update/Digest.h"
#include "update/Fetch.h"
#include "update/ProgressPanel.h"
#include "update/SwapScript.h"
#include "update/TarArchive.h"
#include "update/Updater.h"
#include "update/UpdaterBuild.h"

#include "l10n/L10n.h"
#include "log/Log.h"
#include "ui/AlertWidth.h"
#include "ui/OpenAddress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace Updater {
namespace {

// The panel on screen, if any; only the main thread touches it.
QPointer<ProgressPanel> progress;
// The running installation task, if any; a second one never starts beside it.
QPointer<QThread> installation;

// The bundle folder's name in the release archive.
const QString bundleName = QStringLiteral("Glimmerly");
// What makes a folder an installed copy of Glimmerly, beside its bin/glimmerly.
const QString desktopEntry = QStringLiteral("share/applications/app.glimmerly.Glimmerly.desktop");

// How often run() looks whether its task was asked to stop.
constexpr int runPollMs = 100;
// How often the panel learns how much has arrived.
constexpr qint64 progressEveryMs = 100;

void failOnMain(const QString& message) {
    Background::onMain([message] { fail(message); });
}

QString installFailure(const QString& description) {
    return L10n::t(QStringLiteral("No se pudo descargar o instalar (%@).")).replace(QStringLiteral("%@"), description);
}

// Gives the owner every right on the folders below folder, which the archive may have made
// read-only: their entries could not be removed otherwise.
void openUp(const QString& folder) {
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    const QFileInfoList folders =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : folders) openUp(entry.filePath());
}

void removeWork(const QString& work) {
    if (work.isEmpty() || !QFileInfo::exists(work)) return;
    openUp(work);
    if (!QDir(work).removeRecursively()) Log::write(QStringLiteral("actualizacion: no se pudo borrar ") + work);
}

void cancelled(const QString& work) {
    removeWork(work);
    Log::write(QStringLiteral("actualizacion: cancelada"));
}

// The installation, on its background thread. Everything it writes is in the temporary folder until
// the swap script runs; a failure or a cancel removes it again.
void installTask(const Manifest& manifest, const QString& bundle) {
    QTemporaryFile download(QDir::temp().filePath(QStringLiteral("glimmerly-descarga-XXXXXX")));
    if (!download.open()) {
        failOnMain(installFailure(download.errorString()));
        return;
    }
    Digest digest;
    QString notWritten;
    QElapsedTimer sinceShown;
    sinceShown.start();
    // A download may take long, so only silence ends it; the user can cancel it on the panel.
    const Fetch::Answer answer = Fetch::get(
        QUrl(manifest.download.url), {build().timeoutMs, build().maxDownloadBytes},
        [&](const QByteArray& piece) {
            digest.add(piece);
            if (download.write(piece) == piece.size()) return true;
            notWritten = download.errorString();
            return false;
        },
        [&](qint64 received, qint64 total) {
            // The panel is told a few times a second, not for every piece.
            if (sinceShown.elapsed() < progressEveryMs && received != total) return;
            sinceShown.restart();
            Background::onMain([received, total] {
                if (progress) progress->setProgress(received, total);
            });
        });
    if (answer.stopped) return cancelled({});
    if (!notWritten.isEmpty())
        return failOnMain(installFailure(QStringLiteral("no se pudo guardar la descarga: ") + notWritten));
    if (!answer.error.isEmpty()) return failOnMain(installFailure(answer.error));
    if (!download.flush())
        return failOnMain(installFailure(QStringLiteral("no se pudo guardar la descarga: ") + download.errorString()));
    // The status is not examined: a wrong body fails the digest.
    if (digest.hex() != manifest.download.sha256.toLower())
        return failOnMain(L10n::t(QStringLiteral("La descarga no coincide con la versión firmada.")));

    const QString work =
        QDir::temp().filePath(QStringLiteral("glimmerly-act-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto failedWith = [&](const QString& message) {
        removeWork(work);
        failOnMain(message);
    };
    const auto failed = [&](const QString& description) { failedWith(installFailure(description)); };
    const QString noBundle = L10n::t(QStringLiteral("El paquete descargado no trae Glimmerly."));
    const QString archive = work + QStringLiteral("/c.tar");
    const QString unpacked = work + QStringLiteral("/mnt");
    const QString staged = work + u'/' + bundleName;
    if (!QDir().mkpath(unpacked)) return failed(QStringLiteral("no se pudo crear ") + work);
    download.setAutoRemove(false);
    if (!download.rename(archive)) {
        download.setAutoRemove(true);
        return failed(QStringLiteral("no se pudo escribir %1: %2").arg(archive, download.errorString()));
    }
    if (const std::optional<QString> problem = TarArchive::unpack(archive, unpacked)) return failed(*problem);
    if (Background::stopRequested()) return cancelled(work);
    if (!QFileInfo(unpacked + u'/' + bundleName).isDir()) return failedWith(noBundle);
    if (const std::optional<QString> problem =
            run(build().copyTool, {QStringLiteral("-a"), QStringLiteral("--"), unpacked + u'/' + bundleName, staged}))
        return failedWith(L10n::t(QStringLiteral("No se pudo copiar la versión nueva (%@)."))
                              .replace(QStringLiteral("%@"), *problem));
    if (Background::stopRequested()) return cancelled(work);
    // A bundle without its program would leave nothing to reopen after the swap.
    if (!QFileInfo(staged + QStringLiteral("/bin/glimmerly")).isExecutable()
        || !QFileInfo(staged + u'/' + desktopEntry).isFile())
        return failedWith(noBundle);

    if (!QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            SwapScript::arguments(QCoreApplication::applicationPid(), bundle, staged, work, build().copyTool)))
        return failed(QStringLiteral("/bin/sh no se pudo iniciar"));
    Log::write(QStringLiteral("actualizacion: instalando ") + manifest.version);
    Background::onMain([] { QCoreApplication::quit(); });
}

}  // namespace

std::optional<QString> installedBundle() {
    const QDir bin = QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir();
    if (bin.dirName() != u"bin") return std::nullopt;
    QDir bundle = bin;
    if (!bundle.cdUp() || bundle.isRoot()) return std::nullopt;
    if (!QFileInfo(bundle.filePath(desktopEntry)).isFile()) return std::nullopt;
    // The folder holds nothing but bin/, lib/ (the text recogniser) and share/, like the bundle a
    // release archive brings; a system prefix such as /usr holds much more and is never replaced.
    const QStringList top = bundle.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : top)
        if (name != u"bin" && name != u"lib" && name != u"share") return std::nullopt;
    return bundle.absolutePath();
}

void install(const Manifest& manifest) {
    // Its own panel is on screen or it is winding down after a cancel; either way it stays alone.
    if (installation && installation->isRunning()) return;
    const std::optional<QString> bundle = installedBundle();
    const QString parent = bundle ? QFileInfo(*bundle).absolutePath() : QString();
    if (!bundle || ::access(QFile::encodeName(parent).constData(), W_OK) != 0) {
        fail(L10n::t(QStringLiteral("Glimmerly no está en una carpeta donde se pueda escribir.")));
        return;
    }
    if (!reachable(QUrl(manifest.download.url, QUrl::StrictMode))) {
        fail(L10n::t(QStringLiteral("La dirección de la descarga no es una dirección https segura.")));
        return;
    }
    if (progress) progress->dismiss();
    // The panel's cancel reaches the task through its thread, which the task polls.
    progress = new ProgressPanel(manifest.version, [] {
        if (installation) installation->requestInterruption();
    });
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    progress->raise();
    installation = Background::start([manifest, path = *bundle] { installTask(manifest, path); });
}

void fail(const QString& message) {
    if (progress) progress->dismiss();
    progress = nullptr;
    Log::write(QStringLiteral("actualizacion: fallo (") + message + u')');
    const QString title = L10n::t(QStringLiteral("No se pudo actualizar"));
    QMessageBox box(QMessageBox::Warning, title, title);
    box.setInformativeText(L10n::t(QStringLiteral("%@\n\nPuedes descargarla a mano desde la web."))
                               .replace(QStringLiteral("%@"), message));
    QPushButton* web = box.addButton(L10n::t(QStringLiteral("Abrir la web")), QMessageBox::AcceptRole);
    box.addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::RejectRole);
    AlertWidth::fit(box);
    box.setDefaultButton(web);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
    if (box.clickedButton() == web) OpenAddress::open(L10n::web());
}

std::optional<QString> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted()) return program + QStringLiteral(" no se pudo iniciar");
    while (!process.waitForFinished(runPollMs)) {
        if (process.state() == QProcess::NotRunning) break;
        if (Background::stopRequested()) {
            process.kill();
            process.waitForFinished();
            return program + QStringLiteral(" detenido");
        }
    }
    if (process.exitStatus() != QProcess::NormalExit) return program + QStringLiteral(" se detuvo");
    if (process.exitCode() != 0) {
        // The program's own last line says why, in the system's words; a silent one gets its status.
        const QList<QByteArray> said = process.readAllStandardError().trimmed().split('\n');
        if (!said.last().trimmed().isEmpty()) return QString::fromLocal8Bit(said.last().trimmed().left(500));
        return QStringLiteral("%1: %2").arg(QFileInfo(program).fileName()).arg(process.exitCode());
    }
    return std::nullopt;
}

}  // namespace Updater
