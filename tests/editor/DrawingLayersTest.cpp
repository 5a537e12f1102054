#include "editor/Backdrop.h"
#include "editor/Badges.h"
#include "editor/ScrimBand.h"
#include "editor/SelectionChrome.h"

#include "editor/AnnotationPainter.h"
#include "editor/SelectionGeometry.h"
#include "editor/ViewCoordinates.h"
#include "halo/HaloGeometry.h"
#include "l10n/L10n.h"
#include "ui/Theme.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// An off-screen stand-in for one display's editor view, painted at the display's scale.
struct Display {
    Display(QSizeF points_, double scale_, QColor background)
        : points(points_), scale(scale_),
          image(QSize(int(points_.width() * scale_), int(points_.height() * scale_)), QImage::Format_RGB32) {
        image.fill(background);
        cache = prepareDrawing(image, scale);
    }

    QRectF bounds() const { return {QPointF(0, 0), points}; }

    void paint(const std::function<void(QPainter&)>& draw) {
        QPainter p(&image);
        p.scale(scale, scale);
        p.setTransform(ViewCoordinates::flip(points.height()), true);
        draw(p);
    }

    QColor at(QPointF view) const {
        return image.pixelColor(int(std::floor(view.x() * scale)),
                                int(std::floor((points.height() - view.y()) * scale)));
    }

    // The smallest view rectangle holding every pixel that passes the test.
    QRectF boundsOf(const std::function<bool(QRgb)>& test) const {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
        const QRectF widget(box.x() / scale, box.y() / scale, box.width() / scale, box.height() / scale);
        return ViewCoordinates::fromWidget(widget, points.height());
    }

    QSizeF points;
    double scale;
    QImage image;
    DrawingCache cache;
};

int dimmed(int channel) { return int(std::lround(channel * (1 - Theme::scrim().alphaF()))); }

bool isBadgeFill(QRgb px) { return qRed(px) < 110; }  // badge background over white

}  // namespace

TEST(DrawingLayersTest, ScrimDimsOutsideTheSelectionOnly) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Display display({400, 300}, scale, QColor(200, 200, 200));
        const QRectF selection(100, 100, 120, 60);
        display.paint([&](QPainter& p) { paintBackdrop(p, display.cache, selection, {}, 300); });
        EXPECT_EQ(display.at({150, 130}).red(), 200);
        EXPECT_EQ(display.at({100.1, 159.9}).red(), 200);
        for (const QPointF outside : {QPointF(10, 10), QPointF(99.4, 130), QPointF(150, 160.6), QPointF(390, 290)})
            EXPECT_NEAR(display.at(outside).red(), dimmed(200), 1) << outside.x() << "," << outside.y();
    }
}

// The vector dim against plain arithmetic: every byte value in every channel position, rows whose
// length leaves a tail after the 16-byte blocks, and source and target at offsets that are not
// 16-byte aligned.
TEST(DrawingLayersTest, TheScrimMatchesPlainArithmeticForEveryByte) {
    struct Case {
        QRgb tint;
        bool opaque;
    };
    const Case cases[] = {{qPremultiply(Theme::scrim().rgba()), true},
                          {qPremultiply(Theme::scrim().rgba()), false},
                          {qPremultiply(qRgba(250, 7, 128, 201)), false},
                          {qRgba(0, 0, 0, 0), true}};
    std::vector<std::uint8_t> in(4 * 256 + 64), out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t(i / 4 + i % 4 * 67);  // all values per channel
    for (const Case& c : cases)
        for (const std::size_t offset : {0, 4, 12})
            for (const std::size_t bytes : {std::size_t(0), std::size_t(12), std::size_t(4 * 256 + 36)}) {
                std::fill(out.begin(), out.end(), std::uint8_t(0x5a));
                ScrimBytes(c.tint, c.opaque).dim(in.data() + offset, out.data() + offset, bytes);
                for (std::size_t i = 0; i < bytes; ++i) {
                    const int channel = int(i % 4), value = in[offset + i];
                    const auto add = int((c.tint >> (channel * 8)) & 0xff);
                    int expected = (add + int(std::lround(value * (255 - qAlpha(c.tint)) / 255.0))) & 0xff;
                    if (c.opaque && channel == 3) expected = 0xff;
                    ASSERT_EQ(out[offset + i], expected) << "byte " << i << " of " << bytes << " at " << offset;
                }
                EXPECT_EQ(out[offset + bytes], 0x5a) << "wrote past the end";
            }
}

