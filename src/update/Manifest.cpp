#include "update/Manifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

std::optional<Item> itemFrom(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue url = object.value(QLatin1StringView("url"));
    const QJsonValue digest = object.value(QLatin1StringView("sha256"));
    if (!url.isString() || !digest.isString()) return std::nullopt;
    return Item{url.toString(), digest.toString()};
}

}  // namespace

QString Manifest::notas(Lang lang) const {
    if (const auto found = novedades.constFind(L10n::code(lang)); found != novedades.constEnd()) return *found;
    return novedades.value(QStringLiteral("en"));
}

std::optional<Manifest> Manifest::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();

    const QJsonValue version = root.value(QLatin1StringView("version"));
    const QJsonValue notes = root.value(QLatin1StringView("novedades"));
    if (!version.isString() || !notes.isObject()) return std::nullopt;
    Manifest manifest;
    manifest.version = version.toString();
    const QJsonObject notesObject = notes.toObject();
    for (auto it = notesObject.begin(); it != notesObject.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        manifest.novedades.insert(it.key(), it.value().toString());
    }
    const std::optional<Item> item = itemFrom(root.value(Updater::hostItemKey));
    if (!item) return std::nullopt;
    manifest.download = *item;
    return manifest;
}
