#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

class RowSource;

// A PNG writer built for the copy's latency. The image is cut into bands of rows, each band is
// filtered and deflated on its own thread (ISA-L, level 1) into a raw deflate stream ending on a
// byte boundary, and the bands are joined into one valid zlib stream, one IDAT chunk per band.
// Opaque images are written as 8-bit RGB, others as 8-bit RGBA with straight alpha; the pixel
// density of the image goes into a pHYs chunk. The band layout depends only on the image, so the
// bytes do not depend on the number of threads.
namespace PngEncoder {

// How each row's prediction filter is chosen.
enum class Filtering {
    Up,        // always Up: the cheapest, and good on screen content
    Sub,       // always Sub
    Paeth,     // always Paeth
    Adaptive,  // per row, whichever of Sub, Up and Paeth gives the smallest sum of residues
};

struct Options {
    // Threads used at most; 0 means one per core.
    int threads = 0;
    Filtering filtering = Filtering::Up;
};

// Whether encode takes an image of this size (a failing format conversion aside): it is not
// empty, and one row fits the compressor's input count.
bool canEncode(QSize size);

// The PNG file of the image; nothing for a null image or when compression fails.
std::optional<QByteArray> encode(const QImage& image, Options options = {});
// The same for the rows of a source (an image with patches over it); options.threads bounds the
// encoding's threads only.
std::optional<QByteArray> encode(const RowSource& source, Options options = {});

}  // namespace PngEncoder
