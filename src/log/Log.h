#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The diagnostic log: one plain-text file, one time-stamped line per event, appended from any thread.
// It never reports a failure: a user who cannot write the file simply gets no log.
namespace Log {

// $XDG_STATE_HOME/Glimmerly/Glimmerly.log, with ~/.local/state when the variable is unset or relative
// (the XDG Base Directory rules).
QString filePath();

// "2025-03-01 09:15:02 +0000 message\n": the instant in UTC, one space, the message, a line feed.
QByteArray formatLine(const QDateTime& when, const QString& message);

// Appends one whole line for the present instant. Creates the folder and the file when missing;
// a link, a pipe or another user's folder in their place gets nothing.
void write(const QString& message);

}  // namespace Log
