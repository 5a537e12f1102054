#include "editor/AnnotationPainter.h"
#include "editor/ViewCoordinates.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// An off-screen stand-in for the editor view: view coordinates (points, y up) painted at a
// display scale, read back pixel by pixel.
struct Canvas {
    Canvas(QSizeF points, double scale_, QColor background = Qt::white)
        : image(QSize(int(points.width() * scale_), int(points.height() * scale_)),
                QImage::Format_ARGB32_Premultiplied),
          scale(scale_), height(points.height()) {
        image.fill(background);
    }

    void paint(const std::function<void(QPainter&)>& draw) {
        QPainter p(&image);
        p.scale(scale, scale);
        p.setTransform(ViewCoordinates::flip(height), true);
        draw(p);
    }

    // The pixel under a view point.
    QColor at(QPointF view) const {
        return image.pixelColor(int(std::floor(view.x() * scale)), int(std::floor((height - view.y()) * scale)));
    }

    // The device pixels of a column whose red channel falls below half: black marks on white count
    // where they cover at least half a pixel.
    int darkInColumn(int x) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) n += qRed(image.pixel(x, y)) < 128;
        return n;
    }

    QImage image;
    double scale;
    double height;
};

PaintContext contextFor(const QImage& capture, double scale, double viewHeight) {
    return PaintContext{capture, scale, viewHeight, {}};
}

Annotation mark(Tool tool, QColor color, double width, std::vector<QPointF> points) {
    Annotation a(tool, color, width, points.front());
    a.points = std::move(points);
    return a;
}

}  // namespace

TEST(AnnotationPaintingTest, ToolLettersMatchEitherCaseAndNothingElse) {
    EXPECT_EQ(toolForLetter(QLatin1Char('p')), Tool::pencil);
    EXPECT_EQ(toolForLetter(QLatin1Char('X')), Tool::pixelate);
    EXPECT_EQ(toolForLetter(QLatin1Char('m')), Tool::marker);
    EXPECT_EQ(toolForLetter(QLatin1Char('Z')), std::nullopt);
    EXPECT_EQ(toolForLetter(QChar(0x00E1)), std::nullopt);
    for (const ToolInfo& row : toolTable) EXPECT_EQ(toolForLetter(QLatin1Char(row.letter)), row.tool);
}

TEST(AnnotationPaintingTest, ArrowHeadGrowsWithWidthFromTenPoints) {
    struct Case {
        double width;
        double head;
    };
    for (const Case c : {Case{1, 10}, Case{3, 13.5}, Case{8, 36}}) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(arrowHeadLength(c.width), c.head);

        Canvas canvas({200, 100}, 2);
        const Annotation arrow = mark(Tool::arrow, Qt::black, c.width, {{40, 50}, {160, 50}});
        canvas.paint([&](QPainter& p) { paintAnnotation(p, arrow, contextFor({}, 2, 100)); });

        // The head is a triangle with its tip at the end point and its back corners head × sin(0.42)
        // either side of the shaft, head × cos(0.42) behind the tip.
        int widest = 0, tip = 0, back = canvas.image.width();
        for (int x = 0; x < canvas.image.width(); ++x) {
            const int n = canvas.darkInColumn(x);
            widest = std::max(widest, n);
            if (n > 0) tip = x + 1;
            if (n > int(c.width * canvas.scale) + 2) back = std::min(back, x);
        }
        const double s = canvas.scale;
        EXPECT_NEAR(widest / s, 2 * c.head * std::sin(0.42), 1.0);
        EXPECT_NEAR(tip / s, 160, 0.5);
        EXPECT_NEAR((tip - back) / s, c.head * std::cos(0.42), 1.0);
    }
}

TEST(AnnotationPaintingTest, MarksTooSmallToShowPaintNothing) {
    QImage capture(200, 100, QImage::Format_RGB32);
    capture.fill(Qt::red);
    Annotation emptyText(Tool::text, Qt::black, 3, {50, 50});
    const std::vector<Annotation> marks{
        mark(Tool::arrow, Qt::black, 3, {{50, 50}, {52, 50}}),
        mark(Tool::pixelate, Qt::black, 3, {{50, 20}, {51, 70}}),
        mark(Tool::pixelate, Qt::black, 3, {{20, 50}, {70, 51.9}}),
        emptyText,
    };
    for (const Annotation& a : marks) {
        Canvas canvas({200, 100}, 1);
        const QImage before = canvas.image;
        canvas.paint([&](QPainter& p) { paintAnnotation(p, a, contextFor(capture, 1, 100)); });
        EXPECT_EQ(canvas.image, before) << int(a.tool);
    }
}