TEST(DrawingLayersTest, WithoutSelectionTheWholeDisplayIsDimmed) {
    Display display({400, 300}, 1, QColor(200, 200, 200));
    display.paint([&](QPainter& p) { paintBackdrop(p, display.cache, std::nullopt, {}, 300); });
    EXPECT_TRUE(display.boundsOf([](QRgb px) { return qRed(px) > dimmed(200) + 1; }).isEmpty());
}

TEST(DrawingLayersTest, BackdropRepaintsOnlyTheDirtyRectangle) {
    Display display({400, 300}, 2, QColor(200, 200, 200));
    display.image.fill(Qt::magenta);
    const QRectF dirty(50.25, 40.5, 100, 80);
    display.paint([&](QPainter& p) { paintBackdrop(p, display.cache, QRectF(100, 100, 120, 60), dirty, 300); });
    const QRectF touched = display.boundsOf([](QRgb px) { return px != QColor(Qt::magenta).rgb(); });
    EXPECT_TRUE(dirty.adjusted(-0.5, -0.5, 0.5, 0.5).contains(touched));
    EXPECT_TRUE(touched.contains(dirty.adjusted(0.5, 0.5, -0.5, -0.5)));
    EXPECT_EQ(display.at({120, 110}).red(), 200);
    EXPECT_NEAR(display.at({60, 50}).red(), dimmed(200), 1);
}

// A widget's repaint limits the painter to the area being repainted, often several rectangles; the
// pixels written straight into the image keep to it, whether the pass's own clip lies within one of
// those rectangles or spans the gap between them.
TEST(DrawingLayersTest, TheBackdropKeepsToTheAreaBeingRepainted) {
    for (const QRectF& dirty : {QRectF(10, 10, 80, 280), QRectF(10, 10, 280, 280)}) {
        SCOPED_TRACE(dirty.width());
        Display display({400, 300}, 2, QColor(200, 200, 200));
        display.image.fill(Qt::magenta);
        // In device pixels: the view's points 0 to 100 and 200 to 300 across, the gap between left out.
        display.image.paintEngine()->setSystemClip(QRegion(0, 0, 200, 600) + QRegion(400, 0, 200, 600));
        display.paint([&](QPainter& p) {
            p.setClipRect(dirty);
            paintBackdrop(p, display.cache, std::nullopt, dirty, 300);
        });
        display.image.paintEngine()->setSystemClip(QRegion());
        EXPECT_EQ(display.at({150, 150}), QColor(Qt::magenta));
        EXPECT_NEAR(display.at({50, 150}).red(), dimmed(200), 1);
        EXPECT_EQ(display.at({250, 150}).red(), dirty.right() > 250 ? dimmed(200) : 255);
    }
}

// The ring kept around a steady selection gives the pixels that dimming them again gives, for a
// repaint on one side of the ring, across two sides, beyond the ring, and after the selection moved
// or changed size.
TEST(DrawingLayersTest, TheBackdropFromTheRingAroundTheSelectionIsTheSameAsDimmedAgain) {
    struct Step {
        QRectF selection;
        QRectF dirty;
    };
    const Step steps[] = {
        {QRectF(100, 80, 150.5, 100), QRectF(80, 185, 200, 30)},    // above the selection
        {QRectF(100, 80, 150.5, 100), QRectF(70, 90, 30, 60)},      // beside it
        {QRectF(100, 80, 150.5, 100), QRectF(60, 60, 100, 140)},    // across two sides and inside
        {QRectF(100, 80, 150.5, 100), QRectF(0, 0, 400, 300)},      // beyond the ring
        {QRectF(120, 70, 150.5, 100), QRectF(80, 175, 220, 40)},    // moved
        {QRectF(120, 70, 90.25, 60.5), QRectF(100, 120, 140, 50)},  // another size
        {QRectF(120, 70, 90.25, 60.5), QRectF(0, 0, 400, 300)},
    };
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Display kept({400, 300}, scale, Qt::black);
        for (int y = 0; y < kept.image.height(); ++y)
            for (int x = 0; x < kept.image.width(); ++x)
                kept.image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
        kept.cache = prepareDrawing(kept.image, scale);
        Display again = kept;
        ScrimBand band(HaloGeometry::kRestReach);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.dirty.width());
            kept.image.fill(Qt::magenta);
            again.image.fill(Qt::magenta);
            kept.paint([&](QPainter& p) { paintBackdrop(p, kept.cache, step.selection, step.dirty, 300, &band); });
            again.paint([&](QPainter& p) { paintBackdrop(p, again.cache, step.selection, step.dirty, 300); });
            EXPECT_EQ(kept.image, again.image);
        }
    }
}

