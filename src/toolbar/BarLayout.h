#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

// The toolbar's arithmetic over plain values. Frames are in the bar's own coordinates with y
// growing downwards; every vertical number of the bar is symmetric (5 pt above and below a button,
// 12 pt above and below a separator), so they read the same with y growing upwards.
namespace BarLayout {

inline constexpr double kHeight = 42;        // the bar's height
inline constexpr double kButtonSide = 32;    // an ordinary button's side
inline constexpr double kCornerRadius = 14;  // the bar's and the palette's corners
inline constexpr double kButtonRadius = 10;  // a button's corners

struct Item {
    bool separator = false;
    double width = kButtonSide;  // ignored for separators
};

struct Layout {
    std::vector<QRectF> frames;  // one per item, in order
    QSizeF size;
};

// Left to right from x = 5: a separator is a 1 × 18 line 6 pt into a 13-pt slot, a button takes its
// width plus a 2-pt gap; the bar ends 3 pt after the last gap and is 42 high (8 × 42 when empty).
Layout layout(const std::vector<Item>& items);

// The highlight line along the top: inset 14 pt from both ends, its top 0.5 pt below the bar's.
QRectF edgeFrame(QSizeF barSize);

// The primary button: title width + 47, plus the key-hint width + 18 when it has a hint. Without a
// title it is an ordinary 32-pt button.
double primaryWidth(std::optional<double> titleWidth, std::optional<double> keyHintWidth);
// The colour button: width label + 43 when it shows one, else 32.
double swatchWidth(std::optional<double> widthLabelWidth);

}  // namespace BarLayout
