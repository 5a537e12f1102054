#include "halo/HaloView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The editor under the halo: counts the presses that reach it.
class Editor : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A view rectangle (y up) in a view of the given height, as widget pixels (y down).
QRect widgetPixels(const QRectF& view, int height) {
    return QRectF(view.x(), height - view.y() - view.height(), view.width(), view.height()).toRect();
}

class HaloViewTest : public ::testing::Test {
protected:
    Editor editor;
    HaloView* halo = nullptr;

    void SetUp() override {
        editor.resize(800, 600);
        halo = new HaloView(&editor, false);
    }

    QImage snapshot() {
        QImage image(editor.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        halo->render(&image);
        return image;
    }
};

}  // namespace

TEST_F(HaloViewTest, ASelectionOf2By100IsHiddenAndOneOf3By3Shown) {
    halo->update(QRectF(100, 100, 2, 100));
    EXPECT_TRUE(halo->isHidden());
    halo->update(QRectF(100, 100, 3, 3));
    EXPECT_FALSE(halo->isHidden());
    EXPECT_TRUE(halo->animating());
    halo->update(std::nullopt);
    EXPECT_TRUE(halo->isHidden());
}

TEST_F(HaloViewTest, NothingIsEverPaintedInsideTheSelection) {
    const QRectF cases[] = {QRectF(100, 100, 300, 200), QRectF(200.3, 150.7, 3, 3), QRectF(0, 0, 800, 600),
                            QRectF(-50, 500, 300, 300)};
    for (const QRectF& selection : cases) {
        halo->update(selection);
        const QImage image = snapshot();
        const QRect inside = widgetPixels(selection, editor.height()).adjusted(1, 1, -1, -1) & image.rect();
        int painted = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_EQ(painted, 0) << selection.x() << "," << selection.y() << " " << selection.width();
    }
    // And it does paint: the line just outside the edge is opaque.
    halo->update(QRectF(100, 100, 300, 200));
    const QImage image = snapshot();
    const QRect edge = widgetPixels(QRectF(100, 100, 300, 200), editor.height());
    EXPECT_EQ(qAlpha(image.pixel(edge.center().x(), edge.top() - 1)), 255);
    EXPECT_GT(qAlpha(image.pixel(edge.center().x(), edge.top() - 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(edge.center().x(), edge.top() - 60)), 0);
}

TEST_F(HaloViewTest, AClickOnTheHaloReachesTheEditor) {
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    halo->update(QRectF(100, 100, 300, 200));
    const QRect edge = widgetPixels(QRectF(100, 100, 300, 200), editor.height());
    QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, {}, QPoint(edge.center().x(), edge.top() - 2));
    QTest::mouseClick(editor.windowHandle(), Qt::LeftButton, {}, edge.center());
    EXPECT_EQ(editor.presses, 2);
}

TEST_F(HaloViewTest, PausingTwiceAndResumingOnceContinuesFromTheFrozenAngle) {
    halo->update(QRectF(100, 100, 300, 200));
    QTest::qWait(30);
    halo->setPaused(true);
    const double frozen = halo->angle();
    halo->setPaused(true);
    QTest::qWait(60);
    EXPECT_EQ(halo->angle(), frozen);
    halo->setPaused(false);
    EXPECT_FALSE(halo->paused());
    const double resumed = halo->angle();
    EXPECT_GE(resumed, frozen);
    EXPECT_LT(resumed - frozen, 0.02) << "no jump over the time spent paused";
    QTest::qWait(60);
    EXPECT_GT(halo->angle(), resumed);
}

TEST_F(HaloViewTest, ReducedMotionShowsTheHaloStill) {
    auto* still = new HaloView(&editor, true);
    still->update(QRectF(100, 100, 300, 200));
    EXPECT_FALSE(still->isHidden());
    EXPECT_FALSE(still->animating());
    still->pulse(true);
    QTest::qWait(60);
    EXPECT_EQ(still->angle(), M_PI / 2);
    EXPECT_EQ(still->pulseState().factor, 1);
}

TEST_F(HaloViewTest, APulseFlaresAndEnds) {
    halo->update(QRectF(100, 100, 300, 200));
    halo->pulse(true);
    QTest::qWait(60);
    EXPECT_GT(halo->pulseState().factor, 1);
    QTRY_COMPARE_WITH_TIMEOUT(halo->pulseState().factor, 1.0, 2000);
}
