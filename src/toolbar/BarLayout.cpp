#include "toolbar/BarLayout.h"

#include <algorithm>

namespace BarLayout {

namespace {

constexpr double kLeadingInset = 5;
constexpr double kTrailingInset = 3;  // after the last item's 2-pt gap: 5 pt in all
constexpr double kButtonTop = 5;
constexpr double kButtonGap = 2;
constexpr double kSeparatorSlot = 13;
constexpr double kSeparatorInset = 6;
constexpr double kSeparatorTop = 12;
constexpr double kSeparatorLength = 18;
constexpr double kEdgeInset = 14;

}  // namespace

Layout layout(const std::vector<Item>& items) {
    Layout result;
    double x = kLeadingInset;
    for (const Item& item : items) {
        if (item.separator) {
            result.frames.emplace_back(x + kSeparatorInset, kSeparatorTop, 1, kSeparatorLength);
            x += kSeparatorSlot;
        } else {
            result.frames.emplace_back(x, kButtonTop, item.width, kButtonSide);
            x += item.width + kButtonGap;
        }
    }
    result.size = QSizeF(x + kTrailingInset, kHeight);
    return result;
}

QRectF edgeFrame(QSizeF barSize) { return QRectF(kEdgeInset, 0.5, std::max(0.0, barSize.width() - 2 * kEdgeInset), 1); }

double primaryWidth(std::optional<double> titleWidth, std::optional<double> keyHintWidth) {
    if (!titleWidth) return kButtonSide;
    // 12 pt before the symbol, the symbol and its 7-pt gap, 8 pt after the title, 12 pt at the end.
    double width = *titleWidth + 35 + 12;
    // The badge is the hint plus 10 pt of padding, followed by 8 pt.
    if (keyHintWidth) width += *keyHintWidth + 18;
    return width;
}

double swatchWidth(std::optional<double> widthLabelWidth) {
    // 10 pt inset, the 14-pt swatch, 9 pt to the label and 10 pt after it.
    return widthLabelWidth ? *widthLabelWidth + 43 : kButtonSide;
}

}  // namespace BarLayout
