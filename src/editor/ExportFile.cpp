#include "editor/ExportFile.h"

#include "encoding/ImageFormat.h"
#include "l10n/L10n.h"
#include "platform/FileWriter.h"
#include "platform/OverlayHost.h"
#include "platform/SwayFocus.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWindow>

#include <memory>

namespace {

// What the desktop takes a logical pixel to measure when it prints.
constexpr double pointsPerInch = 96.0;

// Dialogs of the editor must show above the full-screen overlays, and be ordinary windows a user
// can move: the window manager frames and places them, and once one is mapped the overlays, which
// bypass the manager, are stacked below it (a manager keeps its own windows below those it does not
// manage). Managers differ in whether they hand a new window the keyboard; showAbove takes it.
void prepareAbove(QWidget* dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowFlags((dialog->windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::BypassWindowManagerHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A Wayland compositor places the window and says which output shows it; until then Qt takes
    // the output under the window's position for its scale. Qt makes the window at the scale of the
    // first output and, left to itself, then moves it over its parent: placed on an overlay at
    // another scale, the window was taken to be there already, so the compositor's word changed
    // only the size of its buffers, which nothing painted but a blinking cursor. Where it was made,
    // the compositor's word is a change of output, which Qt repaints at the output's scale.
    if (OverlayHost::coversByFullScreen()) dialog->move(0, 0);
}

// Waits for the dialog's window to be mapped (a managed window is mapped by the manager, some time
// after the request; a dialog may also have been mapped already while it was being shown), then
// stacks the overlays below it and gives it the keyboard.
class OnFirstExpose final : public QObject {
public:
    OnFirstExpose(QWindow* window, bool overOverlays) : QObject(window), overlays(overOverlays) {
        if (window->isExposed())
            act(window);
        else
            window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            act(window);
        }
        return false;
    }

private:
    void act(QWindow* window) {
        if (overlays) OverlayHost::stackOverlaysBelow(window);
        OverlayHost::takeKeyboard(window);
        deleteLater();
    }

    const bool overlays;
};

// Shows the dialog above `below` (an overlay, or another dialog above one) and hands the keyboard
// back to `below`'s window when it closes.
void showAbove(QDialog* dialog, QWidget* below) {
    SwayFocus::focusWhenMapped(dialog, dialog->windowTitle());
    dialog->open();
    dialog->raise();
    // Asked at once, Qt activates the window as soon as it is mapped; asked again once it shows, the
    // keyboard stays with it where a window manager hands a new window the focus later or not at all.
    OverlayHost::takeKeyboard(dialog->windowHandle());
    new OnFirstExpose(dialog->windowHandle(), below->window()->windowFlags() & Qt::BypassWindowManagerHint);
    // The window below takes the keyboard back while the dialog is still mapped: the unmapping of
    // the window that holds the keyboard makes a window manager hand it to one of its own windows,
    // and that hand-over can arrive after our request and win.
    QObject::connect(dialog->windowHandle(), &QWindow::visibleChanged, below, [dialog, below](bool visible) {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* window = below->window();
        if (visible || !window->isVisible() || (modal && modal != dialog && modal != window)) return;
        OverlayHost::takeKeyboard(window->windowHandle());
    });
    // When it closes, the keyboard goes back to the window below, unless that has closed or another
    // dialog took over (a failed save's alert opens before the save dialog has closed).
    // Within it, the widget that had the focus (the file name under a question) has it again.
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused && focused->window() != below->window()) focused = below;
    QObject::connect(dialog, &QDialog::finished, below, [below, focused] {
        QWidget* window = below->window();
        QWidget* modal = QApplication::activeModalWidget();
        if (!window->isVisible() || (modal && modal != window)) return;
        OverlayHost::takeKeyboard(window->windowHandle());
        (focused ? focused.data() : below)->setFocus(Qt::ActiveWindowFocusReason);
    });
}

struct SaveFilter {
    ImageFormat::Format format;
    QLatin1StringView filter;
    QLatin1StringView suffix;
};

constexpr SaveFilter saveFilters[] = {
    {ImageFormat::Format::png, QLatin1StringView("PNG (*.png)"), QLatin1StringView("png")},
    {ImageFormat::Format::jpeg, QLatin1StringView("JPEG (*.jpg *.jpeg)"), QLatin1StringView("jpg")},
    {ImageFormat::Format::webp, QLatin1StringView("WebP (*.webp)"), QLatin1StringView("webp")},
};

// The extension of the chosen filter's format ("png" when none matches). Choosing a filter, Qt's
// dialog itself gives the typed name that extension.
QString chosenSuffix(const QString& chosen) {
    for (const SaveFilter& f : saveFilters)
        if (chosen == f.filter) return f.suffix;
    return QStringLiteral("png");
}

// Qt's save dialog reads a typed name as a list of names when it holds a double quote, and asks
// its own replace question, which no window manager hands the keyboard to above the overlays. This
// one takes the typed name as it stands and asks the question itself.
class SaveDialog final : public QFileDialog {
public:
    SaveDialog(QWidget* parent, std::function<void(const QString&)> chosen)
        : QFileDialog(parent), accepted(std::move(chosen)) {}

