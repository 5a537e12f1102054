// The agent on a real Wayland desktop: a headless sway (HEADLESS-1 1920×1080 at scale 1 beside
// HEADLESS-2 3840×2160 at scale 2) with its portals, started around this program by
// headless-sway-session.sh. A client of the tests shows a known picture on each output;
// "glimmerly --capture" must cover each output with exactly that output's picture, a drag with the
// virtual pointer and Return must put the selection's pixels on the Wayland clipboard (read back
// with wl-paste), and Escape must close every overlay. The same through the Screenshot portal
// (GLIMMERLY_BACKEND=portal), and the agent forced onto X11 (Xwayland) must say why it cannot
// capture instead of showing black. With SWAY_SESSION_SECOND_SCALE=1.5 (or 1.25) HEADLESS-2 is at that
// fractional scale instead, and only the WaylandFractionalScale case runs.
#include "AgentEnvironment.h"
#include "AgentProcess.h"
#include "Pattern.h"
#include "Polling.h"
#include "platform/WlrScreenGrabber.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

struct Output {
    QString name;
    QRect logical;  // in the layout
    int scale;
    QSize pixels() const { return logical.size() * scale; }
    int variant() const { return name.right(1).toInt(); }
    QImage expected() const { return Pattern::make(QRect(QPoint(), pixels()), {QRect(QPoint(), pixels())}, variant()); }
};

const Output outputs[] = {{"HEADLESS-1", QRect(0, 0, 1920, 1080), 1}, {"HEADLESS-2", QRect(1920, 0, 1920, 1080), 2}};
const QSize layout(3840, 1080);

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    return pollUntil(condition, timeoutMs);
}

struct View {
    QString appId, title, output, shell;
    bool fullScreen = false;
    bool focused = false;
    QRect content;  // the client's own part, in the layout
};

// The agent's windows: on Wayland their app id is the desktop entry's name; on Xwayland sway reports
// the X class, lower-cased.
bool ours(const View& v) { return v.appId == "app.glimmerly.Glimmerly" || v.appId == "glimmerly"; }

void collectViews(const QJsonObject& node, const QString& output, QList<View>& views) {
    const QString type = node.value("type").toString();
    const QString here = type == "output" ? node.value("name").toString() : output;
    if ((type == "con" || type == "floating_con") && node.contains("pid") && !node.value("pid").isNull()) {
        View v;
        v.appId = node.value("app_id").toString();
        if (v.appId.isEmpty()) v.appId = node.value("window_properties").toObject().value("class").toString().toLower();
        v.title = node.value("name").toString();
        v.output = here;
        v.shell = node.value("shell").toString();
        v.fullScreen = node.value("fullscreen_mode").toInt() != 0;
        v.focused = node.value("focused").toBool();
        const auto rect = [&](const char* key) {
            const QJsonObject r = node.value(key).toObject();
            return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                         r.value("height").toInt());
        };
        const QRect window = rect("window_rect");
        v.content = window.translated(rect("rect").topLeft());
        views.append(v);
    }
    for (const char* key : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(key).toArray()) collectViews(child.toObject(), here, views);
}

// The desktop around this program, the agent's private folders, and the tools that drive it.
class Desktop {
public:
    Desktop() { env = agentEnvironment(home.path()); }
    ~Desktop() {
        stopAgent();
        for (auto* p : {pattern.get()})
            if (p) {
                p->kill();
                p->waitForFinished(2000);
            }
    }

