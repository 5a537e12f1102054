#include "ui/AlertWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace {

// Room for about 55 characters a line in the informative text.
constexpr int kReadableWidth = 420;
// The frame's buttons and margins beside the title, on the common window managers.
constexpr int kTitleChrome = 160;

}  // namespace

namespace AlertWidth {

void fit(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const int width = std::max(kReadableWidth, title.horizontalAdvance(box.windowTitle()) + kTitleChrome);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace AlertWidth
