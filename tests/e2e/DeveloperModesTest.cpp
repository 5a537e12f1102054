// The developer modes on a real X display, without an agent: the demonstration on the picture that
// ships with Glimmerly, the self-test on a test pattern painted on the root window, and the failures
// that a script must be able to see in the exit status.
#include "Pattern.h"
#include "XSession.h"
#include "XSessionEnvironment.h"

#include "ui/Theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRect monitor(0, 0, 1280, 720);

const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment([] {
    XSessionOptions o;
    o.monitors = {monitor};
    o.startAgent = false;
    return o;
}()));

struct Outcome {
    int status = -1;
    QString output;  // standard output and error together
};

// glimmerly in the session's environment, with a few variables changed.
Outcome glimmerly(XSession& s, const QStringList& arguments, const QList<std::pair<QString, QString>>& changes = {}) {
    QProcessEnvironment env = s.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const auto& [name, value] : changes) env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(GLIMMERLY_BIN), arguments);
    Outcome run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit) run.status = process.exitCode();
    return run;
}

bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

TEST(DeveloperModesTest, TheDemoWritesItsFourPicturesWithTheSelectionShown) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    QTemporaryDir out;
    const QString dir = out.path() + QStringLiteral("/made/by/the/demo");
    const Outcome run = glimmerly(s, {"--demo", GLIMMERLY_DEMO_PICTURE, dir});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(
        run.output.contains(QRegularExpression("^cuentagotas: #[0-9A-F]{6}$", QRegularExpression::MultilineOption)))
        << run.output.toStdString();

    const QImage picture(GLIMMERLY_DEMO_PICTURE);
    ASSERT_EQ(picture.size(), QSize(1280, 800));
    const QImage start(dir + "/demo-inicio.png"), editing(dir + "/demo-edicion.png");
    const QImage result(dir + "/demo-resultado.png"), dropper(dir + "/demo-cuentagotas.png");
    for (const QImage* image : {&start, &editing, &dropper}) EXPECT_EQ(image->size(), picture.size());
    // The selection: 50 % × 55 % of the picture, its lower-left corner at 18 % / 20 % from the
    // bottom-left.
    const QRect selection(230, 200, 640, 440);
    EXPECT_EQ(result.size(), selection.size());
    // Without a selection everything is dimmed; with it, inside is the picture as it was, outside
    // stays dimmed.
    const QPoint inside(800, 600), outside(1000, 100);
    EXPECT_TRUE(near(editing.pixel(inside), picture.pixel(inside)));
    EXPECT_LT(qGray(start.pixel(inside)), qGray(picture.pixel(inside)));
    EXPECT_LT(qGray(editing.pixel(outside)), qGray(picture.pixel(outside)));
    EXPECT_TRUE(near(editing.pixel(outside), start.pixel(outside)));
    // The exported result is the selection's pixels where nothing was drawn.
    EXPECT_TRUE(near(result.pixel(inside - selection.topLeft()), picture.pixel(inside)));
    // And something was drawn: the red rectangle's side crosses the selection's left part.
    int red = 0;
    for (int y = 0; y < result.height(); ++y)
        if (near(result.pixel(38, y), qRgb(255, 59, 48), 30)) ++red;
    EXPECT_GT(red, 100);
}

TEST(DeveloperModesTest, TheSelfTestExportsTheSelectionOfWhatIsOnScreen) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    const QImage pattern = Pattern::make(s.screenRect(), {monitor}, 2);
    ASSERT_TRUE(s.paintRoot(pattern));
    QTemporaryDir out;
    const Outcome run = glimmerly(s, {"--selftest", out.path()});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("pantallas: 1, permiso: true\n")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("ok capa.png 1280x720\n")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("ok resultado.png 576x288\n")) << run.output.toStdString();

    // The selection is 45 % × 40 % of the display at 25 % / 30 % from its bottom-left corner; the
    // marks keep to its inner part (with the width of their lines), so a wide band along its edges
    // is the captured pattern, pixel for pixel.
    const QImage result(out.path() + "/resultado.png");
    ASSERT_EQ(result.size(), QSize(576, 288));
    const QRect selection(320, 216, 576, 288);
    const QRect marks = QRect(QPoint(103, 45), QPoint(472, 242));
    int differences = 0, inside = 0;
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            const bool same =
                (result.pixel(x, y) & 0xffffff) == (pattern.pixel(selection.topLeft() + QPoint(x, y)) & 0xffffff);
            if (marks.contains(x, y))
                inside += same ? 0 : 1;
            else
                differences += same ? 0 : 1;
        }
    EXPECT_EQ(differences, 0);
    EXPECT_GT(inside, 1000);  // the marks were drawn

    // The editor: the selection clear where no mark is (its middle), the display around it behind
    // the scrim, and the line-width hint's card 22 points right of and below the middle, its
    // background over the capture.
    const QImage editor(out.path() + "/capa.png");
    ASSERT_EQ(editor.size(), monitor.size());
    const auto over = [](QRgb below, const QColor& paint) {
        const double a = paint.alphaF();
        const auto mix = [a](int under, double top) { return int(std::lround(top * 255 * a + under * (1 - a))); };
        return qRgb(mix(qRed(below), paint.redF()), mix(qGreen(below), paint.greenF()),
                    mix(qBlue(below), paint.blueF()));
    };
    const QPoint middle = selection.topLeft() + QPoint(selection.width() / 2, selection.height() / 2);
    EXPECT_EQ(editor.pixel(middle) & 0xffffff, pattern.pixel(middle) & 0xffffff);
    for (const QPoint outside : {QPoint(100, 100), QPoint(1100, 300), QPoint(640, 650)})
        EXPECT_TRUE(near(editor.pixel(outside), over(pattern.pixel(outside), Theme::scrim())))
            << "at " << outside.x() << "," << outside.y() << ": not the capture behind the scrim";
    const QPoint card = middle + QPoint(22 + 6, 22 + 58);
    EXPECT_TRUE(near(editor.pixel(card), over(pattern.pixel(card), Theme::barBackground()))) << "no line-width hint";
}