// Into an image the backdrop's pixels are written straight; through any other paint device (here
// a recorded picture, played back into an image) they are drawn by the painter. Both give the
// same pixels, inside and outside the selection, at either scale.
TEST(DrawingLayersTest, TheBackdropIsTheSameWrittenStraightOrDrawn) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Display straight({400, 300}, scale, Qt::black);
        for (int y = 0; y < straight.image.height(); ++y)
            for (int x = 0; x < straight.image.width(); ++x)
                straight.image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x ^ y) % 256));
        straight.cache = prepareDrawing(straight.image, scale);
        Display drawn = straight;
        drawn.image = QImage(straight.image.size(), QImage::Format_RGB32);
        drawn.image.fill(Qt::magenta);
        const QRectF selection(100, 100, 120, 60);
        straight.paint([&](QPainter& p) { paintBackdrop(p, straight.cache, selection, {}, 300); });

        QPicture recorded;
        {
            QPainter p(&recorded);
            p.scale(scale, scale);
            p.setTransform(ViewCoordinates::flip(300), true);
            paintBackdrop(p, drawn.cache, selection, {}, 300);
        }
        QPainter replay(&drawn.image);
        replay.drawPicture(0, 0, recorded);
        replay.end();
        EXPECT_EQ(drawn.image, straight.image);
    }
}

TEST(DrawingLayersTest, SizeBadgeShowsCapturePixelsOrTheCopiedConfirmation) {
    EXPECT_EQ(sizeBadgeText(QRectF(10, 10, 100.4, 50), 2, false), QStringLiteral("201 × 100"));
    EXPECT_EQ(sizeBadgeText(QRectF(10, 10, 100.4, 50), 1, false), QStringLiteral("100 × 50"));
    EXPECT_EQ(sizeBadgeText(QRectF(10, 10, 100.4, 50), 2, true), L10n::t(QString::fromUtf8("Copiado ✓")));
}

// Above the selection, unless the display's top or a toolbar placed above the selection leaves the
// badge no room there: then inside the selection's top-left corner.
TEST(DrawingLayersTest, SizeBadgeSitsAboveTheSelectionOrInsideItNearTheTopOrUnderTheToolbar) {
    struct Case {
        QRectF selection;
        QRectF toolbar;
        bool inside;
    };
    const Case cases[] = {
        {QRectF(40, 60, 100.4, 50), {}, false},
        {QRectF(40, 230, 100.4, 50), {}, true},
        {QRectF(40, 60, 100.4, 50), QRectF(20, 118, 220, 42), true},    // the toolbar over the badge's place
        {QRectF(40, 60, 100.4, 50), QRectF(200, 118, 180, 42), false},  // above, but beside the badge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolbar.x());
        SCOPED_TRACE(c.inside);
        Display display({400, 300}, 2, Qt::white);
        const ChromeState state{c.selection, display.bounds(), 2, false, true, c.toolbar};
        display.paint([&](QPainter& p) { paintSelectionChrome(p, display.cache, state, {}); });

        const QSizeF text = textSize(QStringLiteral("201 × 100"), uiFont(11, QFont::Medium));
        const double top = c.selection.y() + c.selection.height();
        const QRectF expected =
            c.inside ? QRectF(c.selection.x() + 6, top - 6 - (text.height() + 6), text.width() + 16, text.height() + 6)
                     : QRectF(c.selection.x(), top + 10, text.width() + 16, text.height() + 6);
        EXPECT_EQ(sizeBadgeArea(state.selection, state.scale, state.copied, state.bounds, state.toolbar), expected);
        // Only the badge is that dark: handles are white, their shadow and the hairline lighter.
        const QRectF painted = display.boundsOf(isBadgeFill);
        EXPECT_NEAR(painted.left(), expected.left(), 0.5);
        EXPECT_NEAR(painted.right(), expected.right(), 0.5);
        EXPECT_NEAR(painted.top(), expected.top(), 0.5);
        EXPECT_NEAR(painted.bottom(), expected.bottom(), 0.5);
        // White text inside the badge.
        const QRectF textBox(expected.x() + 8, expected.y() + 3, text.width(), text.height());
        bool white = false;
        for (double x = textBox.left(); x < textBox.right(); x += 0.5)
            for (double y = textBox.top(); y < textBox.bottom(); y += 0.5) white |= display.at({x, y}).red() > 230;
        EXPECT_TRUE(white);
    }
}

