#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>

class QWidget;

// Saving a picture the way the user set it, for every window that saves one: straight into the
// saving folder under the first free name of the user's pattern ("Save without asking"), or
// through the save dialog, which opens in the folder last saved into. Either way a notice then
// names the file, with an action that opens its folder.
namespace Saving {

enum class Ask {
    asSet,   // Ctrl+S, the save button: as the settings say
    always,  // Ctrl+Shift+S: the dialog
};

// The file name a pattern gives for a moment and a try: %Y, %m, %d, %H, %M and %S the local date
// and time (four and two digits), %n the try's number (1 for the first), %% a percent sign; any
// other text stays as written. A name without the extension of a known format gets ".png". A
// pattern without %n gives later tries " (2)", " (3)"... before the extension.
QString fileName(const QString& pattern, const QDateTime& when, int attempt);

// What writeNew did: the file written, or why not (path then names what failed: the folder or the
// file).
struct Outcome {
    QString path;
    QString failure;  // empty when the file was written
};

// Writes the picture, encoded in the format its name's extension asks for, into the folder (made
// when missing) under the first name of the pattern that no file has, created exclusively so that
// two saves at once never share a name. Nothing is ever replaced.
Outcome writeNew(const QImage& image, const QString& folder, const QString& pattern, const QDateTime& when);

// Saves the picture. parent is the window the dialog and a failure's alert show above; saved(path)
// runs once the file is written, and then the notice shows. A save that fails shows why above the
// parent and runs nothing; a cancelled dialog runs nothing.
void save(QWidget* parent, const QImage& image, Ask ask, const std::function<void(const QString& path)>& saved);

}  // namespace Saving
