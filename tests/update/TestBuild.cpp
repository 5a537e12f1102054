// The updater of the test build: the program as shipped, except that the signing key, the copy
// program and the request timeout come from the environment the end-to-end test sets up, so that
// the test can sign with a pair of its own, make the swap's copy fail, and wait less than 20 s.
#include "update/UpdaterBuild.h"

#include <QFile>

const UpdaterBuild& Updater::build() {
    static const UpdaterBuild values = [] {
        UpdaterBuild made{{}, QStringLiteral("/bin/cp"), 20000};
        QFile key(qEnvironmentVariable("GLIMMERLY_PRUEBA_CLAVE"));
        if (key.open(QIODevice::ReadOnly)) made.publicKey = key.readAll();
        if (const QString copy = qEnvironmentVariable("GLIMMERLY_PRUEBA_COPIA"); !copy.isEmpty()) made.copyTool = copy;
        bool ok = false;
        const int timeout = qEnvironmentVariableIntValue("GLIMMERLY_PRUEBA_ESPERA_MS", &ok);
        if (ok && timeout > 0) made.timeoutMs = timeout;
        return made;
    }();
    return values;
}
