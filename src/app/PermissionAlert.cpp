#include "app/AppDelegate.h"

#include "l10n/L10n.h"
#include "platform/ScreenshotPermission.h"

#include <QMessageBox>
#include <QPushButton>

// On macOS a failed capture means the screen-recording permission is missing. On Linux the alert
// names the remedy of the host that failed: an X11 display Glimmerly cannot read (or no session it
// can read at all, or one whose colour depth it cannot read), a Wayland desktop without any capture service, Glimmerly
// forced onto X11 inside a Wayland session, the desktop's portal refusing (or keeping the user's
// earlier "no", or its question left unanswered); the details carry the host's own words.
namespace {

// The remedy the alert gives, named in the diagnostic log.
const char* remedyName(GrabFailure failure) {
    switch (failure) {
    case GrabFailure::denied:
        return "permiso";
    case GrabFailure::refusalKept:
        return "permiso recordado";
    case GrabFailure::unanswered:
        return "pregunta sin respuesta";
    case GrabFailure::xwayland:
        return "xwayland";
    case GrabFailure::noWaylandBackend:
        return "portal";
    case GrabFailure::failed:
        return "reintentar";
    case GrabFailure::pixelFormat:
        return "color de 24 bits";
    case GrabFailure::none:
    case GrabFailure::unsupported:
        break;
    }
    return "sesion X11";
}

}  // namespace

bool AppDelegate::askForPermission(const QString& reason, GrabFailure failure) {
    log(QStringLiteral("aviso de captura: ") + QLatin1String(remedyName(failure)));
    QString title = L10n::t(QStringLiteral("Glimmerly no ha podido capturar la pantalla"));
    QString advice;
    // Where the remedy is a new request, the alert makes it (after forgetting the kept "no", so
    // that the desktop asks again instead of refusing at once).
    QString again;
    switch (failure) {
    case GrabFailure::denied:
        title = L10n::t(QStringLiteral("Glimmerly necesita permiso para capturar la pantalla"));
        advice = QStringLiteral(
            "El escritorio no ha dejado capturar la pantalla. Vuelve a intentarlo y acepta la petición de captura, o "
            "permite las capturas de pantalla a Glimmerly en los ajustes de privacidad de tu escritorio.");
        break;
    case GrabFailure::refusalKept:
        title = L10n::t(QStringLiteral("Glimmerly necesita permiso para capturar la pantalla"));
        advice = QStringLiteral(
            "Tu escritorio recuerda que no permitiste que las aplicaciones hagan capturas de pantalla, y se lo "
            "niega a todas sin preguntar. «Preguntar de nuevo» le hace olvidar esa respuesta y volver a "
            "preguntarte: elige entonces «Permitir».");
        again = QStringLiteral("Preguntar de nuevo");
        break;
    case GrabFailure::unanswered:
        title = L10n::t(QStringLiteral("Glimmerly necesita permiso para capturar la pantalla"));
        advice = QStringLiteral(
            "Tu escritorio no respondió a tiempo. Si te preguntó si las aplicaciones pueden hacer capturas de "
            "pantalla, esa pregunta caduca a los 25 segundos y una respuesta posterior ya no cuenta: pulsa "
            "«Volver a intentarlo» y elige «Permitir».");
        again = QStringLiteral("Volver a intentarlo");
        break;
    case GrabFailure::xwayland:
        advice = QStringLiteral(
            "Glimmerly se ha abierto como programa X11 (Xwayland) dentro de una sesión Wayland, y así solo vería las "
            "ventanas de otros programas X11: el resto de la pantalla saldría negro. Ábrelo sin QT_QPA_PLATFORM=xcb "
            "para que use Wayland.");
        break;
    case GrabFailure::noWaylandBackend:
        advice = QStringLiteral(
            "Este escritorio Wayland no ofrece ninguna forma de capturar la pantalla. Instala xdg-desktop-portal y el "
            "portal de tu escritorio (xdg-desktop-portal-gnome, -kde o -wlr) y vuelve a abrir Glimmerly.");
        break;
    case GrabFailure::failed:
        advice = QStringLiteral(
            "El escritorio no ha entregado la captura. Vuelve a intentarlo; los detalles muestran su respuesta.");
        break;
    case GrabFailure::pixelFormat:
        advice = QStringLiteral(
            "Esta pantalla X11 no usa color de 24 bits, el único que Glimmerly sabe leer. Pon la profundidad de color "
            "del servidor X en 24 bits (por ejemplo, «DefaultDepth 24» en la configuración de Xorg) y vuelve a abrir "
            "Glimmerly.");
        break;
    case GrabFailure::none:
    case GrabFailure::unsupported:
        advice =
            QStringLiteral("Glimmerly captura la pantalla en una sesión X11 con color de 24 bits. Si tu escritorio "
                           "usa Wayland, elige una sesión «Xorg» o «X11» al iniciar sesión y vuelve a abrir "
                           "Glimmerly.");
        break;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Glimmerly"), title);
    box.setInformativeText(L10n::t(advice));
    if (!reason.isEmpty()) box.setDetailedText(reason);
    QPushButton* retry = again.isEmpty() ? nullptr : box.addButton(L10n::t(again), QMessageBox::AcceptRole);
    QPushButton* close = box.addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::RejectRole);
    box.setDefaultButton(retry ? retry : close);
    box.setEscapeButton(close);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
    if (!retry || box.clickedButton() != retry) return false;
    log(QStringLiteral("aviso de captura: capturar de nuevo"));
    if (failure == GrabFailure::refusalKept) {
        QString problem;
        if (!ScreenshotPermission::forget(&problem)) {
            log(QStringLiteral("permiso de capturas no olvidado: ") + problem);
            return false;
        }
        log(QStringLiteral("permiso de capturas olvidado: el escritorio preguntará de nuevo"));
    }
    return true;
}
