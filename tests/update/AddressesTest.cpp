#include "update/Addresses.h"

#include <gtest/gtest.h>

namespace {

const QUrl kBase(QStringLiteral("https://glimmerly.example/"));

TEST(AddressesTest, TheManifestLivesOnTheWebsiteUnlessTheSettingNamesAnother) {
    EXPECT_EQ(Updater::manifestUrlFor(std::nullopt, kBase),
              QUrl(QStringLiteral("https://glimmerly.example/actualizacion.json")));
    EXPECT_EQ(Updater::manifestUrlFor(std::nullopt, QUrl(QStringLiteral("https://example.org/app/"))),
              QUrl(QStringLiteral("https://example.org/app/actualizacion.json")));
    for (const char* allowed :
         {"https://feed.example.net/beta.json", "http://127.0.0.1:8123/a.json", "http://[::1]/a.json"})
        EXPECT_EQ(Updater::manifestUrlFor(QString::fromLatin1(allowed), kBase), QUrl(QString::fromLatin1(allowed)));
}

TEST(AddressesTest, AnOverrideTheUpdaterMayNotReachGivesNoAddress) {
    for (const char* refused : {"", "not a url", "feed.json", "/etc/passwd", "file:///tmp/a.json",
                                "ftp://example.org/a.json", "http://example.org/a.json", "http://localhost/a.json",
                                "http://10.0.0.1/a.json", "https://user:pw@example.org/a.json", "https:///a.json"})
        EXPECT_TRUE(Updater::manifestUrlFor(QString::fromLatin1(refused), kBase).isEmpty()) << refused;
}

TEST(AddressesTest, TheSignatureSitsNextToTheManifest) {
    struct Case {
        const char* manifest;
        const char* signature;
    };
    const Case cases[] = {
        {"https://glimmerly.example/actualizacion.json", "https://glimmerly.example/actualizacion.sig"},
        {"https://a.example/x/feed", "https://a.example/x/feed.sig"},
        {"https://a.example/x.y/feed.v2.json?k=1", "https://a.example/x.y/feed.v2.sig?k=1"},
        {"https://a.example/.json", "https://a.example/.json.sig"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Updater::signatureURL(QUrl(QString::fromLatin1(c.manifest))).toString(),
                  QString::fromLatin1(c.signature));
}

}  // namespace
