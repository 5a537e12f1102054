#include "app/TrayIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// StatusNotifierItem hosts are sent QIcon::name(): it must be the themed name even when this process
// finds no theme with it (as in a bundle or the build tree), and the pixels must be the two-tone glyph.
TEST(TrayIconTest, CarriesItsThemeNameAndDrawsBothTones) {
    const QIcon icon = TrayIcon::make();
    EXPECT_EQ(icon.name(), TrayIcon::themeName());
    for (int size : {16, 22, 48}) {
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_FALSE(image.isNull());
        bool light = false, dark = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qAlpha(c) < 250) continue;
                light = light || qGray(c) > 220;
                dark = dark || qGray(c) < 50;
            }
        EXPECT_TRUE(light && dark) << size;
    }
}

}  // namespace
