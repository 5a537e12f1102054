#pragma once

#include <QString>

#include <optional>

// The program's folder of state under $XDG_STATE_HOME (the log, the last region, the strokes
// log). Its files are written and read only inside a folder of this user's own: a folder that
// another user owns, or that a link leads into another user's files, is refused.
namespace StateFolder {

// $XDG_STATE_HOME/Glimmerly (~/.local/state/Glimmerly by default).
QString path();

// The path of one of its files.
QString file(const QString& name);

// Makes the folder when it is missing, readable by this user alone (0700), as the XDG rules ask.
// The reason when the folder cannot be used.
std::optional<QString> prepare();

// Whether the folder is there and this user's own, creating nothing: the reason when not.
std::optional<QString> check();

}  // namespace StateFolder
