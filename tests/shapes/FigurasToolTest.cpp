// Runs the glimmerly-figuras program on JSON Lines and checks what it writes and its exit status.
#include <charconv>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int status = -1;
    QList<QByteArray> lines;
    QByteArray err;
};

ToolRun figuras(const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(FIGURAS_PATH, args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    ToolRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = process.readAllStandardOutput().split('\n');
    if (!run.lines.isEmpty() && run.lines.back().isEmpty()) run.lines.pop_back();
    run.err = process.readAllStandardError();
    return run;
}

QJsonObject object(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

QByteArray circleLine(const char* extra, bool mirrored = false) {
    QByteArray line = "{";
    line += extra;
    line += "\"puntos\":[";
    for (int i = 0; i <= 96; ++i) {
        const double t = 2 * M_PI * i / 96;
        if (i) line += ",";
        line += QByteArray::number(100 + 80 * std::cos(t), 'g', 17) + ","
                + QByteArray::number((mirrored ? -1 : 1) * 80 * std::sin(t), 'g', 17);
    }
    return line + "]}";
}

}  // namespace

TEST(FigurasToolTest, AnswersEveryLineInOrderWithIds) {
    const QByteArray input = circleLine("\"id\":\"uno\",\"fecha\":\"2025-01-31 14:05:09 +0000\",") + "\n"
                             + "{\"puntos\":[0,0,1,1,2,2]}\n" + circleLine("\"id\":7,") + "\n";
    const ToolRun run = figuras({}, input);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_EQ(run.lines.size(), 3);
    const QJsonObject first = object(run.lines[0]);
    EXPECT_EQ(first["id"].toString(), "uno");
    EXPECT_EQ(first["figura"].toString(), "circulo");
    EXPECT_EQ(first["puntos"].toArray().size(), 146);
    const QJsonObject second = object(run.lines[1]);
    EXPECT_EQ(second["id"].toInt(), 2) << "the line number when no id is given";
    EXPECT_TRUE(second["figura"].isNull());
    EXPECT_TRUE(second["puntos"].toArray().isEmpty());
    EXPECT_EQ(object(run.lines[2])["id"].toInt(), 7);
}

TEST(FigurasToolTest, NumbersReadBackAsTheSameDoubles) {
    const ToolRun run =
        figuras({}, "{\"puntos\":[0.1,0.2,100.30000000000001,30.7,200.5,61.1,300.25,91.9,400.125,122.3,500,153.4]}\n");
    ASSERT_EQ(run.lines.size(), 1);
    const QByteArray& line = run.lines[0];
    EXPECT_TRUE(line.startsWith("{\"id\":1,\"figura\":\"linea\",\"puntos\":[0.1,0.2,")) << line.toStdString();
    // Every written number parses back exactly and is the shortest spelling of itself.
    const QByteArray numbers = line.mid(line.indexOf('[') + 1, line.indexOf(']') - line.indexOf('[') - 1);
    for (const QByteArray& text : numbers.split(',')) {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        char shortest[32];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
        EXPECT_EQ(std::string(shortest, end), text.toStdString());
    }
}

TEST(FigurasToolTest, BadLinesGiveErrorsAndTheRunGoesOn) {
    struct Case {
        QByteArray line;
        const char* message;
    } cases[] = {
        {"not json", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"id\":\"a\"}", "\"puntos\" is missing"},
        {"{\"puntos\":\"1,2\"}", "\"puntos\" is not an array"},
        {"{\"puntos\":[1,2,3]}", "odd number"},
        {"{\"puntos\":[1,null]}", "element 2 is not a finite number"},
        {"{\"puntos\":[1e999,2]}", "not"},
        {"{\"puntos\":[1,2],\"yUp\":1}", "\"yUp\" is not a boolean"},
    };
    QByteArray input;
    for (const auto& c : cases) input += c.line + "\n";
    input += circleLine("") + "\n";
    const ToolRun run = figuras({}, input);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), static_cast<qsizetype>(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QJsonObject answer = object(run.lines[static_cast<qsizetype>(i)]);
        EXPECT_TRUE(answer["error"].toString().contains(cases[i].message))
            << cases[i].line.toStdString() << " → " << run.lines[static_cast<qsizetype>(i)].toStdString();
        EXPECT_FALSE(answer.contains("figura"));
    }
    EXPECT_EQ(object(run.lines[2])["id"].toString(), "a");
    EXPECT_EQ(object(run.lines[0])["id"].toInt(), 1);
    EXPECT_EQ(object(run.lines.back())["figura"].toString(), "circulo");
}

TEST(FigurasToolTest, YDownOptionAndPerLineYUp) {
    // A heart whose point is at the top in y-up coordinates is upright on a y-down screen.
    QByteArray heart = "\"puntos\":[";
    for (int i = 0; i <= 120; ++i) {
        const double t = 2 * M_PI * i / 120, s = std::sin(t);
        if (i) heart += ",";
        heart += QByteArray::number(7 * 16 * s * s * s, 'g', 17) + ","
                 + QByteArray::number(
                     -7 * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t)), 'g', 17);
    }
    heart += "]";
    const QByteArray input = "{" + heart + "}\n{\"yUp\":true," + heart + "}\n";
    const ToolRun down = figuras({"--y-down"}, input);
    ASSERT_EQ(down.lines.size(), 2);
    EXPECT_EQ(object(down.lines[0])["figura"].toString(), "corazon");
    EXPECT_NE(object(down.lines[1])["figura"].toString(), "corazon");
    const ToolRun up = figuras({}, input);
    EXPECT_NE(object(up.lines[0])["figura"].toString(), "corazon");
}

TEST(FigurasToolTest, ReadsFilesAndReportsUnreadableOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("trazos.jsonl");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(circleLine("") + "\r\n\n" + circleLine(""));
    file.close();

    const ToolRun run = figuras({path, path});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 4) << "blank lines carry no stroke";
    EXPECT_EQ(object(run.lines[1])["id"].toInt(), 3) << "ids count physical lines";
    EXPECT_EQ(object(run.lines[2])["id"].toInt(), 1) << "numbering starts again in each file";

    const ToolRun missing = figuras({dir.filePath("absent.jsonl"), path});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.lines.size(), 2) << "the readable file is still answered";
    EXPECT_TRUE(missing.err.contains("absent.jsonl"));
    EXPECT_EQ(figuras({dir.path()}).status, 2);
    EXPECT_EQ(figuras({"--bogus"}).status, 2);
}
