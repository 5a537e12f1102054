#pragma once

#include "update/Manifest.h"

#include <QString>
#include <QStringList>
#include <optional>

// The self-updater: checks the signed manifest on the product website, offers a newer version, and
// installs it by swapping the installed bundle folder for the new one after the program has quit.
namespace Updater {

// Starts a check on a background thread and returns at once; does nothing while one is running.
// A manual check also says when there is nothing to install and why a check failed.
void check(bool manual);

// The offer of a newer version; on consent (or with GLIMMERLY_PRUEBA_ACTUALIZAR=1), install().
void ask(const Manifest& manifest);

// The offer's title and text in the language: the version offered, the release notes (English ones
// when there are none in the language), and the installed version.
QString offerTitle(const Manifest& manifest, Lang lang);
QString offerText(const Manifest& manifest, Lang lang);

// Checks that the installed bundle can be replaced, shows the progress panel and starts the
// download and installation on a background thread; returns at once.
void install(const Manifest& manifest);

// Closes the progress panel, logs the failure and shows the alert that offers the website.
void fail(const QString& message);

// Runs a program with its arguments and waits for it; why it failed when it could not start or ended
// with another status than 0: the last line it wrote to its error output, or its name and status
// ("cp: 1") when it wrote none. Stops the program when the task is asked to stop.
std::optional<QString> run(const QString& program, const QStringList& arguments);

// The folder of the installed bundle: the one holding bin/ with this executable and the desktop
// entry under share/applications, and nothing but bin/, lib/ and share/ (the per-user bundle,
// ~/.local/opt/Glimmerly by default). None for a copy installed by the distribution (/usr/bin) or
// run from a build tree.
std::optional<QString> installedBundle();

// The largest manifest or signature file, in bytes.
inline constexpr qint64 maxFeedBytes = qint64(1) << 20;

}  // namespace Updater