    QString problem() const {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("SWAYSOCK"))
            return "not inside the headless sway session (run through headless-sway-session.sh)";
        return {};
    }

    int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 10000,
            const QProcessEnvironment* with = nullptr) {
        QProcess p;
        p.setProcessEnvironment(with ? *with : env);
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

    QList<View> views() {
        QByteArray json;
        if (run("swaymsg", {"-r", "-t", "get_tree"}, &json) != 0) return {};
        QList<View> list;
        collectViews(QJsonDocument::fromJson(json).object(), {}, list);
        return list;
    }
    QList<View> overlays() {
        QList<View> list;
        for (const View& v : views())
            if (ours(v) && v.fullScreen) list.append(v);
        return list;
    }

    QImage grim(const QString& output) {
        QByteArray png;
        if (run("grim", {"-o", output, "-"}, &png) != 0) return {};
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    bool pointer(const QStringList& commands) {
        QStringList args{QString::number(pointerLayout.width()), QString::number(pointerLayout.height())};
        return run(GLIMMERLY_POINTER, args + commands) == 0;
    }
    // A press at `from`, two steps, a release at `to` (layout coordinates).
    bool drag(QPoint from, QPoint to) {
        const QPoint mid = (from + to) / 2;
        return pointer({"abs", QString::number(from.x()), QString::number(from.y()), "wait", "50", "down", "abs",
                        QString::number(mid.x()), QString::number(mid.y()), "abs", QString::number(to.x()),
                        QString::number(to.y()), "wait", "50", "up", "wait", "50"});
    }
    // wtype makes a new virtual keyboard each time: the pause lets the agent bind it first.
    bool keys(const QStringList& args) { return run("wtype", QStringList{"-s", "300"} + args) == 0; }

    bool showPatterns() {
        if (!placePatterns()) return false;
        // Each window now fills its output (no bar, no borders), painted at the output's scale.
        for (const Output& o : outputs)
            if (!waitUntil([&] { return grim(o.name) == o.expected(); })) return false;
        return true;
    }
    // The test client's windows started and each moved to its output.
    bool placePatterns() {
        pattern = std::make_unique<QProcess>();
        pattern->setProcessEnvironment(env);
        pattern->start(GLIMMERLY_PATTERN, {});
        if (!pattern->waitForStarted(5000)) return false;
        const auto titled = [this](const QString& o) {
            for (const View& v : views())
                if (v.title == "glimmerly-pattern-" + o) return true;
            return false;
        };
        for (const Output& o : outputs)
            if (!waitUntil([&] { return titled(o.name); })) return false;
        for (const Output& o : outputs)
            if (run("swaymsg", {QString("[title=\"glimmerly-pattern-%1\"] move container to output %1").arg(o.name)})
                != 0)
                return false;
        return true;
    }

    bool startAgent(const QProcessEnvironment& with) {
        agent = std::make_unique<AgentProcess>();
        agent->setProcessEnvironment(with);
        agent->start(GLIMMERLY_BIN, {});
        return agent->waitForStarted(5000)
               && waitUntil([&] { return run(GLIMMERLY_BIN, {"--help"}) == 0 && logHas("captura: backend"); });
    }
    void stopAgent() {
        if (!agent) return;
        EXPECT_EQ(run(GLIMMERLY_BIN, {"--quit"}), 0);
        EXPECT_TRUE(agent->ended());
        agent.reset();
        QFile::remove(logPath());
    }

    QString logPath() const { return home.path() + "/state/Glimmerly/Glimmerly.log"; }
    QStringList log() const {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool logHas(const QString& part) const {
        for (const QString& line : log())
            if (line.contains(part)) return true;
        return false;
    }

    QProcessEnvironment env;
    QSize pointerLayout = layout;  // the layout's size, which the pointer's positions are parts of

private:
    QTemporaryDir home;
    std::unique_ptr<QProcess> pattern;
    std::unique_ptr<AgentProcess> agent;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

// Pixels of `image` (its top-left at `origin` in `expected`) that differ from `expected`, outside
// `marks`. With `blockMargin`, pixels that near a block edge of the pattern or its checkerboard are
// not compared: a picture that went through a scaling step blends there, and only there.
int differences(const QImage& image, const QImage& expected, QPoint origin, const QRect& marks, int blockMargin = 0) {
    const int bw = expected.width() / 8, bh = expected.height() / 8;
    const QRect checker =
        Pattern::checkerOf(expected.rect()).adjusted(-blockMargin, -blockMargin, blockMargin, blockMargin);
    const auto nearEdge = [&](int x, int y) {
        if (!blockMargin) return false;
        const int dx = x % bw, dy = y % bh;
        return dx < blockMargin || dx >= bw - blockMargin || dy < blockMargin || dy >= bh - blockMargin
               || checker.contains(x, y);
    };
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QPoint p = origin + QPoint(x, y);
            if (marks.contains(p) || nearEdge(p.x(), p.y())) continue;
            if ((image.pixel(x, y) & 0xffffff) != (expected.pixel(p) & 0xffffff)) ++count;
        }
    return count;
}

// Both overlays are on screen and painted: each output shows its picture under the scrim.
bool overlaysPainted(Desktop& d) {
    return waitUntil([&] {
        if (d.overlays().size() != 2) return false;
        for (const Output& o : outputs) {
            const QImage shown = d.grim(o.name);
            const Pattern::Match m = Pattern::compare(shown, o.expected(), shown.rect());
            if (m.fraction < 0.95 || m.darkening > 0.9) return false;
        }
        return true;
    });
}

struct Backend {
    const char* name;    // GLIMMERLY_BACKEND, empty for the agent's own choice
    const char* logged;  // the grabber it must choose
    int blockMargin;     // 0: every pixel is the output's own
};

class WaylandCapture : public testing::TestWithParam<Backend> {};

// One capture of each kind per backend: a plain copy on the scale-1 output, an arrow and a copy on
// the scale-2 output, and Escape.
TEST_P(WaylandCapture, EveryOutputFrozenCopiedAndClosed) {
    Desktop& d = desktop();
    ASSERT_EQ(d.problem(), QString());
    static bool patterns = d.showPatterns();
    ASSERT_TRUE(patterns) << "the test pictures did not appear on the outputs";
    const Backend b = GetParam();
    QProcessEnvironment with = d.env;
    if (*b.name) with.insert("GLIMMERLY_BACKEND", b.name);
    ASSERT_TRUE(d.startAgent(with)) << "the agent did not start";
    struct Stop {
        Desktop& d;
        ~Stop() { d.stopAgent(); }
    } stop{d};
    EXPECT_TRUE(d.logHas(QString("captura: backend ") + b.logged)) << d.log().join('\n').toStdString();
    // sway's portals offer no GlobalShortcuts: no hot key, and the log says so; the command line
    // (and the tray, where a host shows it) still start captures.
    EXPECT_TRUE(d.logHas("atajo: backend none (no GlobalShortcuts portal")) << d.log().join('\n').toStdString();

    // Each output gets one overlay with its own frozen picture under the scrim, at full resolution.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(waitUntil([&] { return d.overlays().size() == 2; })) << d.log().join('\n').toStdString();
    QStringList covered;
    for (const View& v : d.overlays()) covered.append(v.output);
    covered.sort();
    EXPECT_EQ(covered, QStringList({"HEADLESS-1", "HEADLESS-2"}));
    for (const Output& o : outputs) {
        QImage shown;
        Pattern::Match m;
        // The overlay's first paint may follow its mapping by a frame.
        waitUntil([&] {
            shown = d.grim(o.name);
            m = Pattern::compare(shown, o.expected(), shown.rect());
            return m.fraction > 0.95 && m.darkening < 0.9;
        });
        EXPECT_GT(m.fraction, 0.95) << o.name.toStdString();
        EXPECT_LT(m.darkening, 0.9) << o.name.toStdString() << ": no scrim, so no overlay";
        EXPECT_EQ(shown.size(), o.pixels());
        if (b.blockMargin == 0 || o.scale == 2) {
            EXPECT_TRUE(Pattern::checkerIntact(shown, shown.rect(), m.darkening)) << o.name.toStdString();
        }
    }

    // A selection on the scale-1 output, copied with Return.
    const QRect one(QPoint(300, 200), QSize(400, 300));  // layout coordinates = pixels there
    ASSERT_TRUE(d.drag(one.topLeft(), one.bottomRight() + QPoint(1, 1)));
    ASSERT_TRUE(d.keys({"-k", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return d.overlays().isEmpty(); })) << "Return did not close the overlays";
    QByteArray png;
    ASSERT_EQ(d.run("wl-paste", {"-t", "image/png"}, &png), 0);
    QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), one.size());
    EXPECT_EQ(differences(copied, outputs[0].expected(), one.topLeft(), {}, b.blockMargin), 0);

    // An arrow in a selection on the scale-2 output: the copy has its pixel size and, away from
    // the arrow, the output's pixels.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(overlaysPainted(d));
    const QRect two(QPoint(2100, 200), QSize(400, 300));
    ASSERT_TRUE(d.drag(two.topLeft(), two.bottomRight() + QPoint(1, 1)));
    const QImage unchosen = d.grim(outputs[1].name);
    ASSERT_TRUE(d.keys({"a"}));
    // The key and the drag come from two devices: the drag waits until the toolbar shows the
    // arrow chosen, which a slow agent (the sanitizer build) may show well after the key.
    ASSERT_TRUE(waitUntil([&] { return d.grim(outputs[1].name) != unchosen; })) << "the arrow was not chosen";
    ASSERT_TRUE(d.drag(QPoint(2200, 250), QPoint(2400, 450)));
    ASSERT_TRUE(d.keys({"-k", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return d.overlays().isEmpty(); }));
    ASSERT_EQ(d.run("wl-paste", {"-t", "image/png"}, &png), 0);
    copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), two.size() * 2);
    const QPoint origin = (two.topLeft() - outputs[1].logical.topLeft()) * 2;
    const QRect arrow = QRect(QPoint(2200 - 1920, 250) * 2, QPoint(2400 - 1920, 450) * 2).adjusted(-40, -40, 40, 40);
    EXPECT_EQ(differences(copied, outputs[1].expected(), origin, arrow, b.blockMargin), 0);
    EXPECT_GT(differences(copied, outputs[1].expected(), origin, {}), 100) << "the arrow is in the copy";
    QByteArray types;
    ASSERT_EQ(d.run("wl-paste", {"--list-types"}, &types), 0);
    EXPECT_TRUE(types.contains("image/tiff")) << types.constData();
    EXPECT_TRUE(d.logHas(QString("copiado 800x600 png=%1 -> OK").arg(png.size())));

    // Escape leaves without output and closes every overlay.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(overlaysPainted(d));
    ASSERT_TRUE(d.pointer({"abs", "1000", "500", "wait", "50"}));
    ASSERT_TRUE(d.keys({"-k", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return d.overlays().isEmpty(); })) << "Escape left overlays open";

    // A quit while a selection's halo turns, so that a frame is under way: the overlays close
    // first and the agent ends with status 0.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(overlaysPainted(d));
    ASSERT_TRUE(d.drag(one.topLeft(), one.bottomRight()));
    d.stopAgent();
}

