#include "editor/Export.h"

#include "editor/AnnotationPainter.h"
#include "editor/CopyInAdvance.h"
#include "editor/ViewCoordinates.h"
#include "encoding/PngEncoder.h"
#include "encoding/RowSource.h"
#include "encoding/TiffEncoder.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// A capture of noise: any pixel taken from the wrong place shows.
ScreenShot noiseShot(QSizeF points, double scale) {
    QImage image((points * scale).toSize(), QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return {nullptr, image, scale, points, QRect(QPoint(0, 0), points.toSize())};
}

// What the editor shows for the same marks: the capture at the display's scale with the marks
// painted through the widget's flip, exactly as its drawing pass does.
QImage screen(const ScreenShot& shot, const std::vector<Annotation>& marks) {
    QImage out = shot.image.copy();
    out.setDevicePixelRatio(shot.scale);
    QPainter p(&out);
    p.setWorldTransform(ViewCoordinates::flip(shot.pointSize.height()));
    paintAnnotations(p, marks, PaintContext{shot.image, shot.scale, shot.pointSize.height(), {}});
    return out;
}

std::vector<const Annotation*> pointers(const std::vector<Annotation>& marks) { return drawOrder(marks); }

bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(ExportTest, RendersTheSelectionAtTheCapturesPixelSize) {
    struct Case {
        double scale;
        QRectF selection;
        QRect pixels;  // in the capture, y down
    };
    const std::vector<Case> cases{
        {1, {10, 20, 100, 50}, {10, 230, 100, 50}},
        {2, {10, 20, 100, 50}, {20, 460, 200, 100}},
        {2, {10.25, 20, 100, 50}, {20, 460, 201, 100}},   // 20.5 .. 220.5 expands to 20 .. 221
        {1.5, {0.5, 0.5, 10.5, 10.5}, {0, 433, 17, 17}},  // 0.75 .. 16.5 and 434.25 .. 449.25 (y down)
        {1, {350, 250, 100, 100}, {350, 0, 50, 50}},      // cut at the capture's edge
        {1.5, {100 / 1.5, 50 / 1.5, 60 / 1.5, 30 / 1.5}, {100, 370, 60, 30}},  // pixel edges given as points
    };
    for (const Case& c : cases) {
        const ScreenShot shot = noiseShot({400, 300}, c.scale);
        const std::optional<QImage> image = Export::renderSelection(shot, c.selection, {});
        ASSERT_TRUE(image) << c.scale;
        EXPECT_EQ(image->size(), c.pixels.size()) << c.scale << " " << c.selection.x();
        EXPECT_TRUE(samePixels(*image, shot.image.copy(c.pixels))) << "undimmed capture pixels, nothing else";
        EXPECT_EQ(image->devicePixelRatio(), c.scale);
    }
    const ScreenShot shot = noiseShot({400, 300}, 2);
    const std::optional<QImage> image = Export::renderSelection(shot, {10, 20, 100, 50}, {});
    EXPECT_EQ(image->deviceIndependentSize(), QSizeF(100, 50)) << "the logical size is the selection's";
    EXPECT_NEAR(image->dotsPerMeterX() * 0.0254, 144, 0.1) << "the file says 72 dots per inch a point";
}

TEST(ExportTest, NothingToRenderWithoutAPointOfSelection) {
    const ScreenShot shot = noiseShot({400, 300}, 2);
    EXPECT_FALSE(Export::renderSelection(shot, {10, 10, 0.9, 50}, {}));
    EXPECT_FALSE(Export::renderSelection(shot, {10, 10, 50, 0.5}, {}));
    EXPECT_FALSE(Export::renderSelection(shot, {500, 10, 50, 50}, {})) << "off the capture";
    EXPECT_TRUE(Export::renderSelection(shot, {10, 10, 1, 1}, {}));
}

TEST(ExportTest, MarksLandOnTheSamePixelsAsOnScreenPixelatedBlocksIncluded) {
    for (double scale : {1.0, 2.0}) {
        const ScreenShot shot = noiseShot({400, 300}, scale);
        std::vector<Annotation> marks;
        marks.emplace_back(Tool::arrow, Qt::red, 3, QPointF(30, 40));
        marks.back().points.back() = QPointF(90, 70);
        marks.emplace_back(Tool::pixelate, Qt::black, 3, QPointF(25.5, 31));
        marks.back().points.back() = QPointF(80, 66);
        marks.emplace_back(Tool::marker, Qt::yellow, 3, QPointF(20, 25));
        marks.back().points.push_back(QPointF(95, 60));
        for (const QRectF selection : {QRectF(20, 25, 80, 50), QRectF(20.25, 25.75, 79.5, 49.5)}) {
            const std::optional<QImage> image = Export::renderSelection(shot, selection, pointers(marks));
            ASSERT_TRUE(image);
            const QRect source = Export::sourcePixels(selection, scale, 300, shot.image.size());
            EXPECT_TRUE(samePixels(*image, screen(shot, marks).copy(source)))
                << "scale " << scale << " selection x " << selection.x();
        }
    }
}

TEST(ExportTest, MarksReachingOutsideAreCutAtTheImagesEdge) {
    const ScreenShot shot = noiseShot({400, 300}, 1);
    std::vector<Annotation> marks;
    marks.emplace_back(Tool::line, Qt::red, 8, QPointF(0, 50));
    marks.back().points.back() = QPointF(400, 50);
    const std::optional<QImage> image = Export::renderSelection(shot, {100, 40, 50, 20}, pointers(marks));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(50, 20));
    EXPECT_EQ(QColor(image->pixel(0, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image->pixel(49, 10)), QColor(Qt::red));
}

// The rows a copy encodes for a selection that is most of the capture are the capture's own with
// patches where the marks are: row for row the same as the whole rendering, for every tool, marks
// that overlap and marks that run off the selection's edge included.
TEST(ExportTest, PatchedRowsAreTheRenderedSelectionsRows) {
    const auto rowsOf = [](const RowSource& source) {
        std::vector<std::uint8_t> rows(std::size_t(source.rowBytes() * source.height()));
        for (int y = 0; y < source.height(); ++y) source.write(y, rows.data() + y * source.rowBytes());
        return rows;
    };
    const auto mark = [](Tool tool, QColor colour, QPointF from, QPointF to) {
        Annotation a(tool, colour, 4, from);
        if (tool == Tool::pencil || tool == Tool::marker) {
            a.points.push_back((from + to) / 2 + QPointF(7, -5));
            a.points.push_back(to);
        } else {
            a.points.back() = to;
        }
        if (tool == Tool::text) {
            a.text = QStringLiteral("Glimmerly ✓");
            a.fontSize = 18;
        }
        return a;
    };
    const std::vector<Tool> tools{Tool::pencil,  Tool::line,   Tool::arrow, Tool::rectangle,
                                  Tool::ellipse, Tool::marker, Tool::text,  Tool::pixelate};
    for (double scale : {1.0, 1.5, 2.0}) {
        const ScreenShot shot = noiseShot({400, 300}, scale);
        for (const QRectF selection : {QRectF(0, 0, 400, 300), QRectF(10.25, 5.75, 370.5, 280)}) {
            std::vector<Annotation> marks;
            for (std::size_t i = 0; i < tools.size(); ++i) {
                const double x = 40 + 38 * double(i), y = 60 + 20 * double(i % 3);
                marks.push_back(mark(tools[i], i % 2 ? Qt::red : Qt::blue, {x, y}, {x + 45, y + 70}));
            }
            // One over others, and one away from them across the selection's edge.
            marks.push_back(mark(Tool::rectangle, Qt::green, {30, 50}, {120, 130}));
            marks.push_back(mark(Tool::pixelate, Qt::black, {350, 200}, {420, 320}));
            const std::optional<QImage> whole = Export::renderSelection(shot, selection, pointers(marks));
            const std::optional<RowSource> patched = Export::renderSelectionRows(shot, selection, pointers(marks));
            ASSERT_TRUE(whole && patched);
            EXPECT_FALSE(patched->patches().empty()) << "the capture's own rows, patched";
            const std::optional<RowSource> expected = RowSource::of(*whole);
            ASSERT_EQ(QSize(patched->width(), patched->height()), whole->size());
            ASSERT_EQ(patched->channels(), expected->channels());
            EXPECT_TRUE(rowsOf(*patched) == rowsOf(*expected)) << "scale " << scale << " selection x " << selection.x();
            EXPECT_EQ(patched->dotsPerMeterX(), whole->dotsPerMeterX());
        }
    }
}

// A copy is made ahead only for a selection and marks seen twice in a row, and given only for
// exactly those: the bytes the copy command would have made itself.
TEST(ExportTest, ACopyInAdvanceIsMadeForWhatRestsAndGivenOnlyForIt) {
    const ScreenShot shot = noiseShot({400, 300}, 2);
    const QRectF selection(0, 0, 400, 300);
    std::vector<Annotation> marks;
    marks.emplace_back(Tool::arrow, Qt::red, 3, QPointF(30, 40));
    marks.back().points.back() = QPointF(90, 70);
    // Painted on the copy's own thread, text included.
    marks.emplace_back(Tool::text, Qt::blue, 3, QPointF(150, 120));
    marks.back().text = QStringLiteral("Glimmerly ✓");
    marks.back().fontSize = 18;
    marks.emplace_back(Tool::step, Qt::red, 3, QPointF(300, 200));
    marks.back().number = 1;
    std::vector<Annotation> moved = marks;
    moved[1].points.back() = QPointF(151, 120);
    std::vector<Annotation> renumbered = marks;
    renumbered.back().number = 2;

    CopyInAdvance advance;
    advance.look(shot, selection, pointers(marks));
    EXPECT_FALSE(advance.madeFor(selection, pointers(marks))) << "seen once";
    advance.forget();
    advance.look(shot, selection, pointers(marks));
    EXPECT_FALSE(advance.madeFor(selection, pointers(marks))) << "seen once since forgetting";
    advance.look(shot, selection, pointers(marks));
    ASSERT_TRUE(advance.madeFor(selection, pointers(marks)));

    EXPECT_FALSE(advance.take(selection, pointers(moved))) << "another mark";
    EXPECT_FALSE(advance.take(selection, pointers(renumbered))) << "a step with another number";
    EXPECT_FALSE(advance.take(QRectF(0, 0, 400, 299), pointers(marks))) << "another selection";
    const std::optional<CopyInAdvance::Copy> copy = advance.take(selection, pointers(marks));
    ASSERT_TRUE(copy);
    const QImage rendered = *Export::renderSelection(shot, selection, pointers(marks));
    EXPECT_EQ(copy->png, PngEncoder::encode(rendered).value());
    EXPECT_EQ(TiffEncoder::encode(copy->rows).value(), TiffEncoder::encode(rendered).value());
    EXPECT_FALSE(advance.take(selection, pointers(marks))) << "given once";
    advance.look(shot, selection, pointers(marks));
    advance.look(shot, selection, pointers(marks));
    EXPECT_FALSE(advance.madeFor(selection, pointers(marks))) << "not made again once taken";
}

TEST(ExportTest, CopyOffersPngAndTiffOfExactlyTheRenderedPixels) {
    const ScreenShot shot = noiseShot({400, 300}, 2);
    const QImage image = *Export::renderSelection(shot, {10, 20, 100, 50}, {});
    const std::optional<Export::CopyOutcome> outcome = Export::copyToClipboard(image);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->pixels, QSize(200, 100));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->hasFormat("image/tiff"));
    const QByteArray png = data->data("image/png");
    EXPECT_EQ(png.size(), outcome->pngBytes);
    EXPECT_TRUE(samePixels(QImage::fromData(png, "PNG"), image));
    // Qt reads TIFF through its image-format plugins (Debian's qt6-image-formats-plugins).
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("tiff")) << "Qt has no TIFF reader here";
    EXPECT_TRUE(samePixels(QImage::fromData(data->data("image/tiff"), "TIFF"), image));
    EXPECT_TRUE(outcome->written);
    EXPECT_EQ(Export::copyLogLine(*outcome), QString("copiado 200x100 png=%1 -> OK").arg(png.size()));
}

