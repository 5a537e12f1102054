#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The XDG autostart backend of LoginItem: our entry in $XDG_CONFIG_HOME/autostart. Its presence,
// unless it is marked hidden or disabled, is the status.
namespace XdgAutostart {

QString entryPath();

// The program the entry names for the copy of glimmerly at `program`, so that the entry survives a
// rebuild or an update: "glimmerly" for a system install that PATH finds, the installed program for
// another installed copy (a prefix of its own or the per-user bundle, which updates replace in
// place), and `program` itself for a build tree. An installed copy is <prefix>/bin/glimmerly with
// <prefix>/share/applications/app.glimmerly.Glimmerly.desktop beside it.
QString launcherFor(const QString& program);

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
