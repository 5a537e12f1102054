#include "app/TrayIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

// The resources of a static library are registered by hand, once.
static void loadResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    (void)loaded;
}

namespace {

// Paints another icon and answers with a theme name of its own. A StatusNotifierItem host is sent
// the name of the icon (and the pixels too), but QIcon::fromTheme() keeps the name only when this
// process itself finds it in a theme, which a copy run from a bundle or a build tree does not.
class NamedIconEngine : public QIconEngine {
public:
    NamedIconEngine(QString name, QIcon pixels) : name(std::move(name)), pixels(std::move(pixels)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        pixels.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixels.pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return pixels.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return pixels.availableSizes(mode, state);
    }
    QString iconName() override { return name; }
    QString key() const override { return QStringLiteral("NamedIconEngine"); }
    QIconEngine* clone() const override { return new NamedIconEngine(name, pixels); }

private:
    QString name;
    QIcon pixels;
};

QIcon drawn() {
    loadResources();
    QSvgRenderer svg(QStringLiteral(":/glimmerly/tray.svg"));
    QIcon icon;
    // Trays ask for 16 to 48 pixels, and twice that on high-density panels.
    for (int size : std::array{16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        svg.render(&p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

namespace TrayIcon {

QString themeName() { return QStringLiteral("app.glimmerly.Glimmerly-tray"); }

QIcon make() {
    const QIcon themed = QIcon::fromTheme(themeName());
    return QIcon(new NamedIconEngine(themeName(), themed.isNull() ? drawn() : themed));
}

}  // namespace TrayIcon
