// The agent on KDE Plasma's compositor: a headless KWin with two outputs of 1920×1080 side by side
// (at scale 1, or at scale 2 with KWIN_SESSION_SCALE=2: 3840×2160 pixels each, or the second alone
// at scale 2 or 1.5 with KWIN_SESSION_OUTPUT_SCALES=1,2 or 1,1.5: 960×540 or 1280×720 points of
// 1920×1080 pixels, where a selection is copied in the output's own pixels), started
// around this program by headless-kwin-session.sh, where KWin's ScreenShot2 service is the
// way to read the screen. A client of the tests shows a known picture on each output; the pictures
// of "glimmerly --screenshot" must be those pixel for pixel, "glimmerly --capture" must cover each
// output with its own frozen picture under the scrim, a drag and Return (KWin's fake input) must put
// the selection's pixels on the clipboard (read back with wl-paste), and Escape must close every
// overlay. What the outputs show is read through ScreenShot2 too, by this program, which its own
// desktop entry lets KWin trust.
//
// The session either installs those entries before KWin starts (KWin's own check, as for an
// installed Glimmerly), or starts KWin with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
// (KWIN_SESSION_NO_SCREENSHOT_CHECKS=1 here), where KWin trusts every program.
#include "AgentEnvironment.h"
#include "AgentProcess.h"
#include "Pattern.h"
#include "Polling.h"

#include "platform/KWinScreenGrabber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 8000) { return pollUntil(condition, timeoutMs); }

bool checksLifted() { return qgetenv("KWIN_SESSION_NO_SCREENSHOT_CHECKS") == "1"; }

struct Output {
    QString name;
    QRect geometry;   // in the layout
    double scale;     // the output's pixels per point
    QImage expected;  // in the output's pixels
    QPoint pixelOf(QPoint global) const { return (QPointF(global - geometry.topLeft()) * scale).toPoint(); }
    bool fractional() const { return scale != std::floor(scale); }
};

// What the outputs of a fractional scale showed once the test pictures were up. Qt 6.4 has no
// fractional scaling: it draws at the next whole scale, and KWin resizes that to the output's
// pixels, so that no client can put a known picture there; the resized one is what they show.
std::map<QString, QImage>& shownOnFractional() {
    static std::map<QString, QImage> pictures;
    return pictures;
}

// The scales of KWIN_SESSION_OUTPUT_SCALES, or Qt's.
std::vector<Output> outputs() {
    std::vector<Output> list;
    for (const QScreen* screen : QGuiApplication::screens())
        list.push_back({screen->name(), screen->geometry(), screen->devicePixelRatio(), {}});
    const QStringList scales = qEnvironmentVariable("KWIN_SESSION_OUTPUT_SCALES").split(',', Qt::SkipEmptyParts);
    std::vector<Output*> byPlace;
    byPlace.reserve(list.size());
    for (Output& o : list) byPlace.push_back(&o);
    std::sort(byPlace.begin(), byPlace.end(),
              [](const Output* a, const Output* b) { return a->geometry.x() < b->geometry.x(); });
    for (size_t i = 0; i < byPlace.size() && i < size_t(scales.size()); ++i)
        byPlace[i]->scale = scales[qsizetype(i)].toDouble();
    int place = 0;
    for (Output& o : list) {
        ++place;
        const QRect pixels(QPoint(), (QSizeF(o.geometry.size()) * o.scale).toSize());
        o.expected = o.fractional() ? shownOnFractional()[o.name] : Pattern::make(pixels, {pixels}, place);
    }
    return list;
}

// What one output shows now, read by this program through ScreenShot2, in its pixels. A moment after
// the session has set the outputs' scales KWin may still start its compositing anew, and meanwhile
// cancel a picture or offer no ScreenShot2: such a picture is asked for again.
QImage shown(const Output& o) {
    KWinScreenGrabber grabber;
    GrabScreensResult r;
    for (int attempt = 0; attempt < 15; ++attempt) {
        r = grabber.grabScreens({GrabScreen{o.name, o.geometry, o.scale, {}}});
        if (r.ok() || !(r.error.contains("ScreenShot2.Error.Cancelled") || r.error.contains("Error.UnknownObject")))
            break;
        QThread::msleep(200);
    }
    if (!r.ok()) ADD_FAILURE() << r.error.toStdString();
    return r.ok() ? r.images.front() : QImage();
}

// The desktop around this program, the agent's private folders, and the tools that drive it.
class Desktop {
public:
    Desktop() { env = agentEnvironment(home.path()); }
    ~Desktop() {
        stopAgent();
        if (pattern) {
            pattern->kill();
            pattern->waitForFinished(2000);
        }
    }

