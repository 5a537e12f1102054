#include "app/AppDelegate.h"

#include "l10n/L10n.h"

#include <QMessageBox>

// On macOS a failed capture means the screen-recording permission is missing. X11 has no such
// permission: a capture fails when the session is not an X11 one that Glimmerly can read (Wayland,
// or a display in a pixel layout it does not handle), so the alert names that remedy and carries
// the host's own words in its details.
void AppDelegate::askForPermission(const QString& reason) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Glimmerly"),
                    L10n::t(QStringLiteral("Glimmerly no ha podido capturar la pantalla")));
    box.setInformativeText(L10n::t(
        QStringLiteral("Glimmerly captura la pantalla en una sesión X11 con color de 24 bits. Si tu escritorio usa "
                       "Wayland, elige una sesión «Xorg» o «X11» al iniciar sesión y vuelve a abrir Glimmerly.")));
    if (!reason.isEmpty()) box.setDetailedText(reason);
    box.addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::AcceptRole);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.raise();
    box.activateWindow();
    box.exec();
}
