#include "l10n/L10n.h"

#include "l10n/StringTables.h"

#include <QLocale>
#include <QtGlobal>
#include <array>
#include <utility>

namespace L10n {
namespace {

constexpr std::array<std::pair<Lang, QStringView>, 6> kCodes{{
    {Lang::es, u"es"},
    {Lang::en, u"en"},
    {Lang::it, u"it"},
    {Lang::fr, u"fr"},
    {Lang::de, u"de"},
    {Lang::pt, u"pt"},
}};

// Spanish needs no table: its texts are the keys.
Tables buildTables(std::span<const TextRow> rows) {
    Tables tables;
    for (const auto& [language, languageCode] : kCodes) {
        if (language == Lang::es) continue;
        Texts& texts = tables[language];
        for (const TextRow& row : rows) {
            const QStringView text = row[static_cast<std::size_t>(language)];
            if (!text.isEmpty()) texts.insert(row[0].toString(), text.toString());
        }
    }
    return tables;
}

QString textIn(const Tables& tables, Lang language, const QString& key) {
    const auto found = tables.find(language);
    if (found == tables.end()) return {};
    return found->second.value(key);
}

}  // namespace

QUrl base() {
    static const QUrl address = [] {
        const QString text = QStringLiteral(GLIMMERLY_WEB_BASE);
        std::optional<QUrl> url = baseAddress(text);
        if (!url) qFatal("The website's base address \"%s\" is not an absolute URL ending in \"/\"", qPrintable(text));
        return *url;
    }();
    return address;
}

QString t(const QString& key) { return translate(lang(), key); }

Lang lang() {
    static const Lang chosen = chooseLang(qEnvironmentVariable("GLIMMERLY_IDIOMA"), QLocale::system().uiLanguages());
    return chosen;
}

QUrl web() {
    static const QUrl url = webFor(lang(), base());
    return url;
}

QUrl legal() {
    static const QUrl url = legalFor(lang(), base());
    return url;
}

QUrl cafe() {
    static const QUrl url = cafeFor(base());
    return url;
}

const Tables& table() {
    static const Tables tables = buildTables(mainRows());
    return tables;
}

const Tables& extra() {
    static const Tables tables = buildTables(extraRows());
    return tables;
}

QString code(Lang language) {
    for (const auto& [candidate, candidateCode] : kCodes)
        if (candidate == language) return candidateCode.toString();
    return {};
}

std::optional<Lang> langFromCode(const QString& text) {
    for (const auto& [language, languageCode] : kCodes)
        if (text == languageCode) return language;
    return std::nullopt;
}

Lang chooseLang(const QString& forced, const QStringList& preferred) {
    if (const auto language = langFromCode(forced)) return *language;
    for (const QString& identifier : preferred)
        if (const auto language = langFromCode(identifier.left(2).toLower())) return *language;
    return Lang::en;
}

QString translate(Lang language, const QString& key) { return lookup(extra(), table(), language, key); }

QString lookup(const Tables& extraTables, const Tables& mainTables, Lang language, const QString& key) {
    if (language == Lang::es) return key;
    const std::array<std::pair<const Tables*, Lang>, 4> order{{
        {&extraTables, language},
        {&mainTables, language},
        {&extraTables, Lang::en},
        {&mainTables, Lang::en},
    }};
    for (const auto& [tables, inLanguage] : order) {
        QString text = textIn(*tables, inLanguage, key);
        if (!text.isEmpty()) return text;
    }
    return key;
}

std::optional<QUrl> baseAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.path().endsWith(u'/') || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    return url;
}

QUrl webFor(Lang language, const QUrl& baseUrl) {
    if (language == Lang::es) return baseUrl;
    return baseUrl.resolved(QUrl(code(language) + u'/'));
}

QUrl legalFor(Lang language, const QUrl& baseUrl) {
    return webFor(language, baseUrl).resolved(QUrl(QStringLiteral("aviso-legal")));
}

QUrl cafeFor(const QUrl& baseUrl) { return baseUrl.resolved(QUrl(QStringLiteral("cafe"))); }

}  // namespace L10n
