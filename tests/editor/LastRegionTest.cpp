#include "editor/LastRegion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LastRegionTest, RemembersTheSelectionInCapturePixelsAndRefusesDamagedFiles) {
    const QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    EXPECT_FALSE(LastRegion::recall()) << "none yet";

    ScreenShot shot;
    shot.scale = 2;
    shot.pointSize = QSizeF(400, 300);
    shot.geometry = QRect(400, 0, 400, 300);
    shot.image = QImage(800, 600, QImage::Format_RGB32);
    // View coordinates, y up: 100 points from the bottom, 50 high.
    LastRegion::remember(shot, QRectF(10, 100, 30, 50));
    const std::optional<LastRegion::Region> region = LastRegion::recall();
    ASSERT_TRUE(region);
    EXPECT_EQ(region->geometry, shot.geometry);
    EXPECT_EQ(region->pixels, QRect(20, 300, 60, 100));

    // A far edge past the largest int is no rectangle either.
    for (const QByteArray& damaged :
         {QByteArray("{"), QByteArray(R"({"pantalla":"A","geometria":[0,0,1,1]})"),
          QByteArray(R"({"pantalla":"A","geometria":[0,0,1,1],"pixeles":[0,0,-5,1]})"),
          QByteArray(R"({"pantalla":"A","geometria":[0,0,1,1],"pixeles":[2147483647,0,100,100]})"),
          QByteArray(R"({"pantalla":"A","geometria":[0,0,1,1],"pixeles":[1000,700,2147483647,2147483647]})")}) {
        QFile file(LastRegion::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        EXPECT_FALSE(LastRegion::recall()) << damaged.constData();
    }
    qunsetenv("XDG_STATE_HOME");
}
