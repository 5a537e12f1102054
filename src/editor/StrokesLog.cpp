#include "editor/StrokesLog.h"

#include "log/Log.h"
#include "platform/XdgPaths.h"
#include "settings/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StrokesLog {

QString filePath() { return XdgPaths::stateHome() + QStringLiteral("/Glimmerly/Glimmerly-trazos.jsonl"); }

QByteArray formatLine(const QDateTime& when, const std::vector<QPointF>& points) {
    QByteArray line = "{\"fecha\":\"" + when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                      + " +0000\",\"puntos\":[";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) line += ',';
        line += QByteArray::number(points[i].x(), 'f', 1) + ',' + QByteArray::number(points[i].y(), 'f', 1);
    }
    return line + "]}\n";
}

void save(const std::vector<QPointF>& points) {
    if (points.size() < minimumPoints || !Prefs::saveStrokes()) return;
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Append mode creates the file on the first stroke; each stroke is one write of one whole line.
    const QByteArray line = formatLine(QDateTime::currentDateTimeUtc(), points);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size()) {
        Log::write(QStringLiteral("figura: ninguna (trazo no guardado: ") + file.errorString() + u')');
        return;
    }
    Log::write(QStringLiteral("figura: ninguna (trazo guardado)"));
}

}  // namespace StrokesLog
