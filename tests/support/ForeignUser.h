#pragma once

#include <QString>
#include <QStringList>

// Another user of this machine, for the cases where one takes a name first or listens where
// Glimmerly would. The commands run through prefix() know it as uid and gid 65534 and have power
// over this user's files and over that user: as root, they run as root and the other user is
// nobody; as an ordinary user, they run as root of a user namespace in which 65534 is the first of
// this user's subordinate ids (/etc/subuid and /etc/subgid, mapped by newuidmap of the uidmap
// package), a user as foreign to this one as any other.
namespace ForeignUser {

constexpr int id = 65534;

// What goes before a program and its arguments to run them that way; empty, with why set, when no
// other user can be had.
QStringList prefix(QString* why);
// What goes before a program and its arguments to run them as the other user itself.
QStringList asThatUser(QString* why);
// Gives files or folders to the other user; false, with why set, when that failed.
bool giveAway(const QStringList& paths, QString* why);
// Gives them back to this user.
bool takeBack(const QStringList& paths, QString* why);

}  // namespace ForeignUser