    void accept() override {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QString typed = edit ? edit->text() : QString();
        if (typed.isEmpty()) return QFileDialog::accept();
        if (typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/")))
            typed = QDir::homePath() + typed.mid(1);
        QString path = QDir::cleanPath(directory().absoluteFilePath(typed));
        // A folder is opened, as Qt's dialog does.
        if (QFileInfo(path).isDir()) return QFileDialog::accept();
        // A name without an extension of a known format gets the chosen filter's: "notes.v2" is
        // saved as "notes.v2.png".
        if (QFileInfo(path).suffix().isEmpty() || !ImageFormat::fromPath(path))
            path += u'.' + chosenSuffix(selectedNameFilter());
        if (!QFileInfo::exists(path)) return choose(path);
        const QString title = L10n::t(QStringLiteral("Guardar"));
        auto* question = new QMessageBox(QMessageBox::Warning, title,
                                         L10n::t(QStringLiteral("«%@» ya existe. ¿Quieres reemplazarlo?"))
                                             .replace(QStringLiteral("%@"), QFileInfo(path).fileName()),
                                         QMessageBox::Yes | QMessageBox::No, this);
        question->setDefaultButton(QMessageBox::No);
        prepareAbove(question);
        QObject::connect(question, &QMessageBox::finished, this, [this, question, path] {
            if (question->standardButton(question->clickedButton()) == QMessageBox::Yes) choose(path);
        });
        showAbove(question, this);
    }

private:
    void choose(const QString& path) {
        // Closed first, so that an alert about the file opens above the editor rather than above
        // this dialog.
        const std::function<void(const QString&)> report = accepted;
        done(QDialog::Accepted);
        report(path);
    }

    std::function<void(const QString&)> accepted;
};

}  // namespace

namespace ExportFile {

QStringList saveFilterNames() {
    QStringList names;
    for (const SaveFilter& f : saveFilters)
        if (ImageFormat::available(f.format)) names.append(f.filter);
    return names;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& data) {
    return FileWriter::replace(path, data);
}

QFileDialog* openSaveDialog(QWidget* overlay, const QString& folder, const QString& fileName,
                            std::function<void(const QString&)> accepted) {
    auto* dialog = new SaveDialog(overlay, std::move(accepted));
    // The desktop's own dialog is a separate program's window that cannot be kept above the
    // overlays, so the editor uses Qt's.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowTitle(L10n::t(QStringLiteral("Guardar")));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);  // asked by SaveDialog, above the overlays
    dialog->setNameFilters(saveFilterNames());
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setDirectory(folder);
    dialog->selectFile(fileName);
    // On X11, Qt 6.4's completion popup under the file name takes the keyboard away from the
    // dialog: once it opens, every further key is lost and a typed path can be neither finished
    // nor confirmed. Typing a path matters more than completing one.
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setCompleter(nullptr);
    prepareAbove(dialog);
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
