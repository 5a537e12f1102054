#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <optional>

// Reads the text in a picture, offline: nothing leaves the computer. One call is one recognition,
// from start to end, on the calling thread; calls on different threads run side by side.
namespace TextReader {

// Whether this build has a recogniser. Without one the text command is not offered anywhere.
bool available();

// Loads the recogniser now, when it is not loaded yet; read() loads it otherwise (a few
// milliseconds, once).
void load();

struct Reading {
    QString text;  // lines in reading order, "\n" between them; empty when nothing was found
    bool cancelled = false;
    std::optional<QString> error;  // the recogniser could not start (its language data is missing)
};

// The text of the picture, taken at `scale` pixels per point (small text is enlarged first, see
// TextPicture), in the languages given as Tesseract names them ("spa+eng"). `cancel`, when given, is
// looked at while the recognition runs: once it is true the call returns soon, cancelled.
Reading read(const QImage& picture, double scale, const QString& languages, const std::atomic<bool>* cancel = nullptr);

}  // namespace TextReader
