#pragma once

#include <QString>

namespace Updater {

// The version of this build, from the project's version in CMake; the one place it is written.
QString current();

// Whether dotted version a is strictly newer than b. Empty pieces are dropped, a piece that is not a
// decimal integer counts as 0, and missing pieces count as 0, so 1.2 and 1.2.0 are the same version.
bool isNewer(const QString& a, const QString& b);

}  // namespace Updater
