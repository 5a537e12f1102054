#include "capture/CaptureSession.h"
#include "capture/OverlayWindow.h"
#include "capture/OverlayWindowPool.h"
#include "editor/OverlayView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two displays side by side, built from plain images as the developer modes do.
std::vector<ScreenShot> twoShots() {
    std::vector<ScreenShot> shots;
    for (int i = 0; i < 2; ++i) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(i ? Qt::darkGreen : Qt::darkBlue);
        shots.push_back(
            ScreenShot{QGuiApplication::primaryScreen(), image, 1.0, QSizeF(320, 200), QRect(i * 320, 0, 320, 200)});
    }
    return shots;
}

TEST(CaptureSessionTest, StartOpensOneWindowPerShotCoveringItsScreen) {
    CaptureSession session;
    session.start(twoShots());
    ASSERT_EQ(session.windows.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const OverlayWindow& window = *session.windows[i];
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.geometry(), QRect(int(i) * 320, 0, 320, 200));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
        ASSERT_NE(window.view(), nullptr);
        EXPECT_EQ(window.view()->size(), QSize(320, 200)) << "the view fills its window";
        EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);
    }
    session.finish();
}

TEST(CaptureSessionTest, ANewSelectionOnOneDisplayClearsTheOthers) {
    CaptureSession session;
    session.start(twoShots());
    OverlayView* first = session.windows[0]->view();
    OverlayView* second = session.windows[1]->view();
    first->setSelection(QRectF(10, 10, 50, 40));
    first->addAnnotation(Annotation(Tool::pencil, QColor(Qt::red), 3.0, QPointF(12, 12)));
    second->setSelection(QRectF(5, 5, 20, 20));

    session.selectionStarted(second);
    EXPECT_FALSE(first->state().selection.has_value());
    EXPECT_TRUE(first->state().annotations.empty());
    EXPECT_TRUE(second->state().selection.has_value()) << "the calling view clears its own state itself";
    session.finish();
}

TEST(CaptureSessionTest, FinishClosesEveryWindowAndReportsEachTime) {
    int reported = 0;
    QList<QPointer<OverlayWindow>> windows;
    {
        CaptureSession session;
        session.onFinish = [&] { ++reported; };
        session.start(twoShots());
        for (auto& w : session.windows) windows.append(w.get());
        session.finish();
        EXPECT_TRUE(session.windows.empty());
        EXPECT_EQ(reported, 1);
        for (const auto& w : windows) EXPECT_TRUE(!w || !w->isVisible());
        session.finish();  // closes nothing and reports again
        EXPECT_EQ(reported, 2);
    }
    // The windows go away once the event that finished the session has been handled.
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& w : windows) EXPECT_TRUE(w.isNull());
}

TEST(CaptureSessionTest, APoolHandsTheWindowsOfOneCaptureToTheNextWithNewViews) {
    OverlayWindowPool pool;
    QList<OverlayWindow*> firstWindows;
    QList<QPointer<OverlayView>> firstViews;
    {
        CaptureSession first;
        first.pool = &pool;
        first.start(twoShots());
        for (auto& w : first.windows) {
            firstWindows.append(w.get());
            firstViews.append(w->view());
        }
        first.finish();
    }
    EXPECT_EQ(pool.size(), 2u);
    for (OverlayWindow* w : firstWindows) EXPECT_FALSE(w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& v : firstViews) EXPECT_TRUE(v.isNull()) << "each capture's views go with it";

    CaptureSession second;
    second.pool = &pool;
    second.start(twoShots());
    ASSERT_EQ(second.windows.size(), 2u);
    EXPECT_TRUE(firstWindows.contains(second.windows[0].get()));
    EXPECT_TRUE(firstWindows.contains(second.windows[1].get()));
    for (auto& w : second.windows) {
        EXPECT_TRUE(w->isVisible());
        ASSERT_NE(w->view(), nullptr);
        EXPECT_EQ(w->view()->size(), QSize(320, 200));
    }
    EXPECT_EQ(pool.size(), 0u);
    second.finish();
    pool.clear();
    EXPECT_EQ(pool.size(), 0u);
}

}  // namespace

// A late activation of another overlay (one asked for before its window was mapped) does not keep
// the keyboard from the overlay with the selection.
TEST(CaptureSessionTest, TheOverlayWithTheSelectionKeepsTheKeyboard) {
    CaptureSession session;
    session.start(twoShots());
    OverlayWindow* first = session.windows[0].get();
    OverlayWindow* second = session.windows[1].get();
    session.selectionStarted(second->view());
    EXPECT_EQ(session.keyboardHolder(), second);
    QTRY_COMPARE(QApplication::activeWindow(), second);
    first->activateWindow();  // as the deferred activation does
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), second);
    session.finish();
}
