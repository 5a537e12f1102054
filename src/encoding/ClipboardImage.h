#pragma once

#include "encoding/RowSource.h"

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>

// The clipboard's content after a copy: one picture offered as "image/png" and "image/tiff",
// both served as bytes encoded once, so that a paste costs no more than sending them (Qt's own
// image clipboard encodes again for every paste). The TIFF is encoded on its first request,
// which keeps it off the copy's path; most Linux applications only ever ask for the PNG.
//
// The object is light: once put on the clipboard, its picture is kept apart (see putOnClipboard)
// and dropped when the next copy takes its place or the clipboard holds another program's content,
// whether or not the clipboard ever deletes the object itself. Qt 6.4's Wayland clipboard never
// does: it keeps every object it was given until the process ends.
class ClipboardImage : public QMimeData {
    Q_OBJECT
public:
    static inline const QString pngType = QStringLiteral("image/png");
    static inline const QString tiffType = QStringLiteral("image/tiff");

    // The PNG of the image, already encoded; the TIFF is made from the image when first asked for.
    // Nothing when the image cannot be encoded as PNG or TIFF.
    static std::unique_ptr<ClipboardImage> of(const QImage& image);

    // The PNG and the pixels the TIFF is made from when asked for.
    static std::unique_ptr<ClipboardImage> holding(QByteArray png, std::optional<RowSource> pixels);
    ~ClipboardImage() override;
    ClipboardImage(const ClipboardImage&) = delete;
    ClipboardImage& operator=(const ClipboardImage&) = delete;

    // Whether the picture is still there: false once it was dropped.
    bool holdsPicture() const { return !picture_.expired(); }
    // Empty once the picture was dropped.
    QByteArray png() const;
    // The picture of content that went on the clipboard before it was made, and its PNG; nothing
    // when the picture was dropped meanwhile.
    void setContent(QByteArray png, RowSource pixels);
    // The TIFF bytes, encoding them now if no one has asked for them yet; empty once the picture
    // was dropped.
    QByteArray tiff() const;

    // Nothing once the picture was dropped.
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    struct Picture {
        QByteArray png;
        std::optional<RowSource> pixels;  // until the TIFF is made
        std::optional<QByteArray> tiff;
    };
    friend bool putOnClipboard(std::unique_ptr<ClipboardImage> data);

    explicit ClipboardImage(std::shared_ptr<Picture> picture);
    // The one place the objects are made, apart from their pictures: the objects Qt 6.4's Wayland
    // clipboard keeps to the end are known by it to the sanitizer build's leak checker.
    static std::unique_ptr<ClipboardImage> offering(std::shared_ptr<Picture> picture);

    // Its own until it goes on the clipboard, which then keeps it apart.
    std::shared_ptr<Picture> owned_;
    std::weak_ptr<Picture> picture_;
};

// Makes `data` the system clipboard's content, in place of whatever it held. The clipboard then owns the
// object; its picture, and with it the pixels, is kept until something else is copied, here or in another
// program, or the clipboard deletes the object, and the picture before it goes now. Returns whether the
// clipboard took the content (on X11: whether this process now owns the CLIPBOARD selection).
bool putOnClipboard(std::unique_ptr<ClipboardImage> data);

// What copyToClipboard did.
struct ClipboardCopy {
    qsizetype pngBytes = 0;
    bool taken = false;  // whether the clipboard took the content, as putOnClipboard tells
};

// A picture of the given size as the clipboard's one entry, offered as ClipboardImage::of offers
// it (the same bytes), but with the clipboard claimed first and the picture then made by `render`
// and encoded: on X11 the claim reaches the server, and an application waiting to paste can send
// its request, while the work runs. Requests are answered once this returns, from the event loop.
// Nothing, with the clipboard untouched, when a picture of that size cannot be encoded; should
// `render` give nothing or another size, or the encoding fail (memory running out), the clipboard
// is left empty, and nothing is returned either.
std::optional<ClipboardCopy> copyToClipboard(QSize size, const std::function<std::optional<QImage>()>& render);
// The same for a picture made as rows (an image with patches over it).
std::optional<ClipboardCopy> copyRowsToClipboard(QSize size, const std::function<std::optional<RowSource>()>& render);
// The same for a picture at hand.
std::optional<ClipboardCopy> copyToClipboard(const QImage& image);
