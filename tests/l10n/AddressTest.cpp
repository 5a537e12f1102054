#include "l10n/L10n.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressTest, EveryLanguageHasItsHomeAndLegalPagesAndOneCoffeePage) {
    const QUrl base(QStringLiteral("https://example.org/"));
    struct Case {
        Lang language;
        const char* web;
        const char* legal;
    };
    const Case cases[] = {
        {Lang::es, "https://example.org/", "https://example.org/aviso-legal"},
        {Lang::en, "https://example.org/en/", "https://example.org/en/aviso-legal"},
        {Lang::it, "https://example.org/it/", "https://example.org/it/aviso-legal"},
        {Lang::fr, "https://example.org/fr/", "https://example.org/fr/aviso-legal"},
        {Lang::de, "https://example.org/de/", "https://example.org/de/aviso-legal"},
        {Lang::pt, "https://example.org/pt/", "https://example.org/pt/aviso-legal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L10n::webFor(c.language, base).toString(), QString::fromLatin1(c.web));
        EXPECT_EQ(L10n::legalFor(c.language, base).toString(), QString::fromLatin1(c.legal));
    }
    EXPECT_EQ(L10n::cafeFor(base).toString(), QStringLiteral("https://example.org/cafe"));
}

TEST(AddressTest, BaseBelowAFolderKeepsTheFolder) {
    const QUrl base(QStringLiteral("https://example.org/apps/glimmerly/"));
    EXPECT_EQ(L10n::legalFor(Lang::fr, base).toString(),
              QStringLiteral("https://example.org/apps/glimmerly/fr/aviso-legal"));
    EXPECT_EQ(L10n::cafeFor(base).toString(), QStringLiteral("https://example.org/apps/glimmerly/cafe"));
}

TEST(AddressTest, OnlyAbsoluteAddressesEndingInASlashAreBaseAddresses) {
    for (const char* good : {"https://glimmerly.app/", "http://localhost:8080/site/"})
        EXPECT_TRUE(L10n::baseAddress(QString::fromLatin1(good))) << good;
    for (const char* bad :
         {"", "glimmerly.app/", "/site/", "https://glimmerly.app", "https://glimmerly.app/site",
          "https://glimmerly.app/?q=1", "https://glimmerly.app/#top", "https://glim merly.app/", "file:///tmp/"})
        EXPECT_FALSE(L10n::baseAddress(QString::fromLatin1(bad))) << bad;
}

TEST(AddressTest, ProcessAddressesComeFromTheConfiguredBase) {
    const QUrl base(QStringLiteral(GLIMMERLY_WEB_BASE));
    EXPECT_EQ(L10n::web(), L10n::webFor(L10n::lang(), base));
    EXPECT_EQ(L10n::legal(), L10n::legalFor(L10n::lang(), base));
    EXPECT_EQ(L10n::cafe().toString(), QStringLiteral(GLIMMERLY_WEB_BASE "cafe"));
}

}  // namespace
