#include "update/SwapScript.h"

namespace SwapScript {

// The backup is restored only when the bundle was really moved aside: had the rename failed, the
// bundle at $2 would still be the installed one and must not be removed. The reopened program
// starts in a session of its own, so that nothing of the script's or the old program's session
// (their terminal, their process group) reaches it.
QString text() {
    return QStringLiteral(R"sh(pid=$1 app=$2 new=$3 work=$4 copy=$5
while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
rm -rf -- "$app.anterior"
if mv -- "$app" "$app.anterior"; then
    if "$copy" -a -- "$new" "$app"; then
        rm -rf -- "$app.anterior"
    else
        rm -rf -- "$app"
        mv -- "$app.anterior" "$app"
    fi
fi
rm -rf -- "$work"
if command -v setsid >/dev/null 2>&1; then
    setsid "$app/bin/glimmerly" </dev/null >/dev/null 2>&1 &
else
    "$app/bin/glimmerly" </dev/null >/dev/null 2>&1 &
fi
)sh");
}

QStringList arguments(qint64 pid, const QString& bundle, const QString& staged, const QString& work,
                      const QString& copyTool) {
    // After -c and the text, the first argument is the script's own name ($0).
    return {QStringLiteral("-c"),
            text(),
            QStringLiteral("glimmerly-cambio"),
            QString::number(pid),
            bundle,
            staged,
            work,
            copyTool};
}

}  // namespace SwapScript