INSTANTIATE_TEST_SUITE_P(Backends, WaylandCapture,
                         testing::Values(Backend{"", "wlr-screencopy", 0}, Backend{"portal", "portal", 2}),
                         [](const testing::TestParamInfo<Backend>& p) {
                             return *p.param.name ? std::string("portal") : std::string("wlr");
                         });

}  // namespace

namespace {

// A window of the agent's that is no overlay, titled `title`.
std::optional<View> dialog(Desktop& d, const QString& title) {
    for (const View& v : d.views())
        if (ours(v) && !v.fullScreen && v.title == title) return v;
    return std::nullopt;
}

// The share of the dialog's pixels on the scale-2 output that differ from `before`, the output
// without it. A dialog that painted nothing shows the overlay through it.
double paintedShare(Desktop& d, const View& v, const QImage& before) {
    const Output& o = outputs[1];
    const QRect pixels(QPoint((v.content.topLeft() - o.logical.topLeft()) * o.scale), v.content.size() * o.scale);
    const QImage now = d.grim(o.name);
    if (now.size() != before.size() || !now.rect().contains(pixels)) return 0;
    qint64 changed = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) changed += now.pixel(x, y) != before.pixel(x, y);
    return double(changed) / double(qint64(pixels.width()) * pixels.height());
}

