#pragma once

#include <QString>
#include <QStringList>

// The shell script that swaps the installed bundle for the staged one once the program has quit.
namespace SwapScript {

// The script's text; it takes everything it works on as positional parameters, never as text of its
// own: $1 the process to wait for, $2 the installed bundle, $3 the staged bundle, $4 the work folder,
// $5 the copy program.
QString text();

// The arguments for /bin/sh that run it.
QStringList arguments(qint64 pid, const QString& bundle, const QString& staged, const QString& work,
                      const QString& copyTool);

}  // namespace SwapScript
