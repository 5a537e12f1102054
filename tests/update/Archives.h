#pragma once

#include <QString>

// Tar archives for the tests, written by Python's tarfile module (an implementation independent of
// the reader under test). body is Python that calls f(name, data, mode), d(name), l(name, target)
// (a symbolic link), h(name, target) (a hard link) and node(name, type) on the open archive.
// Returns the error, empty on success.
QString makeTar(const QString& path, const QString& body, const QString& format = QStringLiteral("GNU_FORMAT"));