// Empty once the dialog titled `title` is on the scale-2 output, painted, and has the keyboard;
// otherwise what it lacks.
QString dialogReady(Desktop& d, const QString& title, const QImage& before) {
    QString lack;
    waitUntil([&] {
        const std::optional<View> v = dialog(d, title);
        const double painted = v ? paintedShare(d, *v, before) : 0;
        lack = !v                             ? "no dialog"
               : v->output != outputs[1].name ? "on " + v->output
               : painted < 0.9                ? QString("%1% of it painted").arg(int(painted * 100))
               : !v->focused                  ? "without the keyboard"
                                              : QString();
        return lack.isEmpty();
    });
    return lack;
}

// The save and print dialogs opened from an editor on the scale-2 output show above it, painted at
// that output's scale, with the keyboard: a typed name and Return save the selection there, and
// Escape leaves the print dialog for the editor, which a second Escape closes.
TEST(WaylandDialogs, SaveAndPrintPaintAndTakeTheKeyboardAtScaleTwo) {
    Desktop& d = desktop();
    ASSERT_EQ(d.problem(), QString());
    static bool patterns = d.showPatterns();
    ASSERT_TRUE(patterns) << "the test pictures did not appear on the outputs";
    ASSERT_TRUE(d.startAgent(d.env)) << "the agent did not start";
    struct Stop {
        Desktop& d;
        ~Stop() { d.stopAgent(); }
    } stop{d};
    const QRect two(QPoint(2100, 200), QSize(400, 300));
    const auto select = [&] {
        return d.run(GLIMMERLY_BIN, {"--capture"}) == 0 && overlaysPainted(d)
               && d.drag(two.topLeft(), two.bottomRight() + QPoint(1, 1));
    };

    ASSERT_TRUE(select());
    // The selection's halo turns all the time, away from the middle of the output where the dialogs
    // open.
    QImage before = d.grim(outputs[1].name);
    ASSERT_TRUE(d.keys({"-M", "ctrl", "-k", "s", "-m", "ctrl"}));
    ASSERT_EQ(dialogReady(d, "Save", before), QString()) << d.log().join('\n').toStdString();
    QTemporaryDir folder;
    const QString file = folder.filePath("dialogo.png");
    ASSERT_TRUE(d.keys({file}));
    ASSERT_TRUE(d.keys({"-k", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return d.overlays().isEmpty(); })) << "the save did not end the capture";
    const QImage saved = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(saved.size(), two.size() * 2) << file.toStdString();
    EXPECT_EQ(differences(saved, outputs[1].expected(), (two.topLeft() - outputs[1].logical.topLeft()) * 2, {}), 0);

    ASSERT_TRUE(select());
    before = d.grim(outputs[1].name);
    ASSERT_TRUE(d.keys({"-M", "ctrl", "-k", "p", "-m", "ctrl"}));
    ASSERT_EQ(dialogReady(d, "Print", before), QString());
    ASSERT_TRUE(d.keys({"-k", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !dialog(d, "Print"); })) << "Escape left the print dialog open";
    EXPECT_EQ(d.overlays().size(), 2) << "a cancelled print ends the capture";
    ASSERT_TRUE(d.keys({"-k", "Escape"}));
    EXPECT_TRUE(waitUntil([&] { return d.overlays().isEmpty(); })) << "the editor did not get the keyboard back";
    // The pointer, and with it sway's focus, goes back to the scale-1 output, where the other cases
    // expect the desktop's own windows to open.
    EXPECT_TRUE(d.pointer({"abs", "1000", "500", "wait", "50"}));
}

}  // namespace

