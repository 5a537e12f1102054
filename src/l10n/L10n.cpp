#include "l10n/L10n.h"

// Placeholder until the string tables land: every lookup answers the Spanish key.
namespace L10n {
QString t(const QString& key) { return key; }
Lang lang() { return Lang::es; }
QUrl web() { return QUrl(QStringLiteral(GLIMMERLY_WEB_BASE)); }
QUrl legal() { return web().resolved(QUrl(QStringLiteral("aviso-legal"))); }
QUrl cafe() { return web().resolved(QUrl(QStringLiteral("cafe"))); }
std::optional<Lang> langFromCode(const QString&) { return std::nullopt; }
Lang chooseLang(const QString&, const QStringList&) { return Lang::en; }
QString translate(Lang, const QString& key) { return key; }
QUrl webFor(Lang, const QUrl& base) { return base; }
} // namespace L10n
