// The updater of the test build: the program as shipped, except that the signing key, the copy
// program, the request timeout and the download's size limit come from the environment the
// end-to-end test sets up, so that the test can sign with a pair of its own, make the swap's copy
// fail, wait less than 20 s and meet the limit sooner than at 1 GiB.
#include "update/UpdaterBuild.h"

#include <QFile>

#include <algorithm>

const UpdaterBuild& Updater::build() {
    static const UpdaterBuild values = [] {
        UpdaterBuild made{{}, QStringLiteral("/bin/cp"), Updater::timeoutMs, Updater::maxDownloadBytes};
        QFile key(qEnvironmentVariable("GLIMMERLY_PRUEBA_CLAVE"));
        if (key.open(QIODevice::ReadOnly)) made.publicKey = key.readAll();
        if (const QString copy = qEnvironmentVariable("GLIMMERLY_PRUEBA_COPIA"); !copy.isEmpty()) made.copyTool = copy;
        // The limits can only be shortened, so that a test waits less, never more.
        bool ok = false;
        const int timeout = qEnvironmentVariableIntValue("GLIMMERLY_PRUEBA_ESPERA_MS", &ok);
        if (ok && timeout > 0) made.timeoutMs = std::min(timeout, made.timeoutMs);
        const qint64 limit = qEnvironmentVariable("GLIMMERLY_PRUEBA_LIMITE_DESCARGA").toLongLong(&ok);
        if (ok && limit > 0) made.maxDownloadBytes = std::min(limit, made.maxDownloadBytes);
        return made;
    }();
    return values;
}
