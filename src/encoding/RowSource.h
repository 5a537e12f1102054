#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

// The rows of an image as the 8-bit samples an image file stores: R, G, B and, unless every pixel
// is opaque, A. Both encoders read their pixels through this, one row at a time, from any thread.
// The image may have patches: pixels of their own that stand for the image's over rectangles of
// it, so that a picture that differs from a large image in a few places is encoded without a copy
// of the whole. The image under the patches may also be plain black, of a size alone, so that
// pictures side by side (the displays of a desktop) are encoded without being joined first.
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
    // An opaque black picture of the size and density (dots per metre; 0 for none) with the
    // patches over it, nothing as above; the patches are then read as Format_RGB32 images.
    static std::optional<RowSource> of(QSize size, QSize dotsPerMeter, std::vector<Patch> patches, int threads = 0);

    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // 3 for an opaque image, 4 when some pixel is translucent.
    int channels() const { return channels_; }
    qsizetype rowBytes() const { return qsizetype(width()) * channels_; }
    // Whether the colour samples are stored multiplied by alpha.
    bool premultiplied() const { return premultiplied_; }
    // The picture's density in dots per metre, 0 when it has none.
    int dotsPerMeterX() const { return dotsPerMeter_.width(); }
    int dotsPerMeterY() const { return dotsPerMeter_.height(); }
    const std::vector<Patch>& patches() const { return patches_; }

    // Writes row y as rowBytes() bytes to out. With Alpha::Straight premultiplied colour is divided
    // by alpha (exactly inverting Qt's premultiplication); AsStored writes it as it is held.
    void write(int y, std::uint8_t* out, Alpha alpha = Alpha::Straight) const;

private:
    RowSource(QSize size, QSize dotsPerMeter, QImage image, std::vector<Patch> patches, int channels);
    static std::optional<RowSource> under(QSize size, QSize dotsPerMeter, QImage image, std::vector<Patch> patches,
                                          int threads);
    void writePixels(const QRgb* row, int count, std::uint8_t* out, Alpha alpha) const;

    QSize size_;
    QSize dotsPerMeter_;
    QImage image_;  // null when the picture under the patches is black
    std::vector<Patch> patches_;
    int channels_;
    bool premultiplied_;
};
