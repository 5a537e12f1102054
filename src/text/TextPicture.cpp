#include "text/TextPicture.h"

#include <cstdint>

namespace TextPicture {

namespace {

// A picture whose mean grey lies below this is light text on a dark ground.
constexpr double darkGround = 128;

double meanGrey(const QImage& grey) {
    std::uint64_t sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) sum += row[x];
    }
    return double(sum) / double(std::max<qint64>(1, qint64(grey.width()) * grey.height()));
}

}  // namespace

int enlargement(double scale) { return scale < 1.5 ? 2 : 1; }

QImage prepare(const QImage& picture, double scale) {
    if (picture.isNull()) return {};
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    grey.setDevicePixelRatio(1);
    if (meanGrey(grey) < darkGround) grey.invertPixels();
    const int factor = enlargement(scale);
    if (factor == 1) return grey;
    return grey.scaled(grey.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace TextPicture
