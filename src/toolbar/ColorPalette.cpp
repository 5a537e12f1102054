#include "toolbar/ColorPalette.h"

#include "l10n/L10n.h"
#include "toolbar/BarLayout.h"
#include "toolbar/Icons.h"
#include "toolbar/PaletteGeometry.h"
#include "toolbar/RecentColors.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kDropperSymbol = 13;  // the eyedropper symbol beside its label: 13 + 5 = 18 pt before the text
constexpr double kDropperGap = 5;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QFont dropperFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QColor accent() { return QGuiApplication::palette().color(QPalette::Highlight); }

}  // namespace

ColorPalette::ColorPalette(QWidget* parent) : ColorPalette(RecentColors::colors(), parent) {}

ColorPalette::ColorPalette(QList<QColor> recents_, QWidget* parent) : QWidget(parent), recents(std::move(recents_)) {
    resize(int(PaletteGeometry::kWidth), int(PaletteGeometry::kHeight));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(L10n::t(QStringLiteral("Colores")));
}

void ColorPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, BarLayout::kCornerRadius, BarLayout::kCornerRadius);
    p.fillPath(shape, Theme::barBackground());
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), BarLayout::kCornerRadius - 0.5,
                          BarLayout::kCornerRadius - 0.5);
    p.strokePath(border, QPen(Theme::barBorder(), 1));

    const QString selectedHex = selected ? hex(*selected) : QString();
    const QColor ring = accent();
    auto dot = [&](const QRectF& r, const QColor& colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(white(0.5), 1));
        p.drawEllipse(r);
        if (selected && hex(colour) == selectedHex) {
            p.setPen(QPen(ring, 2));
            p.drawEllipse(r.adjusted(-3, -3, 3, 3));
        }
    };

    const QList<QColor>& grid = Theme::drawColors();
    for (int i = 0; i < PaletteGeometry::kGridColours && i < grid.size(); ++i)
        dot(PaletteGeometry::gridDot(i), grid[i]);

    const QRectF row = PaletteGeometry::eyedropperRow();
    QPainterPath rounded;
    rounded.addRoundedRect(row, 6, 6);
    p.fillPath(rounded, white(0.1));
    const QString title = L10n::t(QStringLiteral("Cuentagotas"));
    const QFont font = dropperFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(title);
    double x = row.center().x() - (textWidth + 18) / 2;
    const QImage symbol = Icons::tinted(QStringLiteral("eyedropper"), Qt::white, devicePixelRatioF(), kDropperSymbol);
    if (!symbol.isNull()) {
        p.drawImage(QPointF(x, row.center().y() - kDropperSymbol / 2), symbol);
        x += kDropperSymbol + kDropperGap;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(x, row.top(), row.right() - x, row.height()), Qt::AlignLeft | Qt::AlignVCenter, title);

    for (int j = 0; j < PaletteGeometry::kRecentSlots; ++j) {
        const QRectF r = PaletteGeometry::recentDot(j);
        if (j < recents.size()) {
            dot(r, recents[j]);
            continue;
        }
        QPen dashed(white(0.28), 1);
        dashed.setDashPattern({2, 2});
        dashed.setDashOffset(0);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
}

void ColorPalette::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const PaletteGeometry::Hit hit = PaletteGeometry::hitAt(event->position(), int(recents.size()));
    if (std::holds_alternative<PaletteGeometry::Eyedropper>(hit)) {
        if (onEyedropper) onEyedropper();
    } else if (const auto* grid = std::get_if<PaletteGeometry::Grid>(&hit)) {
        if (onPick) onPick(Theme::drawColors()[grid->index]);
    } else if (const auto* recent = std::get_if<PaletteGeometry::Recent>(&hit)) {
        if (onPick) onPick(recents[recent->index]);
    }
}

// The palette is the editor's child: nothing that happens over it may reach the editor.
void ColorPalette::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ColorPalette::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
