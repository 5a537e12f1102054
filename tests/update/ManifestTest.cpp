#include "update/Manifest.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kGood = R"({"version":"1.4.2","novedades":{"es":"Arreglos","en":"Fixes","fr":""},
  "mac":{"url":"https://glimmerly.example/Glimmerly.dmg","sha256":"AB"},
  "linux":{"url":"https://glimmerly.example/Glimmerly-1.4.2.tar","sha256":"ab12"},"otro":1})";

TEST(ManifestTest, DecodesTheVersionNotesAndThisHostsDownload) {
    const std::optional<Manifest> manifest = Manifest::decode(kGood);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, QStringLiteral("1.4.2"));
    EXPECT_EQ(manifest->download.url, QStringLiteral("https://glimmerly.example/Glimmerly-1.4.2.tar"));
    EXPECT_EQ(manifest->download.sha256, QStringLiteral("ab12"));
}

TEST(ManifestTest, EveryKeyIsRequiredWithItsType) {
    const char* bad[] = {
        "",
        "[]",
        "{\"version\":\"1\",\"novedades\":{}}",  // no "linux" item (a "mac" one does not stand in)
        "{\"version\":\"1\",\"novedades\":{},\"mac\":{\"url\":\"u\",\"sha256\":\"s\"}}",
        "{\"novedades\":{},\"linux\":{\"url\":\"u\",\"sha256\":\"s\"}}",
        "{\"version\":1,\"novedades\":{},\"linux\":{\"url\":\"u\",\"sha256\":\"s\"}}",
        "{\"version\":\"1\",\"linux\":{\"url\":\"u\",\"sha256\":\"s\"}}",
        "{\"version\":\"1\",\"novedades\":[],\"linux\":{\"url\":\"u\",\"sha256\":\"s\"}}",
        "{\"version\":\"1\",\"novedades\":{\"es\":1},\"linux\":{\"url\":\"u\",\"sha256\":\"s\"}}",
        "{\"version\":\"1\",\"novedades\":{},\"linux\":{\"sha256\":\"s\"}}",
        "{\"version\":\"1\",\"novedades\":{},\"linux\":{\"url\":\"u\"}}",
        "{\"version\":\"1\",\"novedades\":{},\"linux\":{\"url\":\"u\",\"sha256\":5}}",
        "{\"version\":\"1\",\"novedades\":{},\"linux\":\"u\"}",
    };
    for (const char* json : bad) EXPECT_FALSE(Manifest::decode(json)) << json;
    EXPECT_TRUE(Manifest::decode("{\"version\":\"1\",\"novedades\":{},\"linux\":{\"url\":\"u\",\"sha256\":\"s\"}}"));
}

TEST(ManifestTest, NotesFallBackToEnglishThenToNothing) {
    const Manifest manifest = *Manifest::decode(kGood);
    EXPECT_EQ(manifest.notas(Lang::es), QStringLiteral("Arreglos"));
    EXPECT_EQ(manifest.notas(Lang::de), QStringLiteral("Fixes"));
    EXPECT_EQ(manifest.notas(Lang::fr), QString()) << "an empty entry stays empty";
    Manifest none = manifest;
    none.novedades.remove(QStringLiteral("en"));
    EXPECT_EQ(none.notas(Lang::it), QString());
}

}  // namespace
