// Hold-to-snap through real mouse events and the real timers: a stroke held still becomes its shape,
// the tip and its count across launches, and the strokes log that glimmerly-figuras re-reads.
#include "editor/OverlayView.h"

#include "ViewDriver.h"
#include "editor/Polyline.h"
#include "editor/ShapeTip.h"
#include "editor/StrokesLog.h"
#include "platform/ReduceMotion.h"
#include "settings/DefaultsKeys.h"
#include "settings/Prefs.h"
#include "settings/SettingsStore.h"
#include "shapes/ShapeRecognizer.h"
#include "support/MountedDisk.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ViewDriver;

namespace {

// A rough rectangle (100, 100)-(300, 240) drawn counter-clockwise, a point every 5 points or so,
// each point off the true side by up to 1.5 points.
std::vector<QPointF> roughRectangle() {
    std::vector<QPointF> points;
    const QPointF corners[] = {{100, 100}, {300, 100}, {300, 240}, {100, 240}, {100, 100}};
    int n = 0;
    for (int side = 0; side < 4; ++side) {
        const QPointF a = corners[side], b = corners[side + 1];
        const int steps = int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 5);
        for (int i = 0; i < steps; ++i, ++n) {
            const QPointF along = a + (b - a) * (double(i) / steps);
            const QPointF normal(-(b - a).y() / 200.0, (b - a).x() / 200.0);
            points.push_back(along + normal * (1.5 * std::sin(n * 1.7)));
        }
    }
    points.push_back(corners[4] + QPointF(2, 1));
    return points;
}

// A scribble that resembles nothing: a tight spiral that crosses itself.
std::vector<QPointF> scribble(int count) {
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double t = i * 0.9;
        points.emplace_back(200 + 60 * std::cos(t) + 3 * i * std::sin(2.3 * t), 200 + 40 * std::sin(1.7 * t) + 2 * i);
    }
    return points;
}

// A view of 800 × 600 points with the selection (0, 0)-(500, 400) and the pencil, and settings,
// state and desktop of its own: an empty settings store, no strokes log yet, and a KDE desktop
// whose kdeglobals the test may write (so the reduce-motion setting is the test's).
class HoldToSnapTest : public ::testing::Test {
protected:
    HoldToSnapTest() {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CURRENT_DESKTOP"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_STATE_HOME", stateDir.path().toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        // Animations on, read as the agent reads it after each capture (on a KDE session the file is
        // read at once).
        QFile kde(config.path() + QStringLiteral("/kdeglobals"));
        if (kde.open(QIODevice::WriteOnly)) kde.write("[KDE]\nAnimationDurationFactor=1\n");
        kde.close();
        ReduceMotion::refresh();
        view = std::make_unique<OverlayView>(patternedShot({800, 600}), OverlayView::Session{});
        drag(*view, {{0, 0}, {500, 400}});
        view->chooseTool(Tool::pencil);
    }
    ~HoldToSnapTest() override {
        view.reset();
        for (const auto& [name, value] : saved) qputenv(name, value);
    }