    int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 15000) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForStarted(5000)) return -1;
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(1000);
            return -1;
        }
        if (out) *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Every output shows its test picture, read back pixel for pixel.
    bool showPatterns() {
        if (pattern) return true;
        pattern = std::make_unique<QProcess>();
        pattern->setProcessEnvironment(env);
        pattern->start(GLIMMERLY_PATTERN, {"--full-screen"});
        if (!pattern->waitForStarted(5000)) return false;
        for (const Output& o : outputs()) {
            if (!o.fractional()) {
                if (!waitUntil([&] { return shown(o) == o.expected; }, 15000)) return false;
                continue;
            }
            // The same picture twice, a while after the client has shown its own.
            QImage before;
            if (!waitUntil(
                    [&] {
                        QThread::msleep(300);
                        const QImage now = shown(o);
                        const bool settled = !now.isNull() && now == before;
                        before = now;
                        return settled;
                    },
                    15000))
                return false;
            shownOnFractional()[o.name] = before;
        }
        return true;
    }

    bool input(const QStringList& commands) { return run(GLIMMERLY_FAKE_INPUT, commands) == 0; }
    bool drag(QPoint from, QPoint to) {
        const QPoint mid = (from + to) / 2;
        return input({"abs", QString::number(from.x()), QString::number(from.y()), "wait", "50", "down", "abs",
                      QString::number(mid.x()), QString::number(mid.y()), "abs", QString::number(to.x()),
                      QString::number(to.y()), "wait", "50", "up", "wait", "50"});
    }

    bool startAgent(const QString& program = GLIMMERLY_BIN) {
        agentProgram = program;
        agent = std::make_unique<AgentProcess>();
        agent->setProcessEnvironment(env);
        agent->start(program, {});
        return agent->waitForStarted(5000)
               && waitUntil([&] { return run(program, {"--help"}) == 0 && logHas("captura: backend"); }, 15000);
    }
    void stopAgent() {
        if (!agent) return;
        EXPECT_EQ(run(agentProgram, {"--quit"}), 0);
        EXPECT_TRUE(agent->ended());
        agent.reset();
        QFile::remove(logPath());
    }

    QString logPath() const { return home.path() + "/state/Glimmerly/Glimmerly.log"; }
    QString log() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(no log)");
    }
    bool logHas(const QString& part) const { return log().contains(part); }
    QString folder() const { return home.path(); }

    QProcessEnvironment env;

private:
    QTemporaryDir home;
    std::unique_ptr<QProcess> pattern;
    std::unique_ptr<AgentProcess> agent;
    QString agentProgram;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

// Each output shows its picture under the editor's scrim: an overlay of the frozen screen.
bool overlaysShown() {
    return waitUntil([] {
        for (const Output& o : outputs()) {
            const QImage now = shown(o);
            const Pattern::Match m = Pattern::compare(now, o.expected, now.rect());
            // A resized picture keeps no one-pixel checkerboard.
            if (m.fraction < 0.95 || m.darkening > 0.9
                || (!o.fractional() && !Pattern::checkerIntact(now, now.rect(), m.darkening)))
                return false;
        }
        return true;
    });
}
bool overlaysGone() {
    return waitUntil([] {
        for (const Output& o : outputs())
            if (shown(o) != o.expected) return false;
        return true;
    });
}

// The picture of the whole desktop: every output in its place at the largest scale, each pixel of
// an output at that scale the output's own (one at a smaller scale is enlarged to it, which the
// pictures of single outputs check instead).
void expectDesktop(const QByteArray& png) {
    const QImage picture = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    QRect layout;
    double scale = 1;
    for (const Output& o : outputs()) {
        layout = layout.united(o.geometry);
        scale = std::max(scale, o.scale);
    }
    ASSERT_EQ(picture.size(), (QSizeF(layout.size()) * scale).toSize());
    for (const Output& o : outputs()) {
        if (o.scale != scale) continue;
        const QPoint corner = (QPointF(o.geometry.topLeft() - layout.topLeft()) * scale).toPoint();
        EXPECT_EQ(Pattern::differences(picture.copy(QRect(corner, o.expected.size())), o.expected), 0)
            << o.name.toStdString();
    }
}

// The outputs as the command line numbers them: the primary first, then the others in order.
std::vector<Output> numbered() {
    std::vector<Output> list = outputs();
    const QString primary = QGuiApplication::primaryScreen()->name();
    std::stable_partition(list.begin(), list.end(), [&](const Output& o) { return o.name == primary; });
    return list;
}

