#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <optional>

// The six interface languages in their fixed order; the raw value is the two-letter code.
enum class Lang { es, en, it, fr, de, pt };

// Every text the program shows goes through t(): the Spanish text is the key, and five tables map it
// to English, Italian, French, German and Portuguese. The language is chosen once per process.
namespace L10n {

QString t(const QString& key);

Lang lang();
// The product website's base address, set when the program is built; the pages below live under it.
QUrl base();
QUrl web();
QUrl legal();
QUrl cafe();

// Key text to translated text, per language; Spanish has no entry because its texts are the keys.
using Texts = QHash<QString, QString>;
using Tables = std::map<Lang, Texts>;
const Tables& table();
const Tables& extra();

// The pieces of the choice, exposed so that tests can walk every branch without a new process.
QString code(Lang lang);
std::optional<Lang> langFromCode(const QString& code);
Lang chooseLang(const QString& forced, const QStringList& preferred);
QString translate(Lang lang, const QString& key);
QString lookup(const Tables& extra, const Tables& table, Lang lang, const QString& key);

// The website's base address must be absolute, end in "/" and carry no query or fragment.
std::optional<QUrl> baseAddress(const QString& text);
QUrl webFor(Lang lang, const QUrl& base);
QUrl legalFor(Lang lang, const QUrl& base);
QUrl cafeFor(const QUrl& base);

}  // namespace L10n