TEST(AnnotationPaintingTest, ArrowJustLongerThanTwoPointsGetsAFullHead) {
    Canvas canvas({100, 100}, 2);
    const Annotation arrow = mark(Tool::arrow, Qt::black, 1, {{50, 50}, {52.1, 50}});
    canvas.paint([&](QPainter& p) { paintAnnotation(p, arrow, contextFor({}, 2, 100)); });
    int widest = 0;
    for (int x = 0; x < canvas.image.width(); ++x) widest = std::max(widest, canvas.darkInColumn(x));
    EXPECT_NEAR(widest / canvas.scale, 2 * 10 * std::sin(0.42), 1.0);
}

TEST(AnnotationPaintingTest, HighlighterIsFiveTimesWiderUpTo120AndTranslucent) {
    struct Case {
        double width;
        double painted;
    };
    for (const Case c : {Case{3, 15}, Case{24, 120}, Case{36, 120}}) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(markerWidth(c.width), c.painted);
        Canvas canvas({200, 300}, 1);
        const Annotation marker = mark(Tool::marker, Qt::black, c.width, {{20, 150}, {180, 150}});
        canvas.paint([&](QPainter& p) { paintAnnotation(p, marker, contextFor({}, 1, 300)); });
        int covered = 0;
        for (int y = 0; y < canvas.image.height(); ++y) covered += qRed(canvas.image.pixel(100, y)) < 255;
        EXPECT_NEAR(covered, c.painted, 2);
        // Black at alpha 0.35 over white.
        EXPECT_NEAR(canvas.at({100, 150}).red(), 255 * (1 - markerAlpha), 2);
    }
}

TEST(AnnotationPaintingTest, HighlighterCrossingItselfDoesNotDarken) {
    Canvas canvas({200, 200}, 1);
    const Annotation marker = mark(Tool::marker, Qt::black, 4, {{20, 100}, {180, 100}, {180, 160}, {100, 40}});
    canvas.paint([&](QPainter& p) { paintAnnotation(p, marker, contextFor({}, 1, 200)); });
    // The last segment crosses the first near x = 145.
    EXPECT_EQ(canvas.at({145, 100}), canvas.at({60, 100}));
}

// Qt strokes nothing for a zero-length line, so each tool paints its dot itself.
TEST(AnnotationPaintingTest, PencilAndLineClicksPaintARoundDotOfTheStrokeWidth) {
    for (const Tool tool : {Tool::pencil, Tool::line}) {
        SCOPED_TRACE(int(tool));
        Canvas canvas({100, 100}, 2);
        const Annotation dot = mark(tool, Qt::black, 10, {{50, 50}, {50, 50}});
        canvas.paint([&](QPainter& p) { paintAnnotation(p, dot, contextFor({}, 2, 100)); });
        EXPECT_EQ(canvas.at({50, 50}), QColor(Qt::black));
        EXPECT_EQ(canvas.at({50 + 4 / std::sqrt(2.0), 50 + 4 / std::sqrt(2.0)}), QColor(Qt::black));
        EXPECT_EQ(canvas.at({50 + 4.5 / std::sqrt(2.0) + 1, 50 + 4.5 / std::sqrt(2.0) + 1}), QColor(Qt::white));
        EXPECT_EQ(canvas.at({56, 50}), QColor(Qt::white));
    }
}

