#pragma once

#include <QByteArray>
#include <QString>

// What differs between the shipped program and the test build of the updater, defined by the one
// object file each executable links (generated from UpdaterBuild.cpp.in, or the test's own).
struct UpdaterBuild {
    QByteArray publicKey;  // PEM text of the P-256 key that signs the manifests
    QString copyTool;      // copies a bundle keeping its attributes: cp, given -a, source, target
    int timeoutMs;         // how long a request may stay silent before it fails
};

namespace Updater {
const UpdaterBuild& build();
}
