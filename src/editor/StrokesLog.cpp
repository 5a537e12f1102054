#include "editor/StrokesLog.h"

#include "log/Log.h"
#include "platform/FileWriter.h"
#include "platform/StateFolder.h"
#include "settings/Prefs.h"

namespace StrokesLog {

QString filePath() { return StateFolder::file(QStringLiteral("Glimmerly-trazos.jsonl")); }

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
    // Each stroke is one append of one whole line; the first creates the file.
    const QByteArray line = formatLine(QDateTime::currentDateTimeUtc(), points);
    std::optional<QString> failure = StateFolder::prepare();
    if (!failure) failure = FileWriter::append(filePath(), line);
    if (failure) {
        Log::write(QStringLiteral("figura: ninguna (trazo no guardado: ") + *failure + u')');
        return;
    }
    Log::write(QStringLiteral("figura: ninguna (trazo guardado)"));
}

}  // namespace StrokesLog
