#include "platform/HostBackend.h"

namespace HostBackend {

QString forced() { return qEnvironmentVariable("GLIMMERLY_BACKEND").trimmed().toLower(); }

bool nullServices() { return forced() == QLatin1String("null"); }

}  // namespace HostBackend
