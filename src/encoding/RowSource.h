#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <vector>

// The rows of an image as the 8-bit samples an image file stores: R, G, B and, unless every pixel
// is opaque, A. Both encoders read their pixels through this, one row at a time, from any thread.
// The image may have patches: pixels of their own that stand for the image's over rectangles of
// it, so that a picture that differs from a large image in a few places is encoded without a copy
// of the whole.
class RowSource {
public:
    // What the alpha-carrying rows hold in their colour samples.
    enum class Alpha { Straight, AsStored };

    struct Patch {
        QPoint at;      // where the patch's top-left pixel lies in the image
        QImage pixels;  // what the image shows there instead of its own
    };

    // Null images and rows wider than 4 GiB give nothing. Formats other than
    // RGB32, ARGB32 and ARGB32_Premultiplied are converted first; the opacity scan runs on the
    // band pool with up to `threads` threads (0: all).
    static std::optional<RowSource> of(const QImage& image, int threads = 0);
    // The same, with the patches over the image. Nothing when a patch does not lie wholly inside
    // the image or overlaps another (whose pixels would then be ambiguous).
    static std::optional<RowSource> of(const QImage& image, std::vector<Patch> patches, int threads = 0);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // 3 for an opaque image, 4 when some pixel is translucent.
    int channels() const { return channels_; }
    qsizetype rowBytes() const { return qsizetype(width()) * channels_; }
    // Whether the colour samples are stored multiplied by alpha.
    bool premultiplied() const { return premultiplied_; }
    // The image under the patches, which also carries the picture's density.
    const QImage& image() const { return image_; }
    const std::vector<Patch>& patches() const { return patches_; }

    // Writes row y as rowBytes() bytes to out. With Alpha::Straight premultiplied colour is divided
    // by alpha (exactly inverting Qt's premultiplication); AsStored writes it as it is held.
    void write(int y, std::uint8_t* out, Alpha alpha = Alpha::Straight) const;

private:
    RowSource(QImage image, std::vector<Patch> patches, int channels);
    void writePixels(const QRgb* row, int count, std::uint8_t* out, Alpha alpha) const;

    QImage image_;
    std::vector<Patch> patches_;
    int channels_;
    bool premultiplied_;
};