namespace {

// Qt forced onto X11 inside the Wayland session: the agent runs on Xwayland, where an X11 grab would
// show only X windows. It says so, in the log and in the alert, and never covers the screen.
TEST(XwaylandAgent, SaysWhyItCannotCaptureAndShowsNoBlackOverlay) {
    Desktop& d = desktop();
    ASSERT_EQ(d.problem(), QString());
    QTemporaryDir dir;
    const QString file = dir.filePath("display");
    ASSERT_EQ(d.run("swaymsg", {QString("exec 'echo $DISPLAY > %1'").arg(file)}), 0);
    QString display;
    ASSERT_TRUE(waitUntil([&] {
        QFile f(file);
        display = f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
        return !display.isEmpty();
    })) << "sway runs no Xwayland (is the xwayland package installed?)";
    QProcessEnvironment with = d.env;
    with.insert("QT_QPA_PLATFORM", "xcb");
    with.insert("DISPLAY", display);
    ASSERT_TRUE(d.startAgent(with)) << "the agent did not start on Xwayland";
    struct Stop {
        Desktop& d;
        ~Stop() { d.stopAgent(); }
    } stop{d};
    EXPECT_TRUE(d.logHas("captura: backend none (Qt runs on X11 (xcb) inside a Wayland session"))
        << d.log().join('\n').toStdString();

    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    const auto alert = [&] {
        for (const View& v : d.views())
            if (ours(v) && v.shell == "xwayland" && !v.fullScreen) return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(alert)) << "no alert";
    EXPECT_TRUE(d.logHas("captura fallida: Qt runs on X11 (xcb) inside a Wayland session: an X11 grab would show "
                         "only the windows of X11 programs"))
        << d.log().join('\n').toStdString();
    EXPECT_TRUE(d.overlays().isEmpty());
    for (const View& v : d.views()) EXPECT_FALSE(ours(v) && v.fullScreen) << "an overlay opened";
}

}  // namespace

