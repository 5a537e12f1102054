#include "editor/Badges.h"

#include "editor/AnnotationPainter.h"
#include "editor/DrawingHelpers.h"
#include "editor/SelectionGeometry.h"
#include "l10n/L10n.h"
#include "ui/Theme.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using namespace DrawingHelpers;

namespace {

QFont badgeFont() { return uiFont(11, QFont::Medium); }
QFont hintFont() { return uiFont(13, QFont::Medium); }
QString hintText(bool windowsPickable) {
    return windowsPickable ? L10n::t(
               QString::fromUtf8("Haz clic en una ventana o arrastra para seleccionar · Intro copia · Esc sale"))
                           : L10n::t(QString::fromUtf8("Arrastra para seleccionar · Intro copia · Esc sale"));
}

// The brand is one line of two runs on a shared baseline. Fonts are made per call: a QFont must
// not outlive the application object, as a function-local static would.
struct BrandRun {
    QString text;
    QFont font;
    QColor color;
};
std::array<BrandRun, 2> brandRuns() {
    QFont name = uiFont(13, QFont::ExtraBold);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    return {{{QStringLiteral("GLIMMERLY"), name, Qt::white},
             {QStringLiteral("  by Norvik"), uiFont(11, QFont::Medium), QColor::fromRgbF(1, 1, 1, 0.7f)}}};
}

struct BrandMetrics {
    QSizeF size;
    double descent = 0;
};
// What a run's measure depends on.
struct RunKey {
    QString text;
    QString family;
    int pixels = 0;
    double size = 0;
    int weight = 0;
    double spacing = 0;
    static RunKey of(const BrandRun& run) {
        return {run.text,
                run.font.family(),
                run.font.pixelSize(),
                run.font.pointSizeF(),
                int(run.font.weight()),
                run.font.letterSpacing()};
    }
    bool operator==(const RunKey&) const = default;
};

// Measured once for its runs: the editor asks where the brand is on every repaint (whether the
// selection or the toolbar hides it), and measuring its text shapes it anew each time. The fonts
// are kept by what sets their measure, since a QFont must not outlive the application object.
BrandMetrics brandMetrics(const std::array<BrandRun, 2>& runs) {
    struct Measured {
        std::array<RunKey, 2> runs;
        BrandMetrics metrics;
    };
    thread_local std::optional<Measured> last;
    const std::array<RunKey, 2> key{RunKey::of(runs[0]), RunKey::of(runs[1])};
    if (last && last->runs == key) return last->metrics;
    double width = 0, ascent = 0, descent = 0;
    for (const BrandRun& run : runs) {
        const QFontMetricsF m(run.font);
        width += m.horizontalAdvance(run.text);
        ascent = std::max(ascent, m.ascent());
        descent = std::max(descent, m.descent());
    }
    last = Measured{key, {{width, ascent + descent}, descent}};
    return last->metrics;
}

}  // namespace

QString sizeBadgeText(const QRectF& selection, double scale, bool copied) {
    if (copied) return L10n::t(QString::fromUtf8("Copiado ✓"));
    const QSize size = SelectionGeometry::pixelSize(selection, scale);
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

QRectF sizeBadgeArea(const QRectF& selection, double scale, bool copied, const QRectF& bounds, const QRectF& toolbar) {
    const QSizeF text = textSize(sizeBadgeText(selection, scale, copied), badgeFont());
    return SelectionGeometry::sizeBadgeRect(selection, text, bounds, toolbar);
}

void drawSizeBadge(QPainter& p, const QRectF& badge, const QString& text) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, badge.height() / 2, Theme::badgeBackground());
    strokeRoundedRect(p, grown(badge, -0.5), badge.height() / 2 - 0.5, Theme::barBorder());
    drawUprightText(p, badge.topLeft() + QPointF(8, 3), text, badgeFont(), Qt::white);
    p.restore();
}

namespace {

// The badge as last drawn, at the pixels of the device: while the halo turns beside it, every
// frame repaints the badge, and copying its few thousand pixels costs far less than filling its
// rounded shape (which Qt spreads over its worker threads at scale 2) and shaping its text again.
// The picture is made again when the text, the size, the scale or the badge's position within a
// device pixel changes; a badge that moves by whole device pixels keeps it.
struct BadgePicture {
    QString text;
    QSizeF size;
    QPointF scale;   // device pixels per view unit, along x and y (negative where the view flips)
    QPointF corner;  // where the badge's corner falls in the picture, in its pixels
    QImage image;
};

}  // namespace