// The badge comes from a picture kept between repaints; a badge whose text, size or place within a
// device pixel changed must not show the picture of the one before. Each step of the table paints
// over a busy backdrop and is compared with the badge drawn straight through the painter.
TEST(DrawingLayersTest, TheSizeBadgeFromItsPictureLooksAsDrawnStraight) {
    struct Step {
        double scale;
        QRectF selection;
        bool copied;
    };
    const Step steps[] = {
        {2, QRectF(40, 60, 100.4, 50), false},
        {2, QRectF(40, 9.5, 50, 100.5), false},      // "100 × 201" in the same place: another text, as wide
        {2, QRectF(40, 60, 100.4, 50), true},        // the text changes, the size with it
        {2, QRectF(52, 71, 100.4, 50), true},        // moved by whole points: the same picture
        {2, QRectF(52.25, 71.75, 100.4, 50), true},  // moved within a device pixel
        {2, QRectF(52.5, 71.5, 100.4, 50), true},
        {2, QRectF(52.55, 71.5, 100.4, 50), true},
        {2, QRectF(52, 71, 120.6, 50), false},  // another size
        {1, QRectF(52, 71, 120.6, 50), false},  // another scale
        {1.5, QRectF(33.3, 47.1, 120.6, 50), false},
    };
    QImage previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scale);
        SCOPED_TRACE(step.selection.x());
        const QString text = sizeBadgeText(step.selection, step.scale, step.copied);
        const QRectF badge = sizeBadgeArea(step.selection, step.scale, step.copied, QRectF(0, 0, 300, 200));
        auto paint = [&](bool picture) {
            Display display({300, 200}, step.scale, Qt::white);
            // Stripes under the badge, so that its translucent fill shows what lies under it.
            display.paint([&](QPainter& p) {
                for (int x = 0; x < 300; x += 3) p.fillRect(QRectF(x, 0, 1.5, 200), QColor(200, 40, 90));
                p.setRenderHint(QPainter::Antialiasing, true);
                if (picture)
                    EXPECT_TRUE(paintSizeBadgePicture(p, badge, text));
                else
                    drawSizeBadge(p, badge, text);
            });
            return display.image;
        };
        const QImage fromPicture = paint(true), straight = paint(false);
        int worst = 0;
        for (int y = 0; y < straight.height(); ++y)
            for (int x = 0; x < straight.width(); ++x) {
                const QRgb a = fromPicture.pixel(x, y), b = straight.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // Blending the badge's three layers into the picture first, then the picture over the
        // backdrop, rounds differently from blending each layer over it: by two levels at most.
        EXPECT_LE(worst, 2);
        EXPECT_NE(fromPicture, previous);
        previous = fromPicture;
    }
}

TEST(DrawingLayersTest, DashedOutlineOnlyWhileNoHaloDrawsTheEdge) {
    for (const bool halo : {false, true}) {
        SCOPED_TRACE(halo);
        Display display({400, 300}, 2, Qt::black);
        const QRectF selection(100, 100, 120, 60);
        display.paint([&](QPainter& p) {
            paintSelectionChrome(p, display.cache, {selection, display.bounds(), 2, false, halo, {}}, {});
        });
        // The row of device pixels just below the selection's bottom edge, between two handles:
        // dashes of 4 points on, 3 off.
        int lit = 0, dark = 0;
        for (double x = 115; x < 150; x += 0.5) {
            const int red = display.at({x, 99.75}).red();
            lit += red > 200;
            dark += red < 30;
        }
        EXPECT_EQ(lit > 20, !halo);
        EXPECT_GT(dark, 20);
    }
}

