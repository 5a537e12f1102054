#include "editor/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

namespace Blur {
namespace {

// The radius is 5 points plus one per point of thickness.
constexpr double baseRadius = 5;
// A blurred area narrower or lower than this paints nothing, as a pixelated one.
constexpr double smallestArea = 2;
// The reduced image keeps this many pixels per standard deviation.
constexpr double pixelsPerSigma = 1;
// The Gaussian reaches this many standard deviations: the source is read this far around the area.
constexpr double reachInSigmas = 3;
// Three box passes each way approach a Gaussian within a few per cent.
constexpr int boxPasses = 3;
// Blurred areas kept for repainting (the editor repaints them at every change nearby).
constexpr std::size_t keptResults = 8;

// One box pass of half-width r along each row of a 32-bit image, edges extended: a running sum
// of each channel over the window.
void boxPassRows(QImage& image, int r) {
    const int w = image.width(), window = 2 * r + 1;
    std::vector<QRgb> line(static_cast<std::size_t>(w));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::copy(row, row + w, line.begin());
        const auto at = [&](int i) { return line[static_cast<std::size_t>(std::clamp(i, 0, w - 1))]; };
        int sr = 0, sg = 0, sb = 0;
        for (int i = -r; i <= r; ++i) {
            const QRgb c = at(i);
            sr += qRed(c);
            sg += qGreen(c);
            sb += qBlue(c);
        }
        for (int x = 0; x < w; ++x) {
            row[x] = qRgb((sr + window / 2) / window, (sg + window / 2) / window, (sb + window / 2) / window);
            const QRgb in = at(x + r + 1), out = at(x - r);
            sr += qRed(in) - qRed(out);
            sg += qGreen(in) - qGreen(out);
            sb += qBlue(in) - qBlue(out);
        }
    }
}

QImage transposed(const QImage& image) {
    QImage out(image.height(), image.width(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) reinterpret_cast<QRgb*>(out.scanLine(x))[y] = row[x];
    }
    return out;
}

// The half-width of the boxes whose three passes give a standard deviation of sigma.
int boxRadius(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / boxPasses + 1);
    return std::max(0, int(std::lround((ideal - 1) / 2)));
}

struct Kept {
    qint64 capture;
    QRect source;
    double sigma;
    Blurred result;
};

// Marks are painted on the main thread only (text needs its fonts there), so the store of recent
// results needs no lock.
std::list<Kept>& kept() {
    static std::list<Kept> results;
    return results;
}

}  // namespace

double radius(double width) { return baseRadius + width; }

void forget() { kept().clear(); }

Blurred blurred(const QImage& capture, const QRect& source, double sigmaPixels) {
    std::list<Kept>& recent = kept();
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (it->capture == capture.cacheKey() && it->source == source && it->sigma == sigmaPixels) {
            recent.splice(recent.begin(), recent, it);
            return recent.front().result;
        }

    const int factor = std::max(1, int(sigmaPixels / pixelsPerSigma));
    const int reach = int(std::ceil(reachInSigmas * sigmaPixels));
    const QRect covered = source.adjusted(-reach, -reach, reach, reach) & capture.rect();
    const QImage pixels = capture.format() == QImage::Format_RGB32 || capture.format() == QImage::Format_ARGB32
                              ? capture
                              : capture.convertToFormat(QImage::Format_RGB32);
    // The covered part, read in place, averaged down by Qt's area-sampling smooth scaling.
    const QImage part(pixels.constScanLine(covered.y()) + covered.x() * 4, covered.width(), covered.height(),
                      pixels.bytesPerLine(), QImage::Format_RGB32);
    const QSize reduced((covered.width() + factor - 1) / factor, (covered.height() + factor - 1) / factor);
    QImage image = factor == 1 ? part.copy()
                               : part.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);
    const int r = boxRadius(sigmaPixels / factor);
    for (int pass = 0; pass < boxPasses; ++pass) boxPassRows(image, r);
    image = transposed(image);
    for (int pass = 0; pass < boxPasses; ++pass) boxPassRows(image, r);
    image = transposed(image);
    Blurred result{image, covered};
    recent.push_front({capture.cacheKey(), source, sigmaPixels, result});
    if (recent.size() > keptResults) recent.pop_back();
    return result;
}

void paint(QPainter& p, const Annotation& area, const PaintContext& context) {
    const QRectF r = area.rectFromPoints();
    if (r.width() < smallestArea || r.height() < smallestArea || context.capture.isNull()) return;
    const QRect source = pixelationSource(r, context.scale, context.viewHeight, context.capture.size());
    if (source.isEmpty()) return;
    const Blurred b = blurred(context.capture, source, radius(area.width) / 2 * context.scale);
    // The covered pixels in view coordinates: x from the left, y up from the view's bottom.
    const QRectF covered(b.covered.x() / context.scale,
                         context.viewHeight - b.covered.bottom() / context.scale - 1 / context.scale,
                         b.covered.width() / context.scale, b.covered.height() / context.scale);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.translate(covered.left(), covered.bottom());  // QRectF's bottom() is the top edge in view coordinates
    p.scale(1, -1);
    p.drawImage(QRectF(0, 0, covered.width(), covered.height()), b.image);
    p.restore();
}

}  // namespace Blur
