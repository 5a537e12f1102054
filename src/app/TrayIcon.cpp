#include "app/TrayIcon.h"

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

namespace TrayIcon {

QIcon make(const QColor& color) {
    loadResources();
    QSvgRenderer svg(QStringLiteral(":/glimmerly/tray.svg"));
    QIcon icon;
    // Trays ask for 16 to 48 pixels, and twice that on high-density panels.
    for (int size : std::array{16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        svg.render(&p);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
        p.end();
        icon.addPixmap(pixmap);
    }
    icon.setIsMask(true);
    return icon;
}

}  // namespace TrayIcon
