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

// The claim comes first: while the picture is made, the clipboard already holds the content that
// will serve it, which then offers exactly the encoders' bytes.
TEST(ClipboardImageTest, TheClipboardIsClaimedBeforeThePictureIsMade) {
    const QImage picture = testPicture(64, 48, QImage::Format_RGB32, false);
    bool claimedFirst = false;
    const std::optional<ClipboardCopy> copied = copyToClipboard(picture.size(), [&] {
        claimedFirst = qobject_cast<const ClipboardImage*>(QGuiApplication::clipboard()->mimeData()) != nullptr;
        return std::optional<QImage>(picture);
    });
    ASSERT_TRUE(copied);
    EXPECT_TRUE(claimedFirst);
    EXPECT_TRUE(copied->taken);
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    const QByteArray png = PngEncoder::encode(picture).value();
    EXPECT_EQ(offered->data(QStringLiteral("image/png")), png);
    EXPECT_EQ(copied->pngBytes, png.size());
    EXPECT_EQ(offered->data(QStringLiteral("image/tiff")), TiffEncoder::encode(picture).value());
}

// A size no encoder takes is refused before the claim, whatever was copied before staying; a
// picture that does not come, or comes at another size, after the claim leaves nothing to paste.
TEST(ClipboardImageTest, ACopyThatCannotBeMadeIsReportedAndOffersNothing) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto offersPng = [clipboard] {
        const QMimeData* data = clipboard->mimeData();
        return data && data->hasFormat(QStringLiteral("image/png"));
    };
    clipboard->setText(QStringLiteral("before"));
    bool rendered = false;
    EXPECT_FALSE(copyToClipboard(QSize(0, 10), [&] {
        rendered = true;
        return std::optional<QImage>();
    }));
    EXPECT_FALSE(rendered);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    const QImage picture = testPicture(8, 8, QImage::Format_RGB32, false);
    EXPECT_FALSE(copyToClipboard(picture.size(), [] { return std::optional<QImage>(); }));
    EXPECT_FALSE(offersPng());
    EXPECT_FALSE(copyToClipboard(QSize(9, 8), [&] { return std::optional<QImage>(picture); }));
    EXPECT_FALSE(offersPng());
}
