#include "update/Addresses.h"
#include "update/Background.h"
#include "update/Fetch.h"
#include "update/Signature.h"
#include "update/Updater.h"
#include "update/UpdaterBuild.h"
#include "update/Version.h"

#include "l10n/L10n.h"
#include "log/Log.h"
#include "ui/AlertWidth.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace Updater {
namespace {

// Only the main thread reads and writes it.
bool busy = false;

enum class Outcome { newer, upToDate, badSignature, error };

struct Result {
    Outcome outcome = Outcome::error;
    Manifest manifest;
};

// An alert of the check's answer: information for good news, a warning for a failure.
void say(QMessageBox::Icon kind, const QString& title, const QString& text) {
    QMessageBox box(kind, title, title, QMessageBox::Ok);
    box.setInformativeText(text);
    AlertWidth::fit(box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
}

Result failed(const QString& description) {
    Log::write(QStringLiteral("actualizacion: sin conexion o error (") + description + u')');
    return {};
}

QString statusProblem(const Fetch::Answer& answer) {
    if (!answer.error.isEmpty()) return answer.error;
    if (answer.status != 200) return QStringLiteral("respuesta del servidor %1").arg(answer.status);
    return {};
}

// The check itself, on its background thread.
Result runCheck() {
    const QUrl manifestUrl = manifestURL();
    if (manifestUrl.isEmpty()) return failed(QStringLiteral("la direccion de urlActualizacion no es valida"));
    // The limit holds for the whole check: a server that sends a byte now and then is not let off.
    const Fetch::Limits limits{build().timeoutMs, maxFeedBytes, QDeadlineTimer(build().timeoutMs)};
    const Fetch::Answer manifest = Fetch::get(manifestUrl, limits);
    if (const QString problem = statusProblem(manifest); !problem.isEmpty()) return failed(problem);
    const Fetch::Answer signature = Fetch::get(signatureURL(manifestUrl), limits);
    if (const QString problem = statusProblem(signature); !problem.isEmpty()) return failed(problem);

    // Nothing of the manifest is read before its signature holds.
    const Signature::Verdict verdict = Signature::check(build().publicKey, manifest.body, signature.body);
    if (!verdict.believed) {
        Log::write(QStringLiteral("actualizacion: firma NO valida, se ignora"));
        return {Outcome::badSignature, {}};
    }
    const std::optional<Manifest> decoded = Manifest::decode(manifest.body);
    if (!decoded) return failed(QStringLiteral("el manifiesto firmado no se puede leer"));
    Log::write(QStringLiteral("actualizacion: web ") + decoded->version + QStringLiteral(", instalada ") + current());
    return {isNewer(decoded->version, current()) ? Outcome::newer : Outcome::upToDate, *decoded};
}

void present(const Result& result, bool manual) {
    switch (result.outcome) {
    case Outcome::newer:
        ask(result.manifest);
        return;
    case Outcome::upToDate:
        if (manual)
            say(QMessageBox::Information, L10n::t(QStringLiteral("Tienes la última versión")),
                L10n::t(QStringLiteral("Glimmerly %@ es la más reciente.")).replace(QStringLiteral("%@"), current()));
        return;
    case Outcome::badSignature:
        if (manual)
            say(QMessageBox::Warning, L10n::t(QStringLiteral("No se pudo comprobar la actualización")),
                L10n::t(QStringLiteral(
                    "La respuesta de la web no venía firmada por Norvik, así que no se ha instalado nada.")));
        return;
    case Outcome::error:
        if (manual)
            say(QMessageBox::Warning, L10n::t(QStringLiteral("No se pudo comprobar")),
                L10n::t(QStringLiteral("No hay conexión con la web de Glimmerly. Prueba más tarde.")));
        return;
    }
}

}  // namespace

void check(bool manual) {
    if (busy) return;
    busy = true;
    Background::start([manual] {
        const Result result = runCheck();
        if (Background::stopRequested()) return;  // the application is quitting: nothing to show
        // The flag is cleared only once the answer's alert or offer is done with.
        Background::onMain([result, manual] {
            present(result, manual);
            busy = false;
        });
    });
}

QString offerTitle(const Manifest& manifest, Lang lang) {
    return L10n::translate(lang, QStringLiteral("Hay una versión nueva de Glimmerly (%@)"))
        .replace(QStringLiteral("%@"), manifest.version);
}

QString offerText(const Manifest& manifest, Lang lang) {
    QString text = manifest.notas(lang);
    if (!text.isEmpty()) text += QStringLiteral("\n\n");
    return text
           + L10n::translate(lang,
                             QStringLiteral("Tienes la %@. Se instala sola en unos segundos y se vuelve a abrir."))
                 .replace(QStringLiteral("%@"), current());
}

void ask(const Manifest& manifest) {
    if (qEnvironmentVariable("GLIMMERLY_PRUEBA_ACTUALIZAR") == u"1") {
        install(manifest);
        return;
    }
    const QString title = offerTitle(manifest, L10n::lang());
    // Only a bundle can be replaced: a copy from the system's packages says where its update comes
    // from instead of offering one it could not install.
    if (!installedBundle()) {
        say(QMessageBox::Information, title,
            L10n::t(QStringLiteral("Esta copia de Glimmerly la actualiza el gestor de paquetes del sistema.")));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, title);
    box.setInformativeText(offerText(manifest, L10n::lang()));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    AlertWidth::fit(box);
    QPushButton* update = box.addButton(L10n::t(QStringLiteral("Actualizar")), QMessageBox::AcceptRole);
    box.addButton(L10n::t(QStringLiteral("Ahora no")), QMessageBox::RejectRole);
    box.setDefaultButton(update);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
    if (box.clickedButton() == update) install(manifest);
}

}  // namespace Updater
