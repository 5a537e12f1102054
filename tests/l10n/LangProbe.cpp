// Prints the language and addresses this process chose, so that tests can start it with a prepared
// environment: the choice is made once per process.
#include "l10n/L10n.h"

#include <cstdio>

int main() {
    const QString line = L10n::code(L10n::lang()) + u' ' + L10n::web().toString() + u' ' + L10n::legal().toString()
                         + u' ' + L10n::cafe().toString() + u' ' + L10n::t(QStringLiteral("Cerrar"));
    std::puts(line.toUtf8().constData());
    return 0;
}
