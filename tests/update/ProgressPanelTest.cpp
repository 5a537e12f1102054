#include "update/ProgressPanel.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

TEST(ProgressPanelTest, TheBarShowsTheShareWhenTheSizeIsKnownAndMovesWhenItIsNot) {
    int cancels = 0;
    ProgressPanel panel(QStringLiteral("9.0.0"), [&] { ++cancels; });
    auto* bar = panel.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 0) << "a moving bar until the size is known";
    panel.setProgress(250, 1000);
    EXPECT_EQ(bar->value() * 4, bar->maximum());
    panel.setProgress(5000, -1);
    EXPECT_EQ(bar->maximum(), 0);

    panel.show();
    panel.close();
    EXPECT_EQ(cancels, 1) << "closing the panel cancels";
    ProgressPanel done(QStringLiteral("9.0.0"), [&] { ++cancels; });
    done.show();
    done.dismiss();
    EXPECT_EQ(cancels, 1) << "the installer's own close cancels nothing";
}

}  // namespace
