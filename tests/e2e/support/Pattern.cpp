#include "Pattern.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Pattern {
namespace {

constexpr int blocks = 8;
constexpr int checkerSize = 64;
constexpr int checkerInset = 16;
constexpr int sampleStep = 23;
constexpr int tolerance = 12;

QColor blockColor(int bx, int by, int monitor, int variant) {
    const int hue = (bx * 37 + by * 91 + monitor * 53 + variant * 129) % 360;
    return QColor::fromHsv(hue, 170 + (bx + by) % 4 * 20, 200 + (bx * by) % 5 * 10);
}

}  // namespace

QRect checkerOf(const QRect& monitor) {
    return QRect(monitor.topLeft() + QPoint(checkerInset, checkerInset), QSize(checkerSize, checkerSize));
}

QImage make(const QRect& screen, const QList<QRect>& monitors, int variant) {
    QImage image(screen.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    for (qsizetype m = 0; m < monitors.size(); ++m) {
        const QRect r = monitors[m];
        for (int by = 0; by < blocks; ++by)
            for (int bx = 0; bx < blocks; ++bx) {
                const QRect block(r.x() + r.width() * bx / blocks, r.y() + r.height() * by / blocks,
                                  r.width() / blocks + 1, r.height() / blocks + 1);
                p.fillRect(block.intersected(r), blockColor(bx, by, int(m), variant));
            }
    }
    p.end();
    for (const QRect& r : monitors) {
        const QRect c = checkerOf(r);
        for (int y = c.top(); y <= c.bottom(); ++y)
            for (int x = c.left(); x <= c.right(); ++x) image.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
    }
    return image;
}

Match compare(const QImage& shot, const QImage& expected, const QRect& region) {
    struct Sample {
        QRgb s, e;
    };
    std::vector<Sample> samples;
    for (int y = region.top() + 5; y < region.bottom(); y += sampleStep)
        for (int x = region.left() + 5; x < region.right(); x += sampleStep) {
            if (checkerOf(region).adjusted(-2, -2, 2, 2).contains(x, y)) continue;
            if (shot.rect().contains(x, y) && expected.rect().contains(x, y))
                samples.push_back({shot.pixel(x, y), expected.pixel(x, y)});
        }
    if (samples.empty()) return {};
    std::vector<double> ratios;
    for (const Sample& s : samples) {
        const int e = std::max({qRed(s.e), qGreen(s.e), qBlue(s.e)});
        const int v = std::max({qRed(s.s), qGreen(s.s), qBlue(s.s)});
        if (e > 64) ratios.push_back(double(v) / e);
    }
    if (ratios.empty()) return {};
    std::nth_element(ratios.begin(), ratios.begin() + qsizetype(ratios.size() / 2), ratios.end());
    const double k = ratios[ratios.size() / 2];
    int matched = 0;
    for (const Sample& s : samples) {
        const auto near = [k](int shotChannel, int expectedChannel) {
            return std::abs(shotChannel - k * expectedChannel) <= tolerance;
        };
        matched += near(qRed(s.s), qRed(s.e)) && near(qGreen(s.s), qGreen(s.e)) && near(qBlue(s.s), qBlue(s.e));
    }
    return {double(matched) / double(samples.size()), k};
}

bool checkerIntact(const QImage& shot, const QRect& monitor, double darkening) {
    const QRect c = checkerOf(monitor);
    if (!shot.rect().contains(c)) return false;
    const double white = 255 * darkening;
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
            const int v = qGreen(shot.pixel(x, y));
            const bool expectWhite = (x + y) % 2;
            if (expectWhite ? v < white * 0.8 : v > white * 0.2) return false;
        }
    return true;
}

int differences(const QImage& image, const QImage& expected, QPoint origin) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (expected.pixel(origin + QPoint(x, y)) & 0xffffff)) ++count;
    return count;
}

}  // namespace Pattern
