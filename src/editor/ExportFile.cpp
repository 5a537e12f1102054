#include "editor/ExportFile.h"

#include "l10n/L10n.h"
#include "platform/OverlayHost.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWindow>

#include <memory>

namespace {

// What the desktop takes a logical pixel to measure when it prints.
constexpr double pointsPerInch = 96.0;

// Dialogs of the editor must show above the full-screen overlays. The overlays bypass the window
// manager, and a manager stacks the windows it manages below those it does not, so the dialogs
// bypass it too: they then stack above the overlays by being mapped after them. No manager hands
// them the keyboard either; showAbove takes it.
void prepareAbove(QWidget* dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
}

void showAbove(QDialog* dialog, QWidget* overlay) {
    dialog->open();
    dialog->raise();
    OverlayHost::takeKeyboard(dialog->windowHandle());
    // The editor takes the keyboard back while the dialog is still mapped: the unmapping of the
    // window that holds the keyboard makes a window manager hand it to one of its own windows,
    // and that hand-over can arrive after the editor's request and win.
    QObject::connect(dialog->windowHandle(), &QWindow::visibleChanged, overlay, [dialog, overlay](bool visible) {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* window = overlay->window();
        if (visible || !window->isVisible() || (modal && modal != dialog)) return;
        OverlayHost::takeKeyboard(window->windowHandle());
    });
    // When it closes, the keyboard goes back to the editor, unless the editor has closed or another
    // of its dialogs took over (a failed save's alert opens before the save dialog has closed).
    QObject::connect(dialog, &QDialog::finished, overlay, [overlay] {
        QWidget* window = overlay->window();
        if (!window->isVisible() || QApplication::activeModalWidget()) return;
        OverlayHost::takeKeyboard(window->windowHandle());
        overlay->setFocus(Qt::ActiveWindowFocusReason);
    });
}

}  // namespace

namespace ExportFile {

QString defaultFileName(const QDateTime& when) {
    return L10n::t(QStringLiteral("Captura")) + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))
           + QStringLiteral(".png");
}

QString defaultFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

std::optional<QString> writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

QFileDialog* openSaveDialog(QWidget* overlay, const QString& folder, const QString& fileName,
                            std::function<void(const QString&)> accepted) {
    auto* dialog = new QFileDialog(overlay);
    // The desktop's own dialog is a separate program's window that cannot be kept above the
    // overlays, so the editor uses Qt's.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowTitle(L10n::t(QStringLiteral("Guardar")));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PNG (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setDirectory(folder);
    dialog->selectFile(fileName);
    // On X11, Qt 6.4's completion popup under the file name takes the keyboard away from the
    // dialog: once it opens, every further key is lost and a typed path can be neither finished
    // nor confirmed. Typing a path matters more than completing one.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setCompleter(nullptr);
    prepareAbove(dialog);
    QObject::connect(dialog, &QFileDialog::fileSelected, overlay, std::move(accepted));
    showAbove(dialog, overlay);
    return dialog;
}

QMessageBox* showSaveFailure(QWidget* overlay, const QString& path, const QString& reason) {
    const QString title = L10n::t(QStringLiteral("No se pudo guardar la captura"));
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, overlay);
    const QString detail = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
    box->setInformativeText(L10n::t(QStringLiteral("%@\n\nPuedes guardarla en otra carpeta o copiarla."))
                                .replace(QStringLiteral("%@"), detail));
    prepareAbove(box);
    showAbove(box, overlay);
    return box;
}

QRectF printTarget(QSizeF imageSize, QSizeF pageSize, double dotsPerInch) {
    QSizeF size = imageSize * (dotsPerInch / pointsPerInch);
    if (size.width() > pageSize.width() || size.height() > pageSize.height()) size.scale(pageSize, Qt::KeepAspectRatio);
    return {(pageSize.width() - size.width()) / 2, (pageSize.height() - size.height()) / 2, size.width(),
            size.height()};
}

bool printTo(QPrinter& printer, const QImage& image) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(printTarget(image.deviceIndependentSize(), page, printer.resolution()), image);
    return painter.end();
}

QDialog* openPrintDialog(QWidget* overlay, const QImage& image, std::function<void(bool)> done) {
    // The dialog keeps a pointer to the printer to the end of its life; the connection below,
    // which owns the printer, is undone only after the dialog's own destructor has run.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(printer.get(), overlay);
    prepareAbove(dialog);
    QObject::connect(static_cast<QDialog*>(dialog), &QDialog::accepted, overlay,
                     [printer, image, done = std::move(done)] { done(printTo(*printer, image)); });
    showAbove(dialog, overlay);
    return dialog;
}

}  // namespace ExportFile
