#include "text/TextReader.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QImage lines(const QStringList& text, int pixels, QColor ink, QColor ground, QSize size = {700, 160}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    p.setFont(font);
    p.setPen(ink);
    int y = pixels * 2;
    for (const QString& line : text) {
        p.drawText(pixels, y, line);
        y += pixels * 3 / 2;
    }
    return image;
}

}  // namespace

TEST(TextReaderTest, ReadsLinesInTheirOrderAndKeepsTheirBreaks) {
    ASSERT_TRUE(TextReader::available());
    const QStringList text{QStringLiteral("First line of the paragraph"), QStringLiteral("then the second one"),
                           QStringLiteral("and a third, with 123 numbers.")};
    const TextReader::Reading reading = TextReader::read(lines(text, 14, Qt::black, Qt::white), 1, "eng");
    EXPECT_FALSE(reading.error);
    EXPECT_FALSE(reading.cancelled);
    EXPECT_EQ(reading.text, text.join(u'\n'));
}

TEST(TextReaderTest, KeepsTheSpacesOfIndentedCode) {
    // Monospaced, as in an editor: the wide gap inside the second line stays wider than one space
    // (the recogniser measures it in spaces of its own; it need not be exactly four).
    QImage image(600, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(16, 32, QStringLiteral("int total = 0;"));
        p.drawText(16, 60, QStringLiteral("total  =    total + 1;"));
    }
    const TextReader::Reading reading = TextReader::read(image, 1, "eng");
    EXPECT_TRUE(reading.text.contains(
        QRegularExpression(QStringLiteral("^total +=  +total \\+ 1;$"), QRegularExpression::MultilineOption)))
        << reading.text.toStdString();
    EXPECT_TRUE(reading.text.startsWith(QStringLiteral("int total = 0;\n"))) << reading.text.toStdString();
}

TEST(TextReaderTest, APictureWithoutTextAndAMissingLanguageFindNothing) {
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(QColor(0x80, 0x90, 0xa0));
    const TextReader::Reading none = TextReader::read(blank, 1, "eng");
    EXPECT_TRUE(none.text.isEmpty()) << none.text.toStdString();
    EXPECT_FALSE(none.error);

    const TextReader::Reading missing = TextReader::read(lines({"Some text"}, 14, Qt::black, Qt::white), 1, "xxx");
    EXPECT_TRUE(missing.error);
    EXPECT_TRUE(missing.text.isEmpty());
}

TEST(TextReaderTest, ACancelStopsTheReading) {
    const std::atomic<bool> cancel{true};
    const TextReader::Reading reading =
        TextReader::read(lines({"Some text that is never read"}, 14, Qt::black, Qt::white), 1, "eng", &cancel);
    EXPECT_TRUE(reading.cancelled);
    EXPECT_TRUE(reading.text.isEmpty());
}
