#pragma once

#include <QByteArray>
#include <QString>

// What differs between the shipped program and the test build of the updater, defined by the one
// object file each executable links (generated from UpdaterBuild.cpp.in, or the test's own).
struct UpdaterBuild {
    QByteArray publicKey;     // PEM text of the P-256 key that signs the manifests
    QString copyTool;         // copies a bundle keeping its attributes: cp, given -a, source, target
    int timeoutMs;            // how long a request may stay silent, and how long a whole check may take
    qint64 maxDownloadBytes;  // the largest download the installer accepts
};

namespace Updater {
const UpdaterBuild& build();

// The shipped program's limits.
inline constexpr int timeoutMs = 20000;
inline constexpr qint64 maxDownloadBytes = qint64(1) << 30;
}  // namespace Updater