TEST(DeveloperModesTest, FailuresEndWithANonZeroStatusAndALine) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    QTemporaryDir out;

    // A display that cannot be captured (the null grabber refuses every grab).
    Outcome run = glimmerly(s, {"--selftest", out.path()}, {{"GLIMMERLY_BACKEND", "null"}});
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.startsWith("error: ")) << run.output.toStdString();

    // A folder that cannot be made, even by root: its parent is a file.
    QFile file(out.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    run = glimmerly(s, {"--selftest", out.path() + "/file/sub"});
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("error: ")) << run.output.toStdString();
    run = glimmerly(s, {"--demo", GLIMMERLY_DEMO_PICTURE, out.path() + "/file/sub"});
    EXPECT_EQ(run.status, 1) << run.output.toStdString();

    // A picture that cannot be read.
    run = glimmerly(s, {"--demo", out.path() + "/file", out.path()});
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("error: ")) << run.output.toStdString();

    // Missing arguments, and a halo test on a picture that cannot be read.
    run = glimmerly(s, {"--selftest"});
    EXPECT_EQ(run.status, 2) << run.output.toStdString();
    run = glimmerly(s, {"--prueba-halo"});
    EXPECT_EQ(run.status, 2) << run.output.toStdString();
    run = glimmerly(s, {"--prueba-halo", out.path() + "/file", out.path()});
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("error: ")) << run.output.toStdString();
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files) == QStringList{"file"});
}

TEST(DeveloperModesTest, TheHaloTestFilmsTheHaloTurningAndTheSnapWithoutTouchingTheSelection) {
    XSession& s = session();
    ASSERT_TRUE(s.error().isEmpty()) << s.error().toStdString();
    QTemporaryDir out;
    const Outcome run = glimmerly(s, {"--prueba-halo", GLIMMERLY_DEMO_PICTURE, out.path()});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    const QStringList names{"halo-1.png",   "halo-2.png",          "figura-1.png",
                            "figura-2.png", "figura-deshacer.png", "halo-4.png"};
    for (const QString& name : names) EXPECT_TRUE(run.output.contains("ok " + name)) << name.toStdString();
    // The scene is 1100 points wide at the picture's proportions (1280 × 800: 1100 × 688), taken at
    // twice its size.
    const QImage first(out.path() + "/halo-1.png"), second(out.path() + "/halo-2.png");
    ASSERT_EQ(first.size(), QSize(2200, 1376));
    ASSERT_EQ(second.size(), first.size());
    // The selection: 56 % × 62 % of the scene, its lower-left corner at 20 % / 16 % from the
    // bottom-left, in the snapshot's pixels; a margin keeps the handles and the hairline out.
    const QRect selection(QPoint(440, 302), QPoint(1671, 1155));
    const QRect inside = selection.adjusted(12, 12, -12, -12);
    int changedInside = 0, changedAround = 0;
    for (int y = 0; y < first.height(); y += 2)
        for (int x = 0; x < first.width(); x += 2) {
            if (first.pixel(x, y) == second.pixel(x, y)) continue;
            if (inside.contains(x, y))
                ++changedInside;
            else if (selection.adjusted(-40, -40, 40, 40).contains(x, y))
                ++changedAround;
        }
    EXPECT_EQ(changedInside, 0) << "the halo never paints inside the selection";
    EXPECT_GT(changedAround, 1000) << "the halo turned between the two snapshots";
    // Mid cross-fade the triangle shows, as on the screen, yet not as it ends: the pixels that
    // changed inside its box since the halo's second snapshot, and those still to change.
    const QImage fading(out.path() + "/figura-1.png"), snapped(out.path() + "/figura-2.png");
    const QRect triangle(QPoint(1180, 410), QPoint(1570, 710));
    int drawn = 0, settling = 0;
    for (int y = triangle.top(); y <= triangle.bottom(); ++y)
        for (int x = triangle.left(); x <= triangle.right(); ++x) {
            drawn += fading.pixel(x, y) != second.pixel(x, y);
            settling += fading.pixel(x, y) != snapped.pixel(x, y);
        }
    EXPECT_GT(drawn, 1000) << "the cross-fade shows neither the stroke nor the shape";
    EXPECT_GT(settling, 1000) << "the cross-fade is not under way";
    // The held triangle snapped, and undo brought the hand-drawn stroke back.
    EXPECT_NE(snapped, QImage(out.path() + "/figura-deshacer.png"));
}