namespace {

// The grabber keeps the buffers the compositor copied into for the next grab: a buffer that an image
// still shows is never copied into again, one whose image is gone is, and trim() lets them all go.
TEST(WlrGrabber, ReusesOnlyReleasedBuffersUntilTrimmed) {
    ASSERT_EQ(desktop().problem(), QString());
    QString problem;
    const std::unique_ptr<WlrScreenGrabber> grabber = WlrScreenGrabber::connect(&problem);
    ASSERT_TRUE(grabber) << problem.toStdString();
    std::vector<GrabScreen> screens;
    for (const Output& o : outputs) screens.push_back({o.name, o.logical, double(o.scale), {}});
    const auto grab = [&] {
        GrabScreensResult r = grabber->grabScreens(screens);
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        return r.images;
    };
    const auto addresses = [](const std::vector<QImage>& images) {
        std::set<const uchar*> all;
        for (const QImage& i : images) all.insert(i.constBits());
        return all;
    };

    std::set<const uchar*> first = addresses(grab());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(grabber->keptBuffers(), 2);
    EXPECT_EQ(addresses(grab()), first) << "a released buffer was not used again";

    const std::vector<QImage> held = grab();
    const QImage copy = held[0].copy();
    const std::vector<QImage> next = grab();
    ASSERT_EQ(next.size(), 2u);
    for (const QImage& i : next) EXPECT_EQ(first.count(i.constBits()), 0u) << "copied into a buffer still shown";
    EXPECT_EQ(held[0], copy);

    grabber->trim();
    EXPECT_EQ(grabber->keptBuffers(), 0);
    EXPECT_EQ(next[1].size(), outputs[1].pixels()) << "the image lost its pixels with the buffer";
    EXPECT_EQ(grab().size(), 2u);
}

}  // namespace

namespace {

// An output as sway reports it.
struct SwayOutput {
    QString name;
    QRect logical;  // in the layout
    double scale = 1;
    QSize pixels;  // its current mode
    bool fractional() const { return scale != std::floor(scale); }
    // The output's pixel at a point of the layout.
    QPoint pixelOf(QPoint global) const { return (QPointF(global - logical.topLeft()) * scale).toPoint(); }
};

std::string text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

std::vector<SwayOutput> swayOutputs(Desktop& d) {
    QByteArray json;
    if (d.run("swaymsg", {"-r", "-t", "get_outputs"}, &json) != 0) return {};
    std::vector<SwayOutput> list;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).array()) {
        const QJsonObject o = v.toObject();
        const QJsonObject r = o.value("rect").toObject(), mode = o.value("current_mode").toObject();
        list.push_back(
            {o.value("name").toString(),
             QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(), r.value("height").toInt()),
             o.value("scale").toDouble(), QSize(mode.value("width").toInt(), mode.value("height").toInt())});
    }
    std::sort(list.begin(), list.end(), [](const SwayOutput& a, const SwayOutput& b) { return a.name < b.name; });
    return list;
}

// What an output shows once the same picture has come twice a while apart.
QImage settled(Desktop& d, const QString& output) {
    QImage before;
    waitUntil([&] {
        QThread::msleep(300);
        const QImage now = d.grim(output);
        const bool same = !now.isNull() && now == before;
        before = now;
        return same;
    });
    return before;
}