TEST(KdeCapture, TwoOutputsShowTheirPictures) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) << "not inside the KWin session";
    ASSERT_EQ(outputs().size(), 2u) << "the session has not two outputs";
    // Scales of their own, where the session sets them: each output's own picture has its scale's
    // size, and the second lies beside the first.
    if (!qEnvironmentVariableIsEmpty("KWIN_SESSION_OUTPUT_SCALES")) {
        for (const Output& o : outputs()) {
            SCOPED_TRACE(o.name.toStdString());
            EXPECT_EQ(shown(o).size(), (QSizeF(o.geometry.size()) * o.scale).toSize());
            EXPECT_EQ(o.geometry.size(), (QSizeF(1920, 1080) / o.scale).toSize());
        }
        EXPECT_EQ(outputs()[1].geometry.topLeft(), QPoint(1920, 0)) << "the second output is not beside the first";
    }
    ASSERT_TRUE(desktop().showPatterns()) << "the test pictures did not appear on the outputs";
}

TEST(KdeCapture, ScreenshotWithoutAnAgentIsTheDesktopPixelForPixel) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.showPatterns());
    QByteArray png;
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-"}, &png), 0);
    expectDesktop(png);
    // Each output alone, at its own resolution.
    const std::vector<Output> list = numbered();
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name.toStdString());
        ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-", "--display", QString::number(i)}, &png), 0);
        const QImage one = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(one.size(), list[i].expected.size());
        EXPECT_EQ(Pattern::differences(one, list[i].expected), 0);
    }
}

TEST(KdeCapture, CaptureFreezesEveryOutputCopiesTheSelectionAndCloses) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.showPatterns());
    ASSERT_TRUE(d.startAgent()) << d.log().toStdString();
    struct Stop {
        Desktop& d;
        ~Stop() { d.stopAgent(); }
    } stop{d};
    EXPECT_TRUE(d.logHas("captura: backend kwin-screenshot2 (KWin offers ScreenShot2)")) << d.log().toStdString();

    // Through the agent, the same pictures.
    QByteArray png;
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-"}, &png), 0);
    expectDesktop(png);

    // Each output is covered by its own frozen picture; a selection on the second, copied. The
    // pointer is on the second output from the start: the editor under it takes the keyboard, and a
    // slow agent's request for that could otherwise come after the drag's click on the other one.
    const Output second = outputs()[1];
    const QRect selection(second.geometry.topLeft() + QPoint(300, 200), QSize(400, 300));
    ASSERT_TRUE(d.input({"abs", QString::number(selection.left() - 100), QString::number(selection.top() - 100)}));
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(overlaysShown()) << d.log().toStdString();
    ASSERT_TRUE(d.drag(selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
    // The selection shows the output's own pixels, undimmed, once the agent has taken the drag (a
    // slow agent, the sanitizer build's, may take it after the key that follows would come).
    const QPoint inside = second.pixelOf(selection.center());
    ASSERT_TRUE(waitUntil([&] {
        const QImage now = shown(second);
        return now.valid(inside) && now.pixel(inside) == second.expected.pixel(inside);
    })) << "the selection did not show\n"
        << d.log().toStdString();
    ASSERT_TRUE(d.input({"key", "Return"}));
    ASSERT_TRUE(overlaysGone()) << "Return did not close the overlays\n" << d.log().toStdString();
    ASSERT_EQ(d.run("wl-paste", {"-t", "image/png"}, &png), 0);
    const QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), (QSizeF(selection.size()) * second.scale).toSize());
    EXPECT_EQ(Pattern::differences(copied, second.expected, second.pixelOf(selection.topLeft())), 0);

    // Escape leaves without output and closes every overlay.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(overlaysShown());
    ASSERT_TRUE(d.input({"abs", "1000", "500", "wait", "50", "key", "Escape"}));
    EXPECT_TRUE(overlaysGone()) << "Escape left overlays open";
}

// A copy of the program that no desktop entry names: KWin refuses it unless its check is lifted,
// and then the log says why and the next way (the portal) is chosen.
TEST(KdeCapture, KWinRefusesAProgramNoEntryNamesAndTheLogSaysWhy) {
    Desktop& d = desktop();
    const QString copy = d.folder() + "/unnamed/glimmerly";
    QDir().mkpath(d.folder() + "/unnamed");
    ASSERT_TRUE(QFile::copy(GLIMMERLY_BIN, copy));
    ASSERT_TRUE(d.startAgent(copy)) << d.log().toStdString();
    struct Stop {
        Desktop& d;
        ~Stop() { d.stopAgent(); }
    } stop{d};
    if (checksLifted()) {
        EXPECT_TRUE(d.logHas("captura: backend kwin-screenshot2")) << d.log().toStdString();
    } else {
        EXPECT_TRUE(d.logHas(QString("captura: backend portal (KWin ScreenShot2: KWin does not trust %1 "
                                     "(org.kde.KWin.ScreenShot2.Error.NoAuthorized")
                                 .arg(copy)))
            << d.log().toStdString();
    }
}

}  // namespace
