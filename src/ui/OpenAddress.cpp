#include "ui/OpenAddress.h"

#include "l10n/L10n.h"
#include "ui/AlertWidth.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace OpenAddress {

void open(const QUrl& url, QWidget* parent) {
    if (QDesktopServices::openUrl(url)) return;
    const QString title = L10n::t(QStringLiteral("No se pudo abrir la dirección"));
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box.setInformativeText(
        L10n::t(QStringLiteral("No hay ningún navegador con el que abrirla. Cópiala y ábrela en uno:"))
        + QStringLiteral("\n\n") + url.toString());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* copy = box.addButton(L10n::t(QStringLiteral("Copiar")), QMessageBox::AcceptRole);
    box.addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::RejectRole);
    box.setDefaultButton(copy);
    AlertWidth::fit(box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    if (box.clickedButton() == copy) QGuiApplication::clipboard()->setText(url.toString());
}

}  // namespace OpenAddress
