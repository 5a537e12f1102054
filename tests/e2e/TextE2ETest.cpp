// Copy Text on a real X display: paragraphs drawn in DejaVu Sans on the screen, a selection dragged
// over each, Ctrl+Shift+C, and the clipboard read back as another application pastes it. Built at
// scale 1 and 2 (GLIMMERLY_E2E_SCALE); the paragraphs' sizes are screen pixels either way. The text
// must come back with at most 2 % of its characters wrong (edit distance over length), a mark drawn
// across a word must not change it, and a picture without text leaves the editor open with a beep.
#include "XSession.h"
#include "XSessionEnvironment.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QRect monitor(0, 0, 1920, 1080);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.scale = GLIMMERLY_E2E_SCALE;
    return o;
}()));

// The sanitizer build recognises several times slower.
constexpr auto readingTime = std::chrono::seconds(60);

const QStringList english{
    QStringLiteral("The quick brown fox jumps over the lazy dog near the river."),
    QStringLiteral("Pack my box with five dozen liquor jugs, then call 555-0199."),
    QStringLiteral("Sphinx of black quartz, judge my vow: 42 apples cost $3.75 each."),
};
const QStringList spanish{
    QStringLiteral("El niño pequeño comió una manzana en el jardín de su abuela."),
    QStringLiteral("La señora Muñoz llegó ayer por la tarde con un regalo."),
    QStringLiteral("Canción, corazón y pingüino: acentos que el lector conserva."),
};

struct Block {
    QRect area;  // root-window pixels, the selection to drag
    QStringList lines;
    QString name = {};
};

// Draws the lines at `pixels` px in DejaVu Sans at `at`, text `ink` on `ground`; returns the block
// with a margin of ground around the text.
Block drawParagraph(QPainter& p, QPoint at, int pixels, const QStringList& lines, QColor ink, QColor ground) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = pixels;
    const QRect area(at, QSize(width + 2 * margin, metrics.lineSpacing() * int(lines.size()) + 2 * margin));
    p.fillRect(area, ground);
    p.setFont(font);
    p.setPen(ink);
    int y = area.top() + margin + metrics.ascent();
    for (const QString& line : lines) {
        p.drawText(area.left() + margin, y, line);
        y += metrics.lineSpacing();
    }
    return {area, lines};
}

int editDistance(const QString& a, const QString& b) {
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// The recognised text as lines: spaces inside a line may come doubled where the recogniser keeps
// the gaps it saw, which is no error of reading.
QString lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) out << simple;
    }
    return out.join(u'\n');
}

double errorRate(const QString& expected, const QString& found) {
    return double(editDistance(expected, lines(found))) / double(expected.size());
}

bool drag(XSession& s, QPoint from, QPoint to) {
    return s.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "mousemove",
                      QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2), "mousemove",
                      QString::number(to.x()), QString::number(to.y()), "mouseup", "1"});
}

bool openEditorOver(XSession& s, const QRect& area) {
    return s.runGlimmerly({"--capture"}) == 0 && XSession::waitUntil([&] { return !s.agentWindows().isEmpty(); })
           && drag(s, area.topLeft(), area.bottomRight() + QPoint(1, 1));
}

QString clipboardText(XSession& s) {
    QByteArray out;
    if (s.run("xclip", {"-selection", "clipboard", "-t", "UTF8_STRING", "-o"}, &out) != 0) return {};
    return QString::fromUtf8(out);
}

// Ctrl+Shift+C in the open editor; the clipboard's text once the editor has closed.
std::optional<QString> copyText(XSession& s) {
    if (!s.key("ctrl+shift+c")) return std::nullopt;
    if (!XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }, readingTime)) return std::nullopt;
    return clipboardText(s);
}

std::optional<QString> textOf(XSession& s, const Block& block) {
    if (!openEditorOver(s, block.area)) return std::nullopt;
    return copyText(s);
}

}  // namespace

TEST(TextE2ETest, ParagraphsAtThreeSizesOnLightAndDarkComeBackAsTheirText) {
    XSession& s = session();
    REQUIRE_X_SESSION();
    QImage screen(monitor.size(), QImage::Format_RGB32);
    screen.fill(QColor(0x70, 0x80, 0x90));
    std::vector<Block> blocks;
    {
        QPainter p(&screen);
        int y = 40;
        for (const int pixels : {11, 14, 20}) {
            const Block light = drawParagraph(p, {40, y}, pixels, english, QColor(0x20, 0x20, 0x20), Qt::white);
            const Block dark =
                drawParagraph(p, {1000, y}, pixels, english, QColor(0xee, 0xee, 0xee), QColor(0x1e, 0x1e, 0x24));
            blocks.push_back(light);
            blocks.back().name = QStringLiteral("%1 px dark on light").arg(pixels);
            blocks.push_back(dark);
            blocks.back().name = QStringLiteral("%1 px light on dark").arg(pixels);
            y = std::max(light.area.bottom(), dark.area.bottom()) + 60;
        }
    }
    ASSERT_TRUE(s.paintRoot(screen));
    const QString expected = english.join(u'\n');
    for (const Block& block : blocks) {
        const std::optional<QString> text = textOf(s, block);
        ASSERT_TRUE(text) << "the editor did not close after Ctrl+Shift+C";
        const double rate = errorRate(expected, *text);
        std::printf("%s: error rate %.4f\n", qPrintable(block.name), rate);
        EXPECT_LE(rate, 0.02) << text->toStdString();
    }
    EXPECT_EQ(s.countLog(QStringLiteral("texto copiado: %1 caracteres").arg(expected.size())), int(blocks.size()));

    // The command line reads the same region, last copied from the editor, through the agent.
    QByteArray printed;
    ASSERT_EQ(s.runGlimmerly({"--text", "--region", "last"}, &printed, 60000), 0);
    EXPECT_EQ(lines(QString::fromUtf8(printed)), lines(clipboardText(s)));
    // And a picture of it on disk.
    const QString file = s.homeDir() + QStringLiteral("/paragraph.png");
    ASSERT_TRUE(s.screenshot().copy(blocks.back().area).save(file));
    printed.clear();
    ASSERT_EQ(s.runGlimmerly({"--text", "--file", file}, &printed, 60000), 0);
    EXPECT_EQ(lines(QString::fromUtf8(printed)), lines(clipboardText(s)));
}