bool paintSizeBadgePicture(QPainter& p, const QRectF& badge, const QString& text) {
    const QTransform world = p.worldTransform();
    const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    if (world.type() > QTransform::TxScale || dpr <= 0) return false;
    const QTransform toDevice = world * QTransform::fromScale(dpr, dpr);
    // One device pixel of room on every side for the antialiased edge.
    const QRectF device = toDevice.mapRect(badge).adjusted(-1, -1, 1, 1);
    const QPoint origin(int(std::floor(device.left())), int(std::floor(device.top())));
    const QSize pixels(int(std::ceil(device.right())) - origin.x(), int(std::ceil(device.bottom())) - origin.y());
    const QTransform placement = toDevice * QTransform::fromTranslate(-origin.x(), -origin.y());
    const QPointF scale(toDevice.m11(), toDevice.m22());
    const QPointF corner = placement.map(badge.topLeft());
    thread_local BadgePicture last;
    if (last.image.isNull() || last.text != text || last.size != badge.size() || last.scale != scale
        || last.corner != corner || last.image.size() != pixels) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter picture(&image);
            picture.setTransform(placement);
            drawSizeBadge(picture, badge, text);
        }
        image.setDevicePixelRatio(dpr);
        last = BadgePicture{text, badge.size(), scale, corner, std::move(image)};
    }
    p.save();
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPointF(origin) / dpr, last.image);
    p.restore();
    return true;
}

void paintSizeBadge(QPainter& p, const QRectF& selection, double scale, bool copied, const QRectF& bounds,
                    const QRectF& toolbar, const QRectF& dirty) {
    const QString text = sizeBadgeText(selection, scale, copied);
    const QRectF badge = SelectionGeometry::sizeBadgeRect(selection, textSize(text, badgeFont()), bounds, toolbar);
    if (!touches(grown(badge, 1), dirty)) return;
    if (!paintSizeBadgePicture(p, badge, text)) drawSizeBadge(p, badge, text);
}

QRectF hintArea(const QRectF& bounds, bool windowsPickable) {
    const QSizeF t = textSize(hintText(windowsPickable), hintFont());
    const QPointF c = bounds.center();
    return {c.x() - t.width() / 2 - 12, c.y() - t.height() / 2 - 6, t.width() + 24, t.height() + 12};
}

void paintHint(QPainter& p, const QRectF& bounds, const QRectF& dirty, bool windowsPickable) {
    const QRectF badge = hintArea(bounds, windowsPickable);
    if (!touches(grown(badge, 1), dirty)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, 8, Theme::badgeBackground());
    drawUprightText(p, badge.topLeft() + QPointF(12, 6), hintText(windowsPickable), hintFont(), Qt::white);
    p.restore();
}

QRectF brandArea(const QRectF& bounds) {
    const QSizeF t = brandMetrics(brandRuns()).size;
    return {bounds.right() - t.width() - 28 - 16, 16, t.width() + 28, t.height() + 8};
}

bool brandHidden(const QRectF& bounds, const QRectF& selection, const QRectF& toolbar) {
    const QRectF brand = brandArea(bounds);
    return (!selection.isEmpty() && brand.intersects(selection)) || (!toolbar.isEmpty() && brand.intersects(toolbar));
}

void paintBrand(QPainter& p, const QRectF& bounds, const QRectF& dirty) {
    const QRectF badge = brandArea(bounds);
    if (!touches(grown(badge, 1), dirty)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    fillRoundedRect(p, badge, badge.height() / 2, Theme::barBackground());
    strokeRoundedRect(p, grown(badge, -0.5), badge.height() / 2, Theme::barBorder());
    const auto runs = brandRuns();
    const double baseline = badge.top() + 4 + brandMetrics(runs).descent;
    double x = badge.left() + 14;
    for (const BrandRun& run : runs) {
        const QFontMetricsF m(run.font);
        drawUprightText(p, QPointF(x, baseline - m.descent()), run.text, run.font, run.color);
        x += m.horizontalAdvance(run.text);
    }
    p.restore();
}
