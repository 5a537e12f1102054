#include "toolbar/Icons.h"

#include <gtest/gtest.h>

TEST(IconsTest, EverySymbolTheEditorNamesIsInTheSet) {
    const char* names[] = {"scribble.variable",
                           "line.diagonal",
                           "arrow.up.right",
                           "rectangle",
                           "circle",
                           "highlighter",
                           "textformat",
                           "checkerboard.rectangle",
                           "circle.fill",
                           "arrow.uturn.backward",
                           "square.and.arrow.down",
                           "printer",
                           "pin",
                           "xmark",
                           "doc.on.doc",
                           "eyedropper",
                           "text.viewfinder"};
    for (const char* name : names) {
        const QString symbol = QString::fromLatin1(name);
        EXPECT_TRUE(Icons::exists(symbol)) << name;
        for (const double scale : {1.0, 2.0}) {
            const QImage image = Icons::tinted(symbol, Qt::white, scale);
            ASSERT_FALSE(image.isNull()) << name;
            EXPECT_EQ(image.width(), int(18 * scale)) << name;
            bool ink = false;
            for (int y = 0; y < image.height() && !ink; ++y)
                for (int x = 0; x < image.width() && !ink; ++x) ink = qAlpha(image.pixel(x, y)) > 0;
            EXPECT_TRUE(ink) << name << " at scale " << scale;
        }
    }
    EXPECT_FALSE(Icons::exists(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(Icons::tinted(QStringLiteral("no.such.symbol"), Qt::white, 1).isNull());
}

TEST(IconsTest, StraightEdgesFallOnWholePixelsAtScaleOneAndTwo) {
    // The rectangle's top stroke covers y = 3 to 5 points: whole rows, fully inked, nothing beside.
    for (const double scale : {1.0, 2.0}) {
        const QImage image = Icons::tinted(QStringLiteral("rectangle"), QColor(255, 0, 0), scale);
        const int x = int(9 * scale);
        EXPECT_EQ(qAlpha(image.pixel(x, int(2.5 * scale))), 0) << scale;
        for (int y = int(3 * scale); y < int(5 * scale); ++y) {
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 255) << scale << " row " << y;
            EXPECT_EQ(qRed(image.pixel(x, y)), 255) << "tinted in the colour asked for";
        }
        EXPECT_EQ(qAlpha(image.pixel(x, int(5 * scale))), 0) << scale;
    }
}