TEST(TextE2ETest, AMarkAcrossAWordDoesNotChangeTheText) {
    XSession& s = session();
    REQUIRE_X_SESSION();
    QImage screen(monitor.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    Block block;
    {
        QPainter p(&screen);
        block = drawParagraph(p, {200, 200}, 14, english, Qt::black, Qt::white);
    }
    ASSERT_TRUE(s.paintRoot(screen));
    const std::optional<QString> plain = textOf(s, block);
    ASSERT_TRUE(plain);

    ASSERT_TRUE(openEditorOver(s, block.area));
    // Pixelation across "brown" and "fox" on the first line: in the picture those words are gone.
    const int firstLine = block.area.top() + 14 + 8;
    ASSERT_TRUE(s.key("x"));
    ASSERT_TRUE(drag(s, {block.area.left() + 80, firstLine - 12}, {block.area.left() + 200, firstLine + 6}));
    const std::optional<QString> marked = copyText(s);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->toStdString(), plain->toStdString());
    EXPECT_TRUE(marked->contains(QStringLiteral("brown fox"))) << marked->toStdString();
}

TEST(TextE2ETest, APictureWithoutTextBeepsAndKeepsTheEditor) {
    XSession& s = session();
    REQUIRE_X_SESSION();
    // A photograph's soft shapes: overlapping gradients of colour, with a little grain.
    QImage screen(monitor.size(), QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            const double u = x / 300.0, v = y / 240.0;
            const int grain = int((x * 7919 + y * 104729) % 9) - 4;
            const int r = std::clamp(int(120 + 80 * std::sin(u) * std::cos(v * 0.7)) + grain, 0, 255);
            const int g = std::clamp(int(140 + 70 * std::sin(u * 0.6 + v)) + grain, 0, 255);
            const int b = std::clamp(int(110 + 90 * std::cos(u * 0.4 - v * 0.9)) + grain, 0, 255);
            row[x] = qRgb(r, g, b);
        }
    }
    ASSERT_TRUE(s.paintRoot(screen));
    const int bells = s.bells();
    ASSERT_TRUE(openEditorOver(s, QRect(300, 200, 900, 600)));
    ASSERT_TRUE(s.key("ctrl+shift+c"));
    ASSERT_TRUE(
        XSession::waitUntil([&] { return s.countLog(QStringLiteral("texto: nada encontrado")) == 1; }, readingTime));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.bells() > bells; }));
    EXPECT_FALSE(s.agentWindows().isEmpty()) << "the editor stays";
    ASSERT_TRUE(s.key("Escape"));
    EXPECT_TRUE(XSession::waitUntil([&] { return s.agentWindows().isEmpty(); }));

    // The command line says so in one line, with status 1.
    QByteArray said;
    EXPECT_EQ(s.runGlimmerly({"--text", "--display", "0"}, &said, 60000), 1);
    EXPECT_EQ(said, QByteArray("glimmerly: No text found\n"));
}

TEST(TextE2ETest, ASpanishParagraphKeepsItsAccentsWithTheInterfaceInSpanish) {
    XSession& s = session();
    REQUIRE_X_SESSION();
    s.setVariable(QStringLiteral("GLIMMERLY_IDIOMA"), QStringLiteral("es"));
    ASSERT_TRUE(s.startAgent()) << s.error().toStdString();
    QImage screen(monitor.size(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    Block block;
    {
        QPainter p(&screen);
        block = drawParagraph(p, {200, 200}, 14, spanish, QColor(0x20, 0x20, 0x20), Qt::white);
    }
    ASSERT_TRUE(s.paintRoot(screen));
    const std::optional<QString> text = textOf(s, block);
    ASSERT_TRUE(text);
    const double rate = errorRate(spanish.join(u'\n'), *text);
    std::printf("Spanish at 14 px: error rate %.4f\n", rate);
    EXPECT_LE(rate, 0.02) << text->toStdString();
    for (const QString& word : {QStringLiteral("niño"), QStringLiteral("jardín"), QStringLiteral("Muñoz"),
                                QStringLiteral("llegó"), QStringLiteral("Canción"), QStringLiteral("corazón")})
        EXPECT_TRUE(text->contains(word)) << word.toStdString() << " in " << text->toStdString();
    s.setVariable(QStringLiteral("GLIMMERLY_IDIOMA"), QStringLiteral("en"));
}
