#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The XDG autostart backend of LoginItem: our entry in $XDG_CONFIG_HOME/autostart. Its presence,
// unless it is marked hidden or disabled, is the status.
namespace XdgAutostart {

QString entryPath();

// The whole desktop entry that starts this program at login.
QByteArray entryFor(const QString& program);

// One argument of an Exec line: double-quoted, with ", `, $ and \ escaped for the quoting rule,
// then \ escaped again for the string value, and % doubled because it introduces field codes.
QString quoteExecArgument(const QString& argument);
// The first argument of an Exec value as the desktop reads it back; nothing when it is malformed.
std::optional<QString> firstExecArgument(const QString& exec);

// Whether an entry's text asks the desktop to start it (it is not Hidden and not disabled).
bool entryEnabled(const QByteArray& entry);

}  // namespace XdgAutostart
