#include "l10n/L10n.h"
#include "l10n/StringTables.h"

#include <gtest/gtest.h>

namespace {

// Small tables that give each step of the lookup order a key of its own.
const L10n::Tables kExtra{
    {Lang::en, {{"extra en", "from extra en"}, {"both", "extra en wins over main en"}}},
    {Lang::it, {{"both", "extra it"}, {"extra it", "from extra it"}}},
};
const L10n::Tables kMain{
    {Lang::en, {{"main en", "from main en"}, {"both", "main en"}, {"main it", "main en, not it"}}},
    {Lang::it, {{"both", "main it"}, {"main it", "from main it"}}},
};

TEST(LookupTest, ExtraThenMainThenEnglishThenTheKey) {
    struct Case {
        Lang language;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {Lang::it, "both", "extra it"},           {Lang::it, "extra it", "from extra it"},
        {Lang::it, "main it", "from main it"},    {Lang::it, "extra en", "from extra en"},
        {Lang::it, "main en", "from main en"},    {Lang::en, "both", "extra en wins over main en"},
        {Lang::en, "main it", "main en, not it"}, {Lang::en, "nowhere", "nowhere"},
        {Lang::fr, "main en", "from main en"},  // a language with no table at all
        {Lang::fr, "nowhere", "nowhere"},         {Lang::es, "both", "both"},
        {Lang::es, "nowhere", "nowhere"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L10n::lookup(kExtra, kMain, c.language, QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.key << " in " << L10n::code(c.language).toStdString();
}

TEST(LookupTest, SpanishAnswersEveryKeyUnchanged) {
    for (const auto& rows : {L10n::mainRows(), L10n::extraRows()})
        for (const TextRow& row : rows) EXPECT_EQ(L10n::translate(Lang::es, row[0].toString()), row[0]);
    EXPECT_EQ(L10n::translate(Lang::es, QStringLiteral("Texto que no está en ninguna tabla")),
              QStringLiteral("Texto que no está en ninguna tabla"));
}

TEST(LookupTest, RealTablesTranslateAndFallBackToTheKey) {
    EXPECT_EQ(L10n::translate(Lang::de, QStringLiteral("Cerrar")), QStringLiteral("Schließen"));
    EXPECT_EQ(L10n::translate(Lang::pt, QStringLiteral("☕ Invítame a un café")), QStringLiteral("☕ Me pague um café"));
    EXPECT_EQ(L10n::translate(Lang::en, QStringLiteral("Sin traducir")), QStringLiteral("Sin traducir"));
    // Near misses are different keys: the ellipsis is one character.
    EXPECT_EQ(L10n::translate(Lang::en, QStringLiteral("Ajustes...")), QStringLiteral("Ajustes..."));
}

}  // namespace
