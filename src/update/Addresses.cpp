#include "update/Addresses.h"

#include "l10n/L10n.h"
#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"

#include <QHostAddress>

namespace Updater {

QUrl manifestURL() {
    std::optional<QString> override;
    const auto store = SettingsStore::open();
    const QVariant value = store->value(DefaultsKeys::updateUrl);
    if (value.isValid() && value.typeId() == QMetaType::QString) override = value.toString();
    return manifestUrlFor(override, L10n::base());
}

QUrl manifestUrlFor(const std::optional<QString>& override, const QUrl& base) {
    if (override) {
        const QUrl url(*override, QUrl::StrictMode);
        return reachable(url) ? url : QUrl();
    }
    return base.resolved(QUrl(QStringLiteral("actualizacion.json")));
}

QUrl signatureURL(const QUrl& manifest) {
    QString path = manifest.path();
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot at the start of the last segment begins a hidden name, not an extension.
    if (dot > slash + 1) path.truncate(dot);
    QUrl url = manifest;
    url.setPath(path + QStringLiteral(".sig"));
    return url;
}

bool reachable(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https") return true;
    if (scheme != u"http") return false;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

}  // namespace Updater
