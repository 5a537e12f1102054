#include "editor/LastRegion.h"

#include "editor/Export.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace LastRegion {

namespace {

QJsonArray toJson(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

std::optional<QRect> rectFrom(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4) return std::nullopt;
    for (const QJsonValue v : a)
        if (!v.isDouble() || v.toDouble() != double(v.toInt())) return std::nullopt;
    const QRect r(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    return r.width() > 0 && r.height() > 0 ? std::optional<QRect>(r) : std::nullopt;
}

}  // namespace

QString filePath() { return XdgPaths::stateHome() + QStringLiteral("/Glimmerly/ultima-region.json"); }

void remember(const ScreenShot& shot, const QRectF& selection) {
    const QRect pixels = Export::sourcePixels(selection, shot.scale, shot.pointSize.height(), shot.image.size());
    if (pixels.isEmpty()) return;
    const QString name = shot.screen ? shot.screen->name() : QString();
    const QJsonObject record{{QStringLiteral("pantalla"), name},
                             {QStringLiteral("geometria"), toJson(shot.geometry)},
                             {QStringLiteral("pixeles"), toJson(pixels)}};
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
    file.commit();
}

std::optional<Region> recall() {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(file.read(4096)).object();
    const std::optional<QRect> geometry = rectFrom(record.value(QStringLiteral("geometria")));
    const std::optional<QRect> pixels = rectFrom(record.value(QStringLiteral("pixeles")));
    if (!geometry || !pixels || !record.value(QStringLiteral("pantalla")).isString()) return std::nullopt;
    return Region{record.value(QStringLiteral("pantalla")).toString(), *geometry, *pixels};
}

}  // namespace LastRegion