// The copy of a selection offers the encoders' bytes of what renderSelection gives, marks included.
TEST(ExportTest, CopyOfASelectionOffersTheBytesOfItsRendering) {
    const ScreenShot shot = noiseShot({400, 300}, 2);
    std::vector<Annotation> marks;
    marks.emplace_back(Tool::arrow, Qt::red, 3, QPointF(30, 40));
    marks.back().points.back() = QPointF(90, 70);
    for (const QRectF selection : {QRectF(20.25, 25.75, 79.5, 49.5), QRectF(0, 0, 400, 300)}) {
        const QImage image = *Export::renderSelection(shot, selection, pointers(marks));
        const std::optional<Export::CopyOutcome> outcome = Export::copySelection(shot, selection, pointers(marks));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->pixels, image.size());
        EXPECT_TRUE(outcome->written);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        const QByteArray png = PngEncoder::encode(image).value();
        EXPECT_EQ(data->data("image/png"), png);
        EXPECT_EQ(outcome->pngBytes, png.size());
        EXPECT_EQ(data->data("image/tiff"), TiffEncoder::encode(image).value());
    }
    EXPECT_FALSE(Export::copySelection(shot, {500, 10, 50, 50}, {})) << "off the capture";
    EXPECT_FALSE(Export::copySelection(shot, {10, 10, 0.5, 50}, {}));
}

TEST(ExportTest, LogLineSaysWhetherTheClipboardTookIt) {
    EXPECT_EQ(Export::copyLogLine({QSize(200, 100), 1234, true}), "copiado 200x100 png=1234 -> OK");
    EXPECT_EQ(Export::copyLogLine({QSize(3, 4), 5, false}), "copiado 3x4 png=5 -> FALLO");
}
