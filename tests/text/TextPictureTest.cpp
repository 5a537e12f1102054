#include "text/TextPicture.h"

#include <gtest/gtest.h>

namespace {

// A ground with a dark or light bar across its middle (the "text").
QImage picture(QColor ground, QColor ink, QSize size = {40, 20}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    for (int x = 5; x < size.width() - 5; ++x) image.setPixelColor(x, size.height() / 2, ink);
    return image;
}

}  // namespace

TEST(TextPictureTest, GreyWithTheTextDarkOnLightWhateverTheGround) {
    struct Case {
        const char* name;
        QColor ground, ink;
    };
    const Case cases[] = {
        {"dark on light stays", Qt::white, QColor(0x20, 0x20, 0x20)},
        {"light on dark is inverted", QColor(0x1e, 0x1e, 0x24), QColor(0xee, 0xee, 0xee)},
        {"coloured light text on a dark blue ground", QColor(0x10, 0x20, 0x60), QColor(0xff, 0xd0, 0x40)},
    };
    for (const Case& c : cases) {
        const QImage grey = TextPicture::prepare(picture(c.ground, c.ink), 2);
        ASSERT_EQ(grey.format(), QImage::Format_Grayscale8) << c.name;
        const int ground = qGray(grey.pixel(0, 0)), text = qGray(grey.pixel(20, 10));
        EXPECT_GT(ground, 150) << c.name;
        EXPECT_LT(text, ground - 60) << c.name;
    }
}

TEST(TextPictureTest, SmallTextIsEnlargedTwiceAtScaleOneOnly) {
    const QImage source = picture(Qt::white, Qt::black, {40, 20});
    EXPECT_EQ(TextPicture::prepare(source, 1).size(), QSize(80, 40));
    EXPECT_EQ(TextPicture::prepare(source, 1.25).size(), QSize(80, 40));
    EXPECT_EQ(TextPicture::prepare(source, 2).size(), QSize(40, 20));
    EXPECT_EQ(TextPicture::prepare(source, 3).size(), QSize(40, 20));
    EXPECT_TRUE(TextPicture::prepare(QImage(), 1).isNull());
}