TEST(DrawingLayersTest, OutlineDashesRunOnAroundTheCorners) {
    // A 20 × 10 outline is 60 points around: dashes on at [0, 4], [7, 11], ... [56, 60], nine of
    // them, 36 points. The dashes over the corners at 30 and 50 split in two, and every piece that
    // meets a corner reaches half the line width beyond it, over the mitre join: 3 points more.
    const auto dashes = dashRects(QRectF(0, 0, 20, 10), 4, 3);
    double on = 0;
    for (const QRectF& d : dashes) {
        EXPECT_TRUE(d.width() > 0 && d.height() > 0);
        EXPECT_TRUE(QRectF(-0.5, -0.5, 21, 11).contains(d));
        on += std::max(d.width(), d.height());
    }
    EXPECT_EQ(dashes.size(), 11u);
    EXPECT_DOUBLE_EQ(on, 39);
    EXPECT_EQ(dashes.front(), QRectF(-0.5, -0.5, 4.5, 1));
    EXPECT_EQ(dashes.back(), QRectF(-0.5, -0.5, 1, 4.5));
}

TEST(DrawingLayersTest, HandlesAreWhiteDiscsOnTheCornersAndEdgeMiddles) {
    Display display({400, 300}, 2, Qt::black);
    const QRectF selection(100, 100, 120, 60);
    display.paint([&](QPainter& p) {
        paintSelectionChrome(p, display.cache, {selection, display.bounds(), 2, false, true, {}}, {});
    });
    for (const QPointF c : SelectionGeometry::handlePoints(selection)) {
        EXPECT_EQ(display.at(c + QPointF(0.1, 0.1)), QColor(Qt::white));
        EXPECT_EQ(display.at(c + QPointF(2, 0.1)), QColor(Qt::white));
        EXPECT_LT(display.at(c + QPointF(6, 6)).red(), 40);  // beyond the disc and its shadow
    }
}

TEST(DrawingLayersTest, HintIsExactlyCentredOnTheDisplay) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Display display({640, 400}, scale, Qt::white);
        EXPECT_EQ(hintArea(display.bounds()).center(), display.bounds().center());
        display.paint([&](QPainter& p) { paintHint(p, display.bounds(), {}); });
        const QRectF painted = display.boundsOf(isBadgeFill);
        EXPECT_NEAR(painted.center().x(), 320, 0.5 / scale);
        EXPECT_NEAR(painted.center().y(), 200, 0.5 / scale);
        EXPECT_NEAR(painted.width(), hintArea(display.bounds()).width(), 1 / scale);
    }
}

TEST(DrawingLayersTest, BrandSitsSixteenPointsFromTheBottomRight) {
    Display display({640, 400}, 2, Qt::white);
    const QRectF brand = brandArea(display.bounds());
    EXPECT_DOUBLE_EQ(brand.right(), 640 - 16);
    EXPECT_DOUBLE_EQ(brand.y(), 16);
    display.paint([&](QPainter& p) { paintBrand(p, display.bounds(), {}); });
    const QRectF painted = display.boundsOf([](QRgb px) { return qRed(px) < 128; });
    EXPECT_NEAR(painted.right(), 624, 0.5);
    EXPECT_NEAR(painted.bottom(), 16 + brand.height(), 0.5);
    EXPECT_NEAR(painted.y(), 16, 0.5);
    // Nothing is painted when the dirty rectangle misses the badge.
    Display untouched({640, 400}, 2, Qt::white);
    untouched.paint([&](QPainter& p) { paintBrand(p, untouched.bounds(), QRectF(0, 200, 100, 100)); });
    EXPECT_TRUE(untouched.boundsOf([](QRgb px) { return px != qRgb(255, 255, 255); }).isEmpty());
}

// The brand gives way to what the user works on: a selection or a toolbar over its place.
TEST(DrawingLayersTest, TheBrandHidesUnderTheSelectionOrTheToolbar) {
    const QRectF bounds(0, 0, 640, 400);
    const QRectF brand = brandArea(bounds);
    struct Case {
        const char* name;
        QRectF selection, toolbar;
        bool hidden;
    };
    const Case cases[] = {
        {"nothing near it", QRectF(50, 200, 200, 100), QRectF(50, 150, 300, 42), false},
        {"no selection", {}, {}, false},
        {"the selection over a corner of it", QRectF(brand.right() - 2, brand.top() - 50, 100, 52), {}, true},
        {"the toolbar over it", QRectF(300, 100, 200, 100), QRectF(400, brand.top() + 4, 300, 42), true},
        {"the selection just above it", QRectF(brand.left(), brand.bottom() + 1, 100, 100), {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(brandHidden(bounds, c.selection, c.toolbar), c.hidden) << c.name;
}
