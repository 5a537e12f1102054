#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The six interface languages in their fixed order; the raw value is the two-letter code.
enum class Lang { es, en, it, fr, de, pt };

// Every text the program shows goes through t(): the Spanish text is the key, and five tables map it
// to English, Italian, French, German and Portuguese. The language is chosen once per process.
namespace L10n {

QString t(const QString& key);

Lang lang();
QUrl web();
QUrl legal();
QUrl cafe();

// The pieces of the choice, exposed so that tests can walk every branch without a new process.
std::optional<Lang> langFromCode(const QString& code);
Lang chooseLang(const QString& forced, const QStringList& preferred);
QString translate(Lang lang, const QString& key);
QUrl webFor(Lang lang, const QUrl& base);

} // namespace L10n
