#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QFileDialog;
class QMessageBox;
class QPrinter;
class QWidget;

// Saving and printing an exported capture, apart from the editor view that asks for them.
namespace ExportFile {

// The save dialog's filters: PNG, then JPEG and WebP where this installation can write them.
QStringList saveFilterNames();

// Writes data to the path the user chose (see FileWriter::replace): a failed write never leaves a
// truncated file or destroys the one it was to replace. Returns the reason when the file was not
// written.
std::optional<QString> writeFile(const QString& path, const QByteArray& data);

// Opens the save dialog above the overlay without blocking; accepted(path) runs once the user
// confirms a file name, whose extension is always one of a known format (ImageFormat::fromPath),
// nothing runs on cancel. The dialog deletes itself when it closes.
QFileDialog* openSaveDialog(QWidget* overlay, const QString& folder, const QString& fileName,
                            std::function<void(const QString& path)> accepted);

// The alert of a failed save, above the overlay, without blocking. It names the file and the
// system's reason; the editor stays open behind it.
QMessageBox* showSaveFailure(QWidget* overlay, const QString& path, const QString& reason);

// Where an image of the given logical size (1/96 inch per point, the desktop's own measure) lands
// on a printable area of pageSize, in the same units as pageSize at dotsPerInch: centred, at its
// own size when it fits and scaled down to fit one page, proportions kept, when it does not.
QRectF printTarget(QSizeF imageSize, QSizeF pageSize, double dotsPerInch);

// Paints the image on one page of an already configured printer. False when the printer cannot
// be painted on.
bool printTo(QPrinter& printer, const QImage& image);

// Opens the standard print dialog for the image above the overlay without blocking. On
// confirmation the image is printed and done(printed) runs, printed false when the printer could
// not be painted on; nothing runs on cancel, and the editor has the keyboard again. The dialog
// deletes itself when it closes.
QDialog* openPrintDialog(QWidget* overlay, const QImage& image, std::function<void(bool printed)> done);

}  // namespace ExportFile
