#include "update/Updater.h"
#include "update/Version.h"

#include <gtest/gtest.h>

namespace {

TEST(OfferTest, TheOfferNamesBothVersionsAndShowsTheNotesInTheLanguageOrInEnglish) {
    Manifest manifest;
    manifest.version = QStringLiteral("9.0.0");
    manifest.novedades = {{QStringLiteral("en"), QStringLiteral("Faster captures.")},
                          {QStringLiteral("es"), QStringLiteral("Capturas más rápidas.")}};
    EXPECT_EQ(Updater::offerTitle(manifest, Lang::fr),
              QStringLiteral("Une nouvelle version de Glimmerly est disponible (9.0.0)"));
    EXPECT_EQ(Updater::offerText(manifest, Lang::fr),
              QStringLiteral(
                  "Faster captures.\n\nTu as la %1. Elle s'installe toute seule en quelques secondes et se rouvre.")
                  .arg(Updater::current()));
    EXPECT_TRUE(
        Updater::offerText(manifest, Lang::es).startsWith(QStringLiteral("Capturas más rápidas.\n\nTienes la ")));

    manifest.novedades.clear();
    EXPECT_EQ(
        Updater::offerText(manifest, Lang::en),
        QStringLiteral("You have %1. It installs itself in a few seconds and opens again.").arg(Updater::current()))
        << "without notes the text is only the sentence";
}

}  // namespace
