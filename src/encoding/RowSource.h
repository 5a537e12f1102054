#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

// The rows of an image as the 8-bit samples an image file stores: R, G, B and, unless every pixel
// is opaque, A. Both encoders read their pixels through this, one row at a time, from any thread.
class RowSource {
public:
    // What the alpha-carrying rows hold in their colour samples.
    enum class Alpha { Straight, AsStored };

    // Null images and rows wider than 4 GiB give nothing. Formats other than
    // RGB32, ARGB32 and ARGB32_Premultiplied are converted first; the opacity scan runs on the
    // band pool with up to `threads` threads (0: all).
    static std::optional<RowSource> of(const QImage& image, int threads = 0);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // 3 for an opaque image, 4 when some pixel is translucent.
    int channels() const { return channels_; }
    qsizetype rowBytes() const { return qsizetype(width()) * channels_; }
    // Whether the colour samples are stored multiplied by alpha.
    bool premultiplied() const { return premultiplied_; }
    const QImage& image() const { return image_; }

    // Writes row y as rowBytes() bytes to out. With Alpha::Straight premultiplied colour is divided
    // by alpha (exactly inverting Qt's premultiplication); AsStored writes it as it is held.
    void write(int y, std::uint8_t* out, Alpha alpha = Alpha::Straight) const;

private:
    RowSource(QImage image, int channels);

    QImage image_;
    int channels_;
    bool premultiplied_;
};
