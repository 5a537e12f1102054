#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

class RowSource;

// A baseline TIFF writer (little-endian, one image, chunky 8-bit RGB or RGBA in strips) for the
// clipboard's second format. Opaque images are written as RGB; others as RGBA whose alpha is
// declared associated when the image holds premultiplied colour and unassociated otherwise, so
// no pixel is converted. The strips are coded in parallel.
namespace TiffEncoder {

enum class Compression {
    None,      // the samples as they are
    PackBits,  // run-length coding, which shrinks the flat grey and white areas of screen content
};

struct Options {
    // Threads used at most; 0 means one per core.
    int threads = 0;
    Compression compression = Compression::PackBits;
};

// The TIFF file of the image; nothing for a null image or one whose file would pass 4 GiB.
std::optional<QByteArray> encode(const QImage& image, Options options = {});
// The same for the rows of a source (an image with patches over it); options.threads bounds the
// encoding's threads only.
std::optional<QByteArray> encode(const RowSource& source, Options options = {});

// Whether encode() will give a file for this image, without encoding it.
bool canEncode(const QImage& image);
// The same for any image of this size.
bool canEncode(QSize size);

}  // namespace TiffEncoder
