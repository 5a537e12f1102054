#include "editor/LastRegion.h"

#include "editor/Export.h"
#include "log/Log.h"
#include "platform/FileWriter.h"
#include "platform/StateFolder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace LastRegion {

namespace {

// The record is under a hundred bytes; anything much larger is not one.
constexpr qint64 maximumBytes = 4096;

QJsonArray toJson(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

std::optional<QRect> rectFrom(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4) return std::nullopt;
    for (const QJsonValue v : a)
        if (!v.isDouble() || v.toDouble() != double(v.toInt())) return std::nullopt;
    // A rectangle whose far edge lies past the largest int is no rectangle QRect can hold.
    const qint64 x = a[0].toInt(), y = a[1].toInt(), width = a[2].toInt(), height = a[3].toInt();
    constexpr qint64 largest = std::numeric_limits<int>::max();
    if (width <= 0 || height <= 0 || x + width > largest || y + height > largest) return std::nullopt;
    return QRect(int(x), int(y), int(width), int(height));
}

}  // namespace

QString filePath() { return StateFolder::file(QStringLiteral("ultima-region.json")); }

void remember(const ScreenShot& shot, const QRectF& selection) {
    const QRect pixels = Export::sourcePixels(selection, shot.scale, shot.pointSize.height(), shot.image.size());
    if (pixels.isEmpty()) return;
    const QString name = shot.screen ? shot.screen->name() : QString();
    const QJsonObject record{{QStringLiteral("pantalla"), name},
                             {QStringLiteral("geometria"), toJson(shot.geometry)},
                             {QStringLiteral("pixeles"), toJson(pixels)}};
    std::optional<QString> failure = StateFolder::prepare();
    if (!failure)
        failure = FileWriter::replace(filePath(), QJsonDocument(record).toJson(QJsonDocument::Compact),
                                      {.target = FileWriter::Target::own});
    if (failure) Log::write(QStringLiteral("ultima region no guardada: ") + *failure);
}

std::optional<Region> recall() {
    if (StateFolder::check()) return std::nullopt;
    const std::optional<QByteArray> bytes = FileWriter::readOwn(filePath(), maximumBytes);
    if (!bytes) return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(*bytes).object();
    const std::optional<QRect> geometry = rectFrom(record.value(QStringLiteral("geometria")));
    const std::optional<QRect> pixels = rectFrom(record.value(QStringLiteral("pixeles")));
    if (!geometry || !pixels || !record.value(QStringLiteral("pantalla")).isString()) return std::nullopt;
    return Region{record.value(QStringLiteral("pantalla")).toString(), *geometry, *pixels};
}

}  // namespace LastRegion