TEST(AnnotationPaintingTest, TextOutlineIsWhiteAroundDarkColoursAndBlackAroundLight) {
    struct Case {
        QColor color;
        QColor outline;
    };
    const QColor white = QColor::fromRgbF(1, 1, 1, 0.85f), black = QColor::fromRgbF(0, 0, 0, 0.75f);
    for (const Case c : {Case{Qt::black, white}, Case{QColor::fromRgbF(1.0f, 0.84f, 0.04f), black},
                         Case{QColor::fromHsvF(0.6f, 1, 0.34f), white}, Case{QColor::fromHsvF(0.6f, 1, 0.36f), black},
                         Case{QColor(), black}})
        EXPECT_EQ(textOutlineColor(c.color), c.outline) << c.color.name().toStdString();

    // Painted on grey, the outline shows as pixels lighter (or darker) than both the grey and the text.
    auto paintedOutline = [](QColor color) {
        Canvas canvas({200, 100}, 1, QColor(128, 128, 128));
        Annotation text(Tool::text, color, 3, {20, 20});
        text.text = QStringLiteral("HM");
        text.fontSize = 60;
        canvas.paint([&](QPainter& p) { paintAnnotation(p, text, contextFor({}, 1, 100)); });
        int light = 0, dark = 0;
        for (int y = 0; y < canvas.image.height(); ++y)
            for (int x = 0; x < canvas.image.width(); ++x) {
                const QRgb px = canvas.image.pixel(x, y);
                light += qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) > 200;
                dark += qRed(px) < 70 && qGreen(px) < 70 && qBlue(px) < 70;
            }
        return std::pair{light, dark};
    };
    const auto [lightAroundBlack, darkOfBlack] = paintedOutline(Qt::black);
    EXPECT_GT(lightAroundBlack, 50);
    EXPECT_GT(darkOfBlack, 500);  // the glyphs themselves
    const auto [lightAroundYellow, darkAroundYellow] = paintedOutline(QColor::fromRgbF(1.0f, 0.84f, 0.04f));
    EXPECT_EQ(lightAroundYellow, 0);
    EXPECT_GT(darkAroundYellow, 50);
}

TEST(AnnotationPaintingTest, TextSitsOnItsAnchorAsTheLowerLeftCorner) {
    Canvas canvas({200, 100}, 1, Qt::white);
    Annotation text(Tool::text, Qt::black, 3, {30, 20});
    text.text = QStringLiteral("H");
    text.fontSize = 40;
    canvas.paint([&](QPainter& p) { paintAnnotation(p, text, contextFor({}, 1, 100)); });
    const QSizeF box = textSize(text.text, annotationFont(text.fontSize));
    int lowest = 100, highest = 0, leftmost = 200;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (qRed(canvas.image.pixel(x, y)) < 128) {
                lowest = std::min(lowest, 100 - y - 1);
                highest = std::max(highest, 100 - y);
                leftmost = std::min(leftmost, x);
            }
    // The glyph stands on the baseline, which is the descent above the anchor, and stays in the box.
    const double descent = QFontMetricsF(annotationFont(text.fontSize)).descent();
    EXPECT_NEAR(lowest, 20 + descent, 1.5);
    EXPECT_LE(highest, 20 + box.height() + 1);
    EXPECT_NEAR(leftmost, 30, 5);
}

// A text mark looks the same whatever the font was last drawn with: the open text field draws the
// same font at the mark's size, and labels draw it at other sizes, between two paints of one mark.
TEST(AnnotationPaintingTest, TextPaintsAlikeWhateverTheFontDrewBefore) {
    for (const double scale : {1.0, 2.0}) {
        Annotation text(Tool::text, QColor(255, 59, 48), 3, {10, 12});
        text.text = QStringLiteral("Glimmerly");
        text.fontSize = 18;
        const auto paintMark = [&] {
            Canvas canvas({140, 40}, scale, Qt::white);
            canvas.paint([&](QPainter& p) { paintAnnotation(p, text, contextFor({}, scale, 40)); });
            return canvas.image;
        };
        const auto drawFontAt = [](double size) {
            QImage other(300, 80, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&other);
            p.setFont(annotationFont(size));
            p.drawText(QPointF(4, 60), QStringLiteral("Glimmerly"));
        };
        const QImage first = paintMark();
        for (const double size : {text.fontSize, 12.0, text.fontSize * scale}) {
            drawFontAt(size);
            const QImage again = paintMark();
            int differing = 0;
            for (int y = 0; y < first.height(); ++y)
                for (int x = 0; x < first.width(); ++x) differing += again.pixel(x, y) != first.pixel(x, y);
            EXPECT_EQ(differing, 0) << "after the font was drawn at " << size << " px, scale " << scale;
        }
    }
}

namespace {

// A capture whose every pixel differs from its neighbours, so that a block's mean depends on
// exactly which pixels it covers.
QImage patternedCapture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y + 3 * x) % 256));
    return image;
}

