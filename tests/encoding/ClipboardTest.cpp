#include "Images.h"
#include "encoding/ClipboardImage.h"
#include "encoding/PngEncoder.h"
#include "encoding/TiffEncoder.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <gtest/gtest.h>

TEST(ClipboardImageTest, OffersPngAndTiffWithTheEncodersBytes) {
    const QImage image = testPicture(301, 77, QImage::Format_ARGB32_Premultiplied, true);
    const std::unique_ptr<ClipboardImage> data = ClipboardImage::of(image);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), (QStringList{QStringLiteral("image/png"), QStringLiteral("image/tiff")}));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_TRUE(data->hasFormat(QStringLiteral("image/tiff")));
    EXPECT_FALSE(data->hasFormat(QStringLiteral("text/plain")));
    EXPECT_FALSE(data->hasImage()) << "only encoded bytes are offered, never a picture to encode per paste";

    EXPECT_EQ(data->data(QStringLiteral("image/png")), PngEncoder::encode(image).value());
    const QByteArray tiff = data->data(QStringLiteral("image/tiff"));
    EXPECT_EQ(tiff, TiffEncoder::encode(image).value());
    EXPECT_EQ(data->data(QStringLiteral("image/tiff")).constData(), tiff.constData()) << "encoded once, then shared";
    EXPECT_TRUE(data->data(QStringLiteral("text/plain")).isEmpty());
}

TEST(ClipboardImageTest, NothingForAnImageThatCannotBeEncoded) { EXPECT_FALSE(ClipboardImage::of(QImage())); }

// The offscreen platform's clipboard lives in this process; the same calls reach the X11 selection
// under xcb.
TEST(ClipboardImageTest, ClipboardKeepsTheContentUntilTheNextCopy) {
    const QImage first = testPicture(40, 30, QImage::Format_RGB32, false);
    std::unique_ptr<ClipboardImage> data = ClipboardImage::of(first);
    ASSERT_TRUE(data);
    const QByteArray png = data->png();
    QPointer<ClipboardImage> held = data.get();
    ASSERT_TRUE(putOnClipboard(std::move(data)));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(held) << "the clipboard owns the content; nothing else may delete it";

    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->data(QStringLiteral("image/png")), png);
    EXPECT_TRUE(offered->formats().contains(QStringLiteral("image/tiff")));

    ASSERT_TRUE(putOnClipboard(ClipboardImage::of(testPicture(2, 2, QImage::Format_RGB32, false))));
    EXPECT_FALSE(held) << "the previous content goes when something else is copied";
}
