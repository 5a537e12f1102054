#pragma once

#include <QPointF>
#include <QRectF>
#include <variant>

// Where the colour palette's parts lie, in its own coordinates (y growing downwards from its top
// edge), and what a click at a point asks for.
namespace PaletteGeometry {

inline constexpr int kColumns = 5;
inline constexpr double kCell = 22;      // pitch of the colour grid
inline constexpr double kDot = 16;       // a colour dot's side
inline constexpr double kDropperH = 24;  // height reserved for the eyedropper row
inline constexpr int kGridColours = 10;
inline constexpr int kRecentSlots = 10;
inline constexpr double kWidth = 122;
inline constexpr double kHeight = 134;

QRectF gridDot(int index);
QRectF recentDot(int index);
QRectF eyedropperRow();

struct Eyedropper {};
struct Grid {
    int index;
};
struct Recent {
    int index;
};
struct Nothing {};
using Hit = std::variant<Eyedropper, Grid, Recent, Nothing>;

// The first that applies: the eyedropper row; a grid dot's square grown by 3 pt; a stored recent
// colour's square grown by 3 pt (recentCount of them exist); anywhere below y = 80 (the recent
// rows, empty slots included), the eyedropper; else nothing.
Hit hitAt(QPointF p, int recentCount);

}  // namespace PaletteGeometry