QColor meanOf(const QImage& image, const QRect& block) {
    long r = 0, g = 0, b = 0;
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            r += qRed(px), g += qGreen(px), b += qBlue(px);
        }
    const long n = long(block.width()) * block.height();
    return QColor(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
}

}  // namespace

TEST(AnnotationPaintingTest, PixelatedBlocksAreTheMeanOfTheirSourceBlockWithHardEdges) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QSizeF view(300, 200);
        const QImage capture = patternedCapture((view * scale).toSize());
        // 100 × 80 points from (35, 47): the source is 100·s × 80·s pixels from (35·s, (200 − 127)·s).
        const Annotation area = mark(Tool::pixelate, Qt::red, 3, {{135, 47}, {35, 127}});
        Canvas canvas(view, scale, Qt::blue);
        canvas.paint([&](QPainter& p) { paintAnnotation(p, area, contextFor(capture, scale, view.height())); });

        const int block = pixelBlockSize(scale);
        EXPECT_EQ(block, scale == 1 ? 10 : 20);
        const QRect source(int(35 * scale), int(73 * scale), int(100 * scale), int(80 * scale));
        EXPECT_EQ(pixelationSource(area.rectFromPoints(), scale, view.height(), capture.size()), source);
        // Every painted pixel is exactly the mean of the block it lies in: no blending at the edges.
        int mismatches = 0;
        for (int y = source.top(); y <= source.bottom(); ++y)
            for (int x = source.left(); x <= source.right(); ++x) {
                const int bx = (x - source.left()) / block, by = (y - source.top()) / block;
                const QRect from(source.left() + bx * block, source.top() + by * block, block, block);
                mismatches += canvas.image.pixelColor(x, y) != meanOf(capture, from);
            }
        EXPECT_EQ(mismatches, 0);
        // Nothing outside the area is touched.
        EXPECT_EQ(canvas.image.pixelColor(source.left() - 1, source.top()), QColor(Qt::blue));
        EXPECT_EQ(canvas.image.pixelColor(source.right() + 1, source.bottom()), QColor(Qt::blue));
    }
}

TEST(AnnotationPaintingTest, PixelatingFifteenPixelsGivesOneFlatBlock) {
    for (const double scale : {1.0, 2.0}) {
        const QImage capture = patternedCapture(QSize(100, 100) * int(scale));
        const double side = 15 / scale;
        const Annotation area = mark(Tool::pixelate, Qt::red, 3, {{20, 20}, {20 + side, 20 + side}});
        Canvas canvas({100, 100}, scale, Qt::blue);
        canvas.paint([&](QPainter& p) { paintAnnotation(p, area, contextFor(capture, scale, 100)); });
        const QRect source = pixelationSource(area.rectFromPoints(), scale, 100, capture.size());
        EXPECT_EQ(source.size(), QSize(15, 15));
        const QColor mean = meanOf(capture, source);
        for (int y = source.top(); y <= source.bottom(); ++y)
            for (int x = source.left(); x <= source.right(); ++x)
                ASSERT_EQ(canvas.image.pixelColor(x, y), mean) << scale;
    }
}

TEST(AnnotationPaintingTest, RepaintingADirtyPartGivesThePixelsOfAFullPaint) {
    const double scale = 2;
    const QImage capture = patternedCapture(QSize(600, 400));
    const std::vector<Annotation> marks{
        mark(Tool::pixelate, Qt::red, 3, {{31.5, 40.25}, {250.75, 170}}),
        mark(Tool::marker, Qt::yellow, 6, {{10, 10}, {120, 150}, {200, 20}, {60, 20}, {290, 190}}),
        mark(Tool::pencil, Qt::red, 3, {{290, 10}, {100, 100}, {150, 190}}),
    };
    Canvas full({300, 200}, scale, Qt::blue);
    full.paint([&](QPainter& p) { paintAnnotations(p, marks, contextFor(capture, scale, 200)); });

    const QRectF dirty(97.3, 61.7, 43.1, 37.9);
    Canvas part({300, 200}, scale, Qt::blue);
    part.paint([&](QPainter& p) {
        p.setClipRect(dirty);
        paintAnnotations(p, marks, PaintContext{capture, scale, 200, dirty});
    });
    const QRect pixels = ViewCoordinates::toWidget(dirty, 200).toAlignedRect();
    const QRect inner(pixels.topLeft() * scale + QPoint(1, 1), pixels.bottomRight() * scale - QPoint(1, 1));
    int mismatches = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            mismatches += full.image.pixel(x, y) != part.image.pixel(x, y);
    EXPECT_EQ(mismatches, 0);
}