    // Presses at the first point and drags through the others; the button stays down.
    void drawHeld(const std::vector<QPointF>& path) {
        press(*view, path.front());
        for (std::size_t i = 1; i < path.size(); ++i) dragTo(*view, path[i]);
    }
    // Keeps the button down near `at` for the time given, moving within 2 points of it every 40 ms.
    void tremble(QPointF at, int milliseconds) {
        const QPointF offsets[] = {{2, 0}, {0, 2}, {-2, -1}, {1, -2}, {0, 0}};
        for (int t = 0, i = 0; t < milliseconds; t += 40, ++i) {
            QTest::qWait(40);
            dragTo(*view, at + offsets[i % 5]);
        }
    }
    const EditorState& state() const { return view->state(); }
    void setSaveStrokes(bool on) { SettingsStore::open()->setValue(DefaultsKeys::saveStrokes, on); }
    QList<QByteArray> logLines() const {
        QFile file(StrokesLog::filePath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        return lines;
    }
    QStringList diagnosticLines() const {
        QFile file(stateDir.path() + QStringLiteral("/Glimmerly/Glimmerly.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    std::vector<std::pair<const char*, QByteArray>> saved;
    QTemporaryDir config, stateDir;
    std::unique_ptr<OverlayView> view;
};

}  // namespace

TEST_F(HoldToSnapTest, APointerTremblingWithinThreePointsSnapsTheStroke) {
    const std::vector<QPointF> rough = roughRectangle();
    drawHeld(rough);
    tremble(rough.back(), 700);
    ASSERT_TRUE(state().snapped);
    ASSERT_TRUE(state().current && state().current->original);
    const Annotation& stroke = *state().current;
    // The recognised rectangle: its corners and the first again, in the stroke's own tool and colour.
    EXPECT_EQ(stroke.points.size(), 5u);
    EXPECT_EQ(stroke.points.front(), stroke.points.back());
    for (const QPointF& p : stroke.points) {
        EXPECT_TRUE(std::abs(p.x() - 100) < 4 || std::abs(p.x() - 300) < 4) << p.x();
        EXPECT_TRUE(std::abs(p.y() - 100) < 4 || std::abs(p.y() - 240) < 4) << p.y();
    }
    EXPECT_EQ(stroke.tool, Tool::pencil);
    EXPECT_GE(stroke.original->size(), rough.size());
    EXPECT_TRUE(diagnosticLines().filter(QStringLiteral("figura: rectangulo")).size() == 1)
        << diagnosticLines().join('\n').toStdString();
    release(*view, rough.back());
}

TEST_F(HoldToSnapTest, APointerDriftingFourPointsEveryThirdOfASecondNeverSnaps) {
    const std::vector<QPointF> rough = roughRectangle();
    drawHeld(rough);
    QPointF at = rough.back();
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(300);
        at += QPointF(0, 4);
        dragTo(*view, at);
    }
    EXPECT_FALSE(state().snapped);
    EXPECT_FALSE(state().current->original);
    release(*view, at);
    EXPECT_FALSE(state().annotations.back().original);
}

TEST_F(HoldToSnapTest, AfterASnapDraggingAddsNothingAndUndoFirstBringsTheStrokeBack) {
    const std::vector<QPointF> rough = roughRectangle();
    drawHeld(rough);
    tremble(rough.back(), 650);
    ASSERT_TRUE(state().snapped);
    const std::vector<QPointF> shape = state().current->points;
    const std::vector<QPointF> drawn = *state().current->original;
    for (const QPointF p : {QPointF(150, 150), QPointF(200, 300), QPointF(400, 50)}) dragTo(*view, p);
    EXPECT_EQ(state().current->points, shape);
    release(*view, QPointF(400, 50));
    EXPECT_FALSE(state().snapped);
    ASSERT_EQ(state().annotations.size(), 1u);
    EXPECT_EQ(state().annotations.back().points, shape);

    view->undo();
    ASSERT_EQ(state().annotations.size(), 1u);
    EXPECT_EQ(state().annotations.back().points, drawn);
    EXPECT_FALSE(state().annotations.back().original);
    view->undo();
    EXPECT_TRUE(state().annotations.empty());
    // Redo makes the same two steps again: the hand-drawn stroke, then its shape.
    view->redo();
    ASSERT_EQ(state().annotations.size(), 1u);
    EXPECT_EQ(state().annotations.back().points, drawn);
    view->redo();
    EXPECT_EQ(state().annotations.back().points, shape);
    EXPECT_EQ(state().annotations.back().original, drawn);
}

TEST_F(HoldToSnapTest, TheCrossFadeRunsForAMomentAndNotAtAllWithReducedMotion) {
    const std::vector<QPointF> rough = roughRectangle();
    drawHeld(rough);
    tremble(rough.back(), 650);
    ASSERT_TRUE(state().snapped);
    EXPECT_TRUE(state().snapGhost);
    release(*view, rough.back());
    QTest::qWait(450);
    EXPECT_FALSE(state().snapGhost);

    QFile kde(config.path() + QStringLiteral("/kdeglobals"));
    ASSERT_TRUE(kde.open(QIODevice::WriteOnly));
    kde.write("[KDE]\nAnimationDurationFactor=0\n");
    kde.close();
    // Read again as after a capture; a view takes the latest answer at its first free-hand stroke.
    ReduceMotion::refresh();
    view = std::make_unique<OverlayView>(patternedShot({800, 600}), OverlayView::Session{});
    drag(*view, {{0, 0}, {500, 400}});
    view->chooseTool(Tool::pencil);
    drawHeld(rough);
    tremble(rough.back(), 650);
    EXPECT_TRUE(state().snapped);
    EXPECT_FALSE(state().snapGhost);
    release(*view, rough.back());
}

// Mid-way through the cross-fade both the fading stroke and the settling shape show; at the end
// only the shape, exactly as a plain pencil polyline through its points paints.
TEST_F(HoldToSnapTest, TheCrossFadeEndsOnThePlainShape) {
    const std::vector<QPointF> rough = roughRectangle();
    drawHeld(rough);
    tremble(rough.back(), 650);
    ASSERT_TRUE(state().snapGhost);
    release(*view, rough.back());
    QTest::qWait(450);
    // The drawing pass alone: the toolbar (another tool active) and the turning halo are children
    // over it.
    QImage after(view->size(), QImage::Format_RGB32);
    view->render(&after, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    OverlayView plain(patternedShot({800, 600}), {});
    plain.setSelection(QRectF(0, 0, 500, 400));
    plain.addAnnotation(state().annotations.back());
    QImage expected(plain.size(), QImage::Format_RGB32);
    plain.render(&expected, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(after, expected);
}

TEST_F(HoldToSnapTest, TheTipShowsForTheFirstThreeLongUnsnappedStrokesOnly) {
    // A stroke whose annotation holds `points` points: the press gives the first point twice, each
    // drag event one more.
    const auto strokeOf = [&](int points) {
        std::vector<QPointF> path;
        for (int i = 0; i < points - 1; ++i) path.emplace_back(50 + 10 * i, 60 + (i % 2) * 5);
        drawHeld(path);
        release(*view, path.back());
        EXPECT_EQ(state().annotations.back().points.size(), std::size_t(points));
    };
    strokeOf(11);
    EXPECT_FALSE(state().shapeHint);
    EXPECT_EQ(Prefs::shapeTipCount(), 0);
    for (int shown = 1; shown <= 3; ++shown) {
        strokeOf(12);
        ASSERT_TRUE(state().shapeHint);
        EXPECT_EQ(state().shapeHint->at, QPointF(50 + 10 * 10, 60));
        EXPECT_EQ(Prefs::shapeTipCount(), shown);
    }
    const auto lastShown = state().shapeHint->until;
    strokeOf(30);
    EXPECT_EQ(state().shapeHint->until, lastShown);
    EXPECT_EQ(Prefs::shapeTipCount(), 3);
}

TEST_F(HoldToSnapTest, ASnapSetsTheTipCountTo99ForGood) {
    const std::vector<QPointF> rough = roughRectangle();
    drawHeld(rough);
    tremble(rough.back(), 650);
    release(*view, rough.back());
    EXPECT_EQ(Prefs::shapeTipCount(), 99);
    EXPECT_FALSE(state().shapeHint);
    drawHeld(scribble(40));
    release(*view, scribble(40).back());
    EXPECT_FALSE(state().shapeHint);
}

TEST_F(HoldToSnapTest, UnrecognisedStrokesGoToTheLogWhenAskedAndGlimmerlyFigurasAgrees) {
    // Off (absent): nothing is logged.
    std::vector<QPointF> path = scribble(30);
    drawHeld(path);
    tremble(path.back(), 650);
    ASSERT_FALSE(state().snapped);
    release(*view, path.back());
    EXPECT_FALSE(QFile::exists(StrokesLog::filePath()));

    setSaveStrokes(true);
    // Seven points are never logged, held as still as can be.
    const std::vector<QPointF> six = scribble(6);
    drawHeld(six);
    QTest::qWait(700);
    ASSERT_EQ(state().current->points.size(), 7u);
    release(*view, six.back());
    EXPECT_FALSE(QFile::exists(StrokesLog::filePath()));

    // The first logged stroke creates the file; held again after drawing on, the longer stroke
    // follows as a second line.
    path = scribble(30);
    drawHeld(path);
    tremble(path.back(), 650);
    ASSERT_FALSE(state().snapped);
    EXPECT_EQ(logLines().size(), 1);
    const std::vector<QPointF> more = scribble(45);
    for (std::size_t i = 30; i < more.size(); ++i) dragTo(*view, more[i]);
    tremble(more.back(), 650);
    ASSERT_FALSE(state().snapped);
    release(*view, more.back());
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(line.contains(' ') && !line.startsWith("{\"fecha\":\"")) << line.constData();
        EXPECT_TRUE(line.startsWith("{\"fecha\":\"")) << line.constData();
    }
    const QJsonArray first = QJsonDocument::fromJson(lines[0]).object()[QStringLiteral("puntos")].toArray();
    const QJsonArray second = QJsonDocument::fromJson(lines[1]).object()[QStringLiteral("puntos")].toArray();
    EXPECT_GT(second.size(), first.size());
    EXPECT_GE(first.size(), 60);
    EXPECT_EQ(diagnosticLines().filter(QStringLiteral("figura: ninguna (trazo guardado)")).size(), 2);

    // The tool reads the file as written and, like the editor, finds no shape in either stroke.
    QProcess tool;
    tool.start(QStringLiteral(FIGURAS_PATH), {StrokesLog::filePath()});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    const QList<QByteArray> answers = tool.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(answers.size(), 2);
    for (const QByteArray& answer : answers) {
        const QJsonObject o = QJsonDocument::fromJson(answer).object();
        EXPECT_FALSE(o.contains(QStringLiteral("error"))) << answer.constData();
        EXPECT_TRUE(o[QStringLiteral("figura")].isNull()) << answer.constData();
    }
}

// A full disk: the stroke is not saved and the diagnostic log says why. The log already has a
// line, so that its own page has room for the failure's line when the disk has none.
TEST_F(HoldToSnapTest, AStrokeTheDiskHasNoRoomForIsLoggedAsNotSaved) {
    if (MountedDisk::ranApart()) return;
    const MountedDisk disk(stateDir.path() + QStringLiteral("/Glimmerly"), 64);
    ASSERT_TRUE(disk.error().isEmpty()) << disk.error().toStdString();
    QFile log(disk.file(QStringLiteral("Glimmerly.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("2025-01-31 14:05:09 +0000 registro de atajo Shift+Super+X -> OK\n");
    log.close();
    ASSERT_TRUE(disk.fill());
    setSaveStrokes(true);
    const std::vector<QPointF> path = scribble(30);
    drawHeld(path);
    tremble(path.back(), 650);
    ASSERT_FALSE(state().snapped);
    release(*view, path.back());
    EXPECT_TRUE(logLines().isEmpty());
    const QStringList lines = diagnosticLines().filter(QStringLiteral("figura: ninguna"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" figura: ninguna (trazo no guardado: No space left on device)")))
        << lines[0].toStdString();
}

TEST(StrokesLogTest, ALineIsOneJsonObjectWithoutSpaces) {
    const QDateTime when(QDate(2025, 1, 31), QTime(14, 5, 9), QTimeZone::utc());
    EXPECT_EQ(StrokesLog::formatLine(when, {{1, 2.26}, {-3.5, 400.04}}),
              QByteArray("{\"fecha\":\"2025-01-31 14:05:09 +0000\",\"puntos\":[1.0,2.3,-3.5,400.0]}\n"));
}

TEST(ShapeTipTest, TheBadgeFlipsAwayFromTheEdges) {
    const QRectF bounds(0, 0, 1000, 800);
    const QSizeF text(200, 16);  // the badge is 224 × 26
    struct Case {
        QPointF at;
        QPointF origin;
    } cases[] = {
        {{100, 400}, {116, 362}},  // right of and below the point
        {{900, 400}, {660, 362}},  // near the right edge: left of the point
        {{100, 30}, {116, 46}},    // near the bottom: above the point
        {{150, 400}, {166, 362}}, {{230, 400}, {246, 362}}, {{800, 20}, {560, 36}},  // both
    };
    for (const Case& c : cases) EXPECT_EQ(ShapeTip::badge(c.at, text, bounds).topLeft(), c.origin) << c.at.x();
    // Never left of x = 4, even when it fits on neither side.
    EXPECT_EQ(ShapeTip::badge({100, 400}, QSizeF(960, 16), bounds).x(), 4);
    EXPECT_EQ(ShapeTip::badge({100, 400}, text, bounds).size(), QSizeF(224, 26));
}

TEST(PolylineTest, SimplifyingKeepsCornersAndEndsAndStaysWithinTheTolerance) {
    // A straight run collapses to its ends; a corner stays.
    std::vector<QPointF> run;
    for (int i = 0; i <= 100; ++i) run.emplace_back(i, 0.1 * (i % 2));
    EXPECT_EQ(Polyline::simplified(run, 0.25), (std::vector<QPointF>{{0, 0}, {100, 0}}));
    run.emplace_back(100, 50);
    EXPECT_EQ(Polyline::simplified(run, 0.25), (std::vector<QPointF>{{0, 0}, {100, 0}, {100, 50}}));
    // A wavy stroke keeps fewer points, none of the dropped ones farther than the tolerance.
    std::vector<QPointF> wave;
    for (int i = 0; i < 2000; ++i) wave.emplace_back(i * 0.5, 3 * std::sin(i * 0.05));
    const std::vector<QPointF> kept = Polyline::simplified(wave, 0.25);
    EXPECT_LT(kept.size(), 300u);
    EXPECT_EQ(kept.front(), wave.front());
    EXPECT_EQ(kept.back(), wave.back());
    for (const QPointF& p : wave) {
        double nearest = 1e9;
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
            const QPointF d = kept[i + 1] - kept[i];
            const double t = std::clamp(QPointF::dotProduct(p - kept[i], d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF n = kept[i] + t * d - p;
            nearest = std::min(nearest, std::hypot(n.x(), n.y()));
        }
        EXPECT_LE(nearest, 0.25 + 1e-9);
    }
    EXPECT_EQ(Polyline::simplified({{1, 1}, {2, 2}}, 0.25).size(), 2u);
}
