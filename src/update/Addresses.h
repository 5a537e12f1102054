#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Where the update files are fetched from.
namespace Updater {

// The manifest's address: the "urlActualizacion" setting when the user set one, otherwise
// "actualizacion.json" on the product website. An empty URL when the setting is not an address the
// updater may reach; the check then fails without any traffic.
QUrl manifestURL();

// The same choice with its inputs spelled out (for tests): the setting's text, if any, and the base.
QUrl manifestUrlFor(const std::optional<QString>& override, const QUrl& base);

// The signature next to the manifest: the last path extension replaced by "sig".
QUrl signatureURL(const QUrl& manifest);

// The updater only talks to https addresses, and, for tests on this machine, to plain http on a
// loopback IP address.
bool reachable(const QUrl& url);

}  // namespace Updater