TEST(AnnotationPaintingTest, PaintedAreaHoldsEveryPaintedPixel) {
    const QImage capture = patternedCapture(QSize(300, 200));
    Annotation text(Tool::text, Qt::black, 3, {100, 80});
    text.text = QStringLiteral("Ágil pyj");
    text.fontSize = 30;
    const std::vector<Annotation> marks{
        mark(Tool::pencil, Qt::black, 9, {{50, 50}, {80, 120}, {150, 60}}),
        mark(Tool::marker, Qt::black, 9, {{50, 50}, {80, 120}, {150, 60}}),
        mark(Tool::line, Qt::black, 9, {{50, 50}, {150, 120}}),
        mark(Tool::arrow, Qt::black, 9, {{50, 50}, {150, 120}}),
        mark(Tool::rectangle, Qt::black, 9, {{50, 50}, {150, 120}}),
        mark(Tool::ellipse, Qt::black, 9, {{50, 50}, {150, 120}}),
        mark(Tool::pixelate, Qt::black, 9, {{50.5, 50.5}, {150.5, 120.5}}),
        text,
    };
    for (const Annotation& a : marks) {
        Canvas canvas({300, 200}, 1, Qt::white);
        canvas.paint([&](QPainter& p) { paintAnnotation(p, a, contextFor(capture, 1, 200)); });
        const QRectF area = ViewCoordinates::toWidget(paintedArea(a), 200);
        int outside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                outside += canvas.image.pixel(x, y) != qRgb(255, 255, 255) && !area.contains(QPointF(x + 0.5, y + 0.5));
        EXPECT_EQ(outside, 0) << int(a.tool);
    }
}

TEST(AnnotationPaintingTest, ExportedSelectionShowsTheSamePixelatedBlocksAsTheScreen) {
    const double scale = 2, viewHeight = 200;
    const QImage capture = patternedCapture(QSize(600, 400));
    const Annotation area = mark(Tool::pixelate, Qt::red, 3, {{40.5, 30.25}, {190.75, 150}});
    Canvas screen({300, 200}, scale, Qt::blue);
    screen.paint([&](QPainter& p) { paintAnnotation(p, area, contextFor(capture, scale, viewHeight)); });

    // The export paints the selection's pixels only: view points map straight onto that image.
    const QRect selection(50, 60, 300, 220);  // capture pixels
    QImage exported(selection.size(), QImage::Format_ARGB32_Premultiplied);
    exported.fill(Qt::blue);
    {
        QPainter p(&exported);
        p.setTransform(QTransform(scale, 0, 0, -scale, -selection.x(), viewHeight * scale - selection.y()));
        paintAnnotation(p, area, contextFor(capture, scale, viewHeight));
    }
    EXPECT_EQ(exported, screen.image.copy(selection));
}

TEST(AnnotationPaintingTest, RepaintingTheTailAreaOfAGrowingStrokeMatchesAFullPaint) {
    for (const Tool tool : {Tool::pencil, Tool::marker}) {
        SCOPED_TRACE(int(tool));
        Annotation stroke = mark(tool, QColor(20, 120, 250), 5, {{30, 30}, {60, 80}, {90, 40}, {120, 120}});
        Canvas live({200, 200}, 2, Qt::white);
        live.paint([&](QPainter& p) { paintAnnotation(p, stroke, contextFor({}, 2, 200)); });
        for (const QPointF next : {QPointF(150, 60), QPointF(140, 170), QPointF(60, 150), QPointF(100, 20)}) {
            stroke.points.push_back(next);
            // As the editor does: the backdrop under the dirty area first, then the marks clipped to it.
            const QRectF dirty = tailArea(stroke);
            live.paint([&](QPainter& p) {
                p.setClipRect(dirty);
                p.fillRect(dirty, Qt::white);
                paintAnnotation(p, stroke, PaintContext{{}, 2, 200, dirty});
            });
        }
        Canvas full({200, 200}, 2, Qt::white);
        full.paint([&](QPainter& p) { paintAnnotation(p, stroke, contextFor({}, 2, 200)); });
        EXPECT_EQ(live.image, full.image);
    }
}