// With HEADLESS-2 at a fractional scale (SWAY_SESSION_SECOND_SCALE=1.5 or 1.25) the compositor's
// copy holds the output's own pixels, fewer than Qt counts, since Qt 6.4 rounds the scale up to 2:
// the overlay shows that picture, a selection of W×H points copies round(W×scale)×round(H×scale)
// pixels equal to that part of the output, and "glimmerly --screenshot" pictures the output in its
// own pixels too. Qt draws the test picture at scale 2 and sway shrinks it onto the output: what the
// output shows then is the picture each copy is compared with.
TEST(WaylandFractionalScale, TheOutputsOwnPixelsAreFrozenCopiedAndPictured) {
    Desktop& d = desktop();
    ASSERT_EQ(d.problem(), QString());
    const std::vector<SwayOutput> list = swayOutputs(d);
    ASSERT_EQ(list.size(), 2u);
    const SwayOutput &first = list[0], &second = list[1];
    ASSERT_EQ(second.name, "HEADLESS-2");
    ASSERT_TRUE(second.fractional()) << "HEADLESS-2 is at scale " << second.scale
                                     << ": run through headless-sway-session.sh with SWAY_SESSION_SECOND_SCALE=1.5";
    ASSERT_EQ(second.scale, qEnvironmentVariable("SWAY_SESSION_SECOND_SCALE").toDouble());
    ASSERT_EQ(second.logical.size(), (QSizeF(second.pixels) / second.scale).toSize());
    d.pointerLayout = first.logical.united(second.logical).size();

    ASSERT_TRUE(d.placePatterns()) << "the test pictures did not appear";
    const QImage one = outputs[0].expected();
    ASSERT_TRUE(waitUntil([&] { return d.grim(first.name) == one; }));
    // The shrunk picture settles once the window has learnt its output's scale and filled it.
    const QImage sample = Pattern::make(QRect(QPoint(), second.pixels), {QRect(QPoint(), second.pixels)}, 2);
    QImage two;
    ASSERT_TRUE(waitUntil([&] {
        two = settled(d, second.name);
        return two.size() == second.pixels && Pattern::compare(two, sample, two.rect()).fraction > 0.95;
    })) << "HEADLESS-2 does not show its test picture";

    ASSERT_TRUE(d.startAgent(d.env)) << "the agent did not start";
    struct Stop {
        Desktop& d;
        ~Stop() { d.stopAgent(); }
    } stop{d};
    EXPECT_TRUE(d.logHas("captura: backend wlr-screencopy")) << d.log().join('\n').toStdString();

    // The overlay shows the frozen output under the scrim.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    Pattern::Match m;
    EXPECT_TRUE(waitUntil([&] {
        if (d.overlays().size() != 2) return false;
        const QImage shown = d.grim(second.name);
        m = Pattern::compare(shown, two, shown.rect());
        return m.fraction > 0.95 && m.darkening < 0.9;
    })) << "matches "
        << m.fraction << ", darkened " << m.darkening;

    // A selection on HEADLESS-2, copied with Return: the output's own pixels of that place.
    const QRect selection(QPoint(2100, 200), QSize(400, 300));
    ASSERT_TRUE(d.drag(selection.topLeft(), selection.bottomRight() + QPoint(1, 1)));
    // Inside the selection, away from its frame, the overlay shows those pixels undimmed: painted
    // unsmoothed at Qt's scale of 2 and shrunk by sway again, they come back as they were.
    const QRect inside(second.pixelOf(selection.topLeft()) + QPoint(20, 20),
                       (QSizeF(selection.size()) * second.scale).toSize() - QSize(40, 40));
    int blended = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            blended = Pattern::differences(d.grim(second.name).copy(inside), two, inside.topLeft());
            return blended == 0;
        },
        5000))
        << blended << " pixels of the selection differ from the output's";
    ASSERT_TRUE(d.keys({"-k", "Return"}));
    ASSERT_TRUE(waitUntil([&] { return d.overlays().isEmpty(); })) << "Return did not close the overlays";
    QByteArray png;
    ASSERT_EQ(d.run("wl-paste", {"-t", "image/png"}, &png), 0);
    const QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(text(copied.size()), text((QSizeF(selection.size()) * second.scale).toSize()));
    EXPECT_EQ(Pattern::differences(copied, two, second.pixelOf(selection.topLeft())), 0);

    // The whole desktop at the larger scale, HEADLESS-2 in its own pixels beside HEADLESS-1
    // enlarged; and each display alone at its own resolution.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-"}, &png), 0);
    QImageReader::setAllocationLimit(1024);  // megabytes: a wrong scale may make a larger picture
    const QImage desktop = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(text(desktop.size()), text((QSizeF(d.pointerLayout) * second.scale).toSize()));
    const QPoint corner = (QPointF(second.logical.topLeft()) * second.scale).toPoint();
    EXPECT_EQ(Pattern::differences(desktop.copy(QRect(corner, two.size())), two), 0);
    QStringList pictured;
    for (int display = 0; display < 2; ++display) {
        ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-", "--display", QString::number(display)}, &png), 0);
        const QImage alone = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        if (alone == one) pictured.append(first.name);
        if (alone == two) pictured.append(second.name);
    }
    pictured.sort();
    EXPECT_EQ(pictured.join(' ').toStdString(), (first.name + ' ' + second.name).toStdString());
}

}  // namespace
