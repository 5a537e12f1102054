#include "editor/WidthPreview.h"

#include "editor/AnnotationPainter.h"
#include "editor/ViewCoordinates.h"

#include <QPainter>

#include <gtest/gtest.h>

TEST(WidthPreviewTest, SampleSizesFollowTheToolAndThickness) {
    struct Case {
        std::optional<Tool> tool;
        double lineWidth;
        Tool sampleTool;
        double effective;
        double side;
    };
    const std::vector<Case> cases{
        {std::nullopt, 3, Tool::pencil, 3, 84},      // 7.2 + 44 is under the minimum
        {Tool::pixelate, 20, Tool::pencil, 20, 92},  // 48 + 44
        {Tool::marker, 24, Tool::marker, 120, 260},  // 288 + 44 = 332, at most 260
        {Tool::arrow, 10, Tool::arrow, 10, 104},     // 60 + 44
        {Tool::rectangle, 36, Tool::rectangle, 36, 130.4},
    };
    for (const Case& c : cases) {
        const WidthPreview::Sample s = WidthPreview::sample(c.tool, c.lineWidth);
        EXPECT_EQ(s.tool, c.sampleTool) << c.lineWidth;
        EXPECT_DOUBLE_EQ(s.effectiveWidth, c.effective) << c.lineWidth;
        EXPECT_DOUBLE_EQ(s.side, c.side) << c.lineWidth;
    }
}

TEST(WidthPreviewTest, CardSitsBelowRightOfThePointerAndFlipsAtTheEdges) {
    const QRectF bounds(0, 0, 1000, 800);
    struct Case {
        QPointF anchor;
        QPointF origin;  // the card's bottom-left corner (y up)
    };
    const double q = 100, label = 30, w = q + label + 34;
    const std::vector<Case> cases{
        {{500, 400}, {522, 400 - 22 - q}},  // below and to the right
        {{990, 400}, {990 - 22 - w, 278}},  // no room on the right: to the left
        {{500, 50}, {522, 72}},             // no room below: above
        {{10, 790}, {32, 790 - 22 - q}},    // near the top-left corner
        {{990, 795}, {990 - 22 - w, 673}},
    };
    for (const Case& c : cases) {
        const QRectF card = WidthPreview::cardRect(c.anchor, q, label, bounds);
        EXPECT_EQ(card.topLeft(), c.origin) << c.anchor.x() << "," << c.anchor.y();
        EXPECT_EQ(card.size(), QSizeF(w, q));
        EXPECT_TRUE(bounds.adjusted(4, 4, -4, -4).contains(card));
    }
    // A display too small for the card on either side still keeps it 4 points from its edges,
    // the top and right edges winning.
    const QRectF card = WidthPreview::cardRect({150, 100}, 260, label, QRectF(0, 0, 340, 280));
    EXPECT_EQ(card.topLeft(), QPointF(4, 16));
}

TEST(WidthPreviewTest, FlatHighlighterSampleIsOneHundredTwentyThick) {
    const WidthPreview::Sample s = WidthPreview::sample(Tool::marker, 24);
    const QRectF card(100, 100, 260 + 40 + 34, 260);
    const QRectF square = WidthPreview::sampleSquare(card, s);
    EXPECT_EQ(square, QRectF(168, 168, 124, 124));  // margin 120 / 2 + 8
    const Annotation a = WidthPreview::sampleAnnotation(s, card, square, Qt::yellow, 24);
    ASSERT_EQ(a.points.size(), 25u);
    for (const QPointF& p : a.points) EXPECT_DOUBLE_EQ(p.y(), square.center().y());
    EXPECT_EQ(a.points.front().x(), square.left());
    EXPECT_EQ(a.points.back().x(), square.right());
    EXPECT_EQ(markerWidth(a.width), 120);
}

TEST(WidthPreviewTest, ShapesSpanTheirSquareAndTextIsCentred) {
    const QRectF card(0, 0, 200, 120);
    const QRectF square(20, 20, 80, 80);
    const Annotation line =
        WidthPreview::sampleAnnotation(WidthPreview::sample(Tool::line, 3), card, square, Qt::red, 3);
    EXPECT_EQ(line.points, (std::vector<QPointF>{{20, 20}, {100, 100}}));
    const Annotation box =
        WidthPreview::sampleAnnotation(WidthPreview::sample(Tool::ellipse, 3), card, square, Qt::red, 3);
    EXPECT_EQ(box.points, (std::vector<QPointF>{{20, 29.6}, {100, 90.4}}));
    const WidthPreview::Sample t = WidthPreview::sample(Tool::text, 3);
    const Annotation text = WidthPreview::sampleAnnotation(t, card, square, Qt::red, 3);
    EXPECT_EQ(text.text, "Aa");
    EXPECT_EQ(text.fontSize, 18);
    const QSizeF size = textSize("Aa", annotationFont(18));
    EXPECT_DOUBLE_EQ(text.points.front().x(), (t.side - size.width()) / 2);
    EXPECT_EQ(text.points.front(), text.points.back());
}

TEST(WidthPreviewTest, PaintsTheCardWithItsSample) {
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setWorldTransform(ViewCoordinates::flip(400));
    WidthPreview::draw(p, Tool::line, 6, Qt::red, {100, 300}, QRectF(0, 0, 600, 400));
    p.end();
    const QRectF card = WidthPreview::area(Tool::line, 6, {100, 300}, QRectF(0, 0, 600, 400));
    const QRect widgetCard = ViewCoordinates::toWidget(card, 400).toRect();
    EXPECT_EQ(qAlpha(image.pixel(widgetCard.left() - 3, widgetCard.center().y())), 0) << "nothing outside";
    EXPECT_GT(qAlpha(image.pixel(widgetCard.center())), 0);
    const QPoint lineMiddle =
        ViewCoordinates::toWidget(QRectF(card.x() + card.height() / 2, card.center().y(), 0, 0), 400)
            .topLeft()
            .toPoint();
    EXPECT_EQ(QColor(image.pixel(lineMiddle)), QColor(Qt::red)) << "the diagonal sample crosses the square's centre";
}
