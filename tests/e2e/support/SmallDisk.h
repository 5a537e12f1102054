#pragma once

#include <QString>
#include <QStringList>

// A small disk for the program under test to fill: a tmpfs mounted at a folder in a private mount
// namespace of a user namespace, which an ordinary user may make as well as root. Only a program
// started through prefix() sees it, and it runs there as root of that namespace (this same user to
// everyone else); the test reads what it left on the disk through seenBy() while it still runs. A
// program that ends takes the disk with it: run it through a shell that looks at the disk before
// that (`sh -c 'glimmerly ARGS; s=$?; ls -A FOLDER; exit $s'`).
namespace SmallDisk {

// What goes before a program and its arguments to run them with a tmpfs of `bytes` at `folder` (an
// existing folder), of which a file "relleno" already takes `filled` bytes (all of it, the disk
// full to the brim, when `filled` is `bytes`).
QStringList prefix(const QString& folder, qint64 bytes, qint64 filled = 0);
// A path as the running process `pid`, started through prefix(), sees it.
QString seenBy(qint64 pid, const QString& path);

}  // namespace SmallDisk
