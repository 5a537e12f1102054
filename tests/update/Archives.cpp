#include "Archives.h"

#include <QProcess>

QString makeTar(const QString& path, const QString& body, const QString& format) {
    const QString script = QStringLiteral(R"py(
import io, sys, tarfile
t = tarfile.open(sys.argv[1], 'w', format=tarfile.%1)
def f(name, data=b'', mode=0o644):
    i = tarfile.TarInfo(name); i.size = len(data); i.mode = mode; t.addfile(i, io.BytesIO(data))
def d(name, mode=0o755):
    i = tarfile.TarInfo(name); i.type = tarfile.DIRTYPE; i.mode = mode; t.addfile(i)
def l(name, target):
    i = tarfile.TarInfo(name); i.type = tarfile.SYMTYPE; i.linkname = target; t.addfile(i)
def h(name, target):
    i = tarfile.TarInfo(name); i.type = tarfile.LNKTYPE; i.linkname = target; t.addfile(i)
def node(name, kind):
    i = tarfile.TarInfo(name); i.type = kind; t.addfile(i)
%2
t.close()
)py")
                               .arg(format, body);
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(20000)) return QStringLiteral("python3 did not run: ") + python.errorString();
    if (python.exitCode() != 0) return QString::fromLocal8Bit(python.readAllStandardError());
    return {};
}
