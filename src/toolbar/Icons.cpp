#include "toolbar/Icons.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

// The resources live in this static library; a reference from here keeps them in every program
// that uses the icons.
static void initResources() { Q_INIT_RESOURCE(toolbar); }

namespace Icons {

namespace {

const QString& folder() {
    static const QString path = [] {
        initResources();
        return QStringLiteral(":/toolbar/icons/");
    }();
    return path;
}

QString fileOf(const QString& symbol) { return folder() + symbol + QStringLiteral(".svg"); }

}  // namespace

QStringList symbols() {
    QStringList names;
    for (const QString& file : QDir(folder()).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

bool exists(const QString& symbol) { return QFile::exists(fileOf(symbol)); }

QImage tinted(const QString& symbol, const QColor& color, double scale, double side) {
    static QHash<QString, QImage> made;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(symbol).arg(color.rgba(), 0, 16).arg(scale).arg(side);
    if (const auto found = made.constFind(key); found != made.constEnd()) return *found;

    QSvgRenderer renderer(fileOf(symbol));
    if (!renderer.isValid()) return {};
    const int pixels = int(std::lround(side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(scale);
    made.insert(key, image);
    return image;
}

}  // namespace Icons
