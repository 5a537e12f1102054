#include "encoding/ClipboardImage.h"

#include "encoding/PngEncoder.h"
#include "encoding/TiffEncoder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

// The picture this process last put on the clipboard and the object that offers it there. The
// object is only compared, never followed: the clipboard deletes it when it likes, and clears it
// here as it goes.
struct OnClipboard {
    std::shared_ptr<const void> picture;
    const QMimeData* offer = nullptr;
};

OnClipboard& onClipboard() {
    static OnClipboard held;
    return held;
}

void dropPicture() {
    onClipboard().picture.reset();
    onClipboard().offer = nullptr;
}

// Drops the picture once the clipboard offers something else: another program's copy, or nothing.
// Qt 6.4's Wayland clipboard goes on answering with this process's object after another program
// took the selection; there the picture stays until the next copy here.
void watch(QClipboard* clipboard) {
    static QPointer<QClipboard> watched;
    if (watched == clipboard) return;
    watched = clipboard;
    QObject::connect(clipboard, &QClipboard::changed, clipboard, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && clipboard->mimeData(QClipboard::Clipboard) != onClipboard().offer)
            dropPicture();
    });
}

}  // namespace

std::unique_ptr<ClipboardImage> ClipboardImage::of(const QImage& image) {
    if (!TiffEncoder::canEncode(image)) return nullptr;
    std::optional<RowSource> pixels = RowSource::of(image);
    std::optional<QByteArray> png = pixels ? PngEncoder::encode(*pixels) : std::nullopt;
    if (!png) return nullptr;
    return holding(std::move(*png), std::move(pixels));
}

std::unique_ptr<ClipboardImage> ClipboardImage::holding(QByteArray png, std::optional<RowSource> pixels) {
    // Not make_shared: an object the clipboard keeps holds the control block through its weak
    // pointer, which would then keep the picture's own storage too.
    std::shared_ptr<Picture> picture(new Picture{std::move(png), std::move(pixels), std::nullopt});
    return offering(std::move(picture));
}

std::unique_ptr<ClipboardImage> ClipboardImage::offering(std::shared_ptr<Picture> picture) {
    return std::unique_ptr<ClipboardImage>(new ClipboardImage(std::move(picture)));
}

ClipboardImage::ClipboardImage(std::shared_ptr<Picture> picture) : owned_(std::move(picture)), picture_(owned_) {}

ClipboardImage::~ClipboardImage() {
    if (onClipboard().offer == this) dropPicture();
}

QByteArray ClipboardImage::png() const {
    const std::shared_ptr<Picture> picture = picture_.lock();
    return picture ? picture->png : QByteArray();
}

QByteArray ClipboardImage::tiff() const {
    const std::shared_ptr<Picture> picture = picture_.lock();
    if (!picture) return {};
    if (!picture->tiff) {
        picture->tiff = picture->pixels ? TiffEncoder::encode(*picture->pixels).value_or(QByteArray()) : QByteArray();
        // The pixels are only needed for this one encoding.
        picture->pixels.reset();
    }
    return *picture->tiff;
}

QStringList ClipboardImage::formats() const { return holdsPicture() ? QStringList{pngType, tiffType} : QStringList(); }

bool ClipboardImage::hasFormat(const QString& mimeType) const {
    return holdsPicture() && (mimeType == pngType || mimeType == tiffType);
}

QVariant ClipboardImage::retrieveData(const QString& mimeType, QMetaType type) const {
    Q_UNUSED(type);
    if (mimeType == pngType && holdsPicture()) return png();
    if (mimeType == tiffType) {
        const QByteArray bytes = tiff();
        if (!bytes.isEmpty()) return bytes;
    }
    return {};
}

void ClipboardImage::setContent(QByteArray png, RowSource pixels) {
    const std::shared_ptr<Picture> picture = picture_.lock();
    if (!picture) return;
    picture->png = std::move(png);
    picture->pixels = std::move(pixels);
}

std::optional<ClipboardCopy> copyRowsToClipboard(QSize size, const std::function<std::optional<RowSource>()>& render) {
    if (!PngEncoder::canEncode(size) || !TiffEncoder::canEncode(size)) return std::nullopt;
    std::unique_ptr<ClipboardImage> data = ClipboardImage::holding(QByteArray(), std::nullopt);
    // The clipboard owns the object from here on, taken or not; should it delete it meanwhile, the
    // picture is gone with it.
    const QPointer<ClipboardImage> offered = data.get();
    const bool taken = putOnClipboard(std::move(data));
    std::optional<RowSource> pixels = render();
    std::optional<QByteArray> png = pixels && QSize(pixels->width(), pixels->height()) == size
                                        ? PngEncoder::encode(*pixels)
                                        : std::optional<QByteArray>();
    if (!png) {
        if (taken) QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        return std::nullopt;
    }
    const qsizetype bytes = png->size();
    if (offered) offered->setContent(std::move(*png), std::move(*pixels));
    return ClipboardCopy{bytes, taken};
}

std::optional<ClipboardCopy> copyToClipboard(QSize size, const std::function<std::optional<QImage>()>& render) {
    return copyRowsToClipboard(size, [&render]() -> std::optional<RowSource> {
        const std::optional<QImage> image = render();
        return image ? RowSource::of(*image) : std::nullopt;
    });
}

std::optional<ClipboardCopy> copyToClipboard(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    return copyToClipboard(image.size(), [&image] { return std::optional<QImage>(image); });
}

bool putOnClipboard(std::unique_ptr<ClipboardImage> data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !data) return false;
    watch(clipboard);
    ClipboardImage* offered = data.get();
    // The picture before goes now, whatever the clipboard does with the object that offered it.
    onClipboard().picture = std::move(data->owned_);
    onClipboard().offer = offered;
    // From here on the clipboard deletes the object when it likes; it must have no parent.
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    const bool taken = clipboard->mimeData(QClipboard::Clipboard) == offered;
    if (!taken && onClipboard().offer == offered) dropPicture();
    return taken;
}
