// The agent on GNOME: a headless GNOME Shell of two virtual monitors of 1920×1080 side by side (or
// those of GNOME_SESSION_MONITORS, at GNOME_SESSION_SCALES in the layout of GNOME_SESSION_LAYOUT),
// started around this program by headless-gnome-session.sh, where the Screenshot
// portal is the way to read the screen and GNOME asks once, "Allow Applications to Take Screenshots?", keeping the
// answer in the portal's permission store. A client of the tests shows a known picture on each
// monitor. "glimmerly --capture" must cover each monitor with its own frozen picture under the
// scrim, a drag and Return must put the selection's pixels on the clipboard (read back with
// wl-paste), Escape must close every overlay, and "glimmerly --screenshot" must give the desktop
// pixel for pixel. On the way to the picture: GNOME's question answered "Deny" gives the alert, whose
// "Ask Again" brings the question back, and "Allow" then the capture; a kept "no" gives the alert at
// once; a question nobody answers gives it once the portal has given up (25 s).
//
// The pointer and the keys come from Mutter's remote desktop service (mutter_remote_input), one
// session for the whole program: the seat has a keyboard only while one lives, and the agent's
// windows and wl-paste need it. What the monitors show is read through the shell's own Screenshot
// service and GNOME's question is found through the shell's Eval, both of which the session's
// --unsafe-mode opens to this program; the permission store is set as the user's answers leave it.
#include "AgentEnvironment.h"
#include "AgentProcess.h"
#include "Pattern.h"
#include "Polling.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Generous: a loaded machine of two cores runs the shell, its portals and the agent.
constexpr int settleMs = 30000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = settleMs) {
    return pollUntil(condition, timeoutMs, 100);
}

QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

// A JavaScript expression evaluated by the shell, its value as JSON; null when it failed.
QJsonValue eval(const QString& expression) {
    const QDBusMessage reply =
        call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval", {"JSON.stringify(" + expression + ")"});
    if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool()) return QJsonValue();
    // The shell hands the value back as JSON too: here, a string that holds the JSON made above.
    const QJsonDocument outer = QJsonDocument::fromJson("[" + reply.arguments().value(1).toString().toUtf8() + "]");
    return QJsonDocument::fromJson("[" + outer.array().at(0).toString().toUtf8() + "]").array().at(0);
}

// The buttons of the shell's question on screen ("Deny", "Allow"), each with its centre; a question
// that is opening or closing has none yet, or none any more.
std::map<QString, QPoint> questionButtons() {
    const QJsonValue found = eval(R"((() => {
        const buttons = {};
        const walk = actor => {
            if (!actor.visible) return;
            if (actor instanceof imports.gi.St.Button && actor.label) {
                const [x, y] = actor.get_transformed_position();
                buttons[actor.label] = [Math.round(x + actor.width / 2), Math.round(y + actor.height / 2)];
            }
            actor.get_children().forEach(walk);
        };
        Main.layoutManager.modalDialogGroup.get_children()
            .filter(dialog => dialog.constructor.name === 'AccessDialog'
                              && dialog.state === imports.ui.modalDialog.State.OPENED)
            .forEach(walk);
        return buttons;
    })())");
    std::map<QString, QPoint> buttons;
    const QJsonObject object = found.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        buttons[it.key()] = QPoint(it.value().toArray().at(0).toInt(), it.value().toArray().at(1).toInt());
    return buttons;
}
bool questionShown() {
    const std::map<QString, QPoint> buttons = questionButtons();
    return buttons.count("Allow") == 1 && buttons.count("Deny") == 1;
}

// Any question of the shell, also one that is opening or closing.
bool questionPresent() {
    return eval("Main.layoutManager.modalDialogGroup.get_children()"
                ".some(dialog => dialog.constructor.name === 'AccessDialog')")
        .toBool(true);
}

// The windows of the process `pid` that are not full screen (the alert; the overlays are), and
// whether the focused window is one of them.
struct Windows {
    int count = 0;
    bool focused = false;
};
Windows dialogsOf(qint64 pid) {
    const QJsonArray found = eval(QString("global.get_window_actors().map(a => a.meta_window)"
                                          ".filter(w => w.get_pid() === %1 && !w.is_fullscreen())"
                                          ".map(w => w === global.display.focus_window)")
                                      .arg(pid))
                                 .toArray();
    Windows windows;
    for (const auto& focused : found) {
        ++windows.count;
        windows.focused = windows.focused || focused.toBool();
    }
    return windows;
}

// The portal's memory of the user's answer on screenshots by programs outside a sandbox.
const QString store = "org.freedesktop.impl.portal.PermissionStore";
const QString storePath = "/org/freedesktop/impl/portal/PermissionStore";
bool keepAnswer(const QString& answer) {
    return call(store, storePath, store, "SetPermission", {"screenshot", true, "screenshot", "", QStringList{answer}})
               .type()
           == QDBusMessage::ReplyMessage;
}
bool forgetAnswer() {
    const QDBusMessage reply = call(store, storePath, store, "DeletePermission", {"screenshot", "screenshot", ""});
    return reply.type() == QDBusMessage::ReplyMessage || reply.errorName() == "org.freedesktop.portal.Error.NotFound";
}
QString keptAnswer() {
    const QDBusMessage reply = call(store, storePath, store, "Lookup", {"screenshot", "screenshot"});
    if (reply.type() != QDBusMessage::ReplyMessage) return QString();
    QMap<QString, QStringList> permissions;
    reply.arguments().value(0).value<QDBusArgument>() >> permissions;
    return permissions.value("").join(',');
}

// Mutter's physical layout, GNOME's default (GNOME_SESSION_LAYOUT=physical), places the monitors
// side by side in their own pixels, and so does the shell's picture of the whole desktop; its
// logical layout (GNOME's fractional scaling) places them in logical pixels, and the shell's picture
// is at the largest scale.
bool physicalLayout() { return qEnvironmentVariable("GNOME_SESSION_LAYOUT") == "physical"; }

struct Output {
    QString name;
    QRect geometry;   // in logical pixels, a window's points on the monitor
    int scale;        // the monitor's pixels per logical pixel
    QRect place;      // in the compositor's layout: logical pixels, or the monitors' own in the physical one
    QImage expected;  // in the monitor's pixels
};

// The monitors the session made (Meta-0, Meta-1, ... of GNOME_SESSION_MONITORS and _SCALES) in
// Qt's order. Their geometry is taken from Qt only in the logical layout: in the physical one Qt 6.4
// takes a monitor of scale 2 for one of twice its size, which the agent has to see through but the
// test must not rely on.
std::vector<Output> outputs() {
    const QStringList sizes = qEnvironmentVariable("GNOME_SESSION_MONITORS", "1920x1080").split(',');
    const QStringList scales = qEnvironmentVariable("GNOME_SESSION_SCALES").split(',', Qt::SkipEmptyParts);
    std::vector<Output> list;
    int variant = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        int scale = int(screen->devicePixelRatio());
        QRect geometry = screen->geometry();
        QRect place = geometry;
        if (physicalLayout()) {
            const int index = screen->name().section('-', -1).toInt();
            int x = 0;
            for (int i = 0; i < index; ++i) x += sizes.value(i).section('x', 0, 0).toInt();
            const QSize mode(sizes.value(index).section('x', 0, 0).toInt(), sizes.value(index).section('x', 1).toInt());
            scale = scales.value(index, "1").toInt();
            place = QRect(QPoint(x, 0), mode);
            geometry = QRect(place.topLeft(), mode / scale);
        }
        const QRect pixels(QPoint(), geometry.size() * scale);
        list.push_back({screen->name(), geometry, scale, place, Pattern::make(pixels, {pixels}, ++variant)});
    }
    return list;
}

QRect layout() {
    QRect all;
    for (const Output& o : outputs()) all = all.united(o.place);
    return all;
}

// A point of the monitor, given in its logical pixels, in the compositor's layout, where the
// pointer moves.
QPoint onLayout(const Output& o, QPoint logical) {
    return physicalLayout() ? o.place.topLeft() + (logical - o.geometry.topLeft()) * o.scale : logical;
}

int largestScale() {
    int scale = 1;
    for (const Output& o : outputs()) scale = std::max(scale, o.scale);
    return scale;
}

// GNOME composes its screenshots, the portal's too, of the whole stage at the largest monitor's
// scale, and enlarges a monitor of a smaller scale into it with a smooth filter: no picture of such
// a monitor has its own pixels. Those of a monitor at the largest scale must be exact; those of one
// at a smaller scale only the right blocks of colour, undarkened. In the physical layout the stage
// is in every monitor's own pixels.
bool faithful(const Output& o) { return physicalLayout() || o.scale == largestScale(); }
// The pixels of the shell's picture of the whole desktop per unit of the layout.
int desktopScale() { return physicalLayout() ? 1 : largestScale(); }
bool likeExpected(const QImage& picture, const QImage& expected) {
    if (picture.size() != expected.size()) return false;
    const Pattern::Match m = Pattern::compare(picture, expected, picture.rect());
    return m.fraction >= 0.95 && std::abs(m.darkening - 1) < 0.05;
}
bool shows(const Output& o, const QImage& picture, const QImage& expected) {
    return faithful(o) ? picture == expected : likeExpected(picture, expected);
}

// One monitor's part of a picture of the whole layout at one scale, in the monitor's own pixels
// (every pixel the first of its block, where the monitor's scale is smaller).
QImage monitorPart(const QImage& desktop, const Output& o) {
    const int stage = desktop.width() / std::max(layout().width(), 1);
    const QRect place((o.place.topLeft() - layout().topLeft()) * stage, o.place.size() * stage);
    QImage part = desktop.copy(place);
    const int step = physicalLayout() ? stage : stage / o.scale;
    if (step <= 1) return part;
    QImage own(o.expected.size(), QImage::Format_RGB32);
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) own.setPixel(x, y, part.pixel(x * step, y * step));
    return own;
}

// The remote desktop session that gives the tests their pointer and keys.
class Input {
public:
    bool start() {
        QStringList monitors;
        for (const Output& o : outputs())
            monitors << QString("%1@%2,%3,%4x%5*%6")
                            .arg(o.name)
                            .arg(o.place.x())
                            .arg(o.place.y())
                            .arg(o.place.width())
                            .arg(o.place.height())
                            .arg(physicalLayout() ? 1 : o.scale);
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(GLIMMERLY_REMOTE_INPUT, monitors);
        return tool.waitForStarted(5000) && send({"wait 0"});
    }
    ~Input() {
        tool.closeWriteChannel();
        if (!tool.waitForFinished(5000)) tool.kill();
        tool.waitForFinished(2000);
    }

    // Every command taken by Mutter, in order.
    bool send(const QStringList& commands) {
        for (const QString& command : commands) {
            tool.write(command.toUtf8() + '\n');
            QByteArray answer;
            while (!answer.endsWith('\n')) {
                if (!tool.waitForReadyRead(settleMs)) {
                    ADD_FAILURE() << "no answer to " << command.toStdString();
                    return false;
                }
                answer += tool.readLine();
            }
            if (answer.trimmed() != "ok") {
                ADD_FAILURE() << command.toStdString() << ": " << answer.toStdString();
                return false;
            }
        }
        return true;
    }
    bool click(QPoint at) {
        return send({QString("abs %1 %2").arg(at.x()).arg(at.y()), "wait 100", "down", "wait 50", "up"});
    }
    bool drag(QPoint from, QPoint to) {
        const QPoint mid = (from + to) / 2;
        return send({QString("abs %1 %2").arg(from.x()).arg(from.y()), "wait 100", "down",
                     QString("abs %1 %2").arg(mid.x()).arg(mid.y()), "wait 50",
                     QString("abs %1 %2").arg(to.x()).arg(to.y()), "wait 100", "up", "wait 50"});
    }
    bool key(const QString& name) { return send({"key " + name}); }

private:
    QProcess tool;
};

// The desktop around this program, the agent's private folders, and the tools that drive it.
class Desktop {
public:
    Desktop() {
        env = agentEnvironment(home.path());
        for (const char* dir : {"/state/Glimmerly", "/shots"}) QDir().mkpath(home.path() + dir);
        // The agent has given its advice on the shortcut, which GNOME 43 does not offer applications.
        QFile::setPermissions(home.path() + "/state/Glimmerly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile marker(home.path() + "/state/Glimmerly/aviso-atajo-escritorio");
        if (!marker.open(QIODevice::WriteOnly)) ADD_FAILURE() << "the advice's marker cannot be written";
    }
    ~Desktop() {
        stopAgent();
        if (pattern) {
            pattern->kill();
            pattern->waitForFinished(2000);
        }
    }

    int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForStarted(5000)) return -1;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(1000);
            return -1;
        }
        if (out) *out = p.readAllStandardOutput();
        if (err) *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The whole desktop as the shell composes it, in the layout's pixels.
    QImage shown() {
        const QString file = home.path() + "/shots/shown.png";
        const QDBusMessage reply = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                        "org.gnome.Shell.Screenshot", "Screenshot", {false, false, file});
        if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool()) {
            ADD_FAILURE() << "the shell's screenshot failed: " << reply.errorMessage().toStdString();
            return QImage();
        }
        QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
        QFile::remove(file);
        return image;
    }
    QImage shown(const Output& o) { return monitorPart(shown(), o); }

    // Every monitor shows its test picture, read back pixel for pixel, and the input is there.
    bool ready() {
        if (pattern) return true;
        if (!input.start()) return false;
        pattern = std::make_unique<QProcess>();
        pattern->setProcessEnvironment(env);
        pattern->start(GLIMMERLY_PATTERN, {"--full-screen"});
        if (!pattern->waitForStarted(5000)) return false;
        return waitUntil([&] {
            const QImage now = shown();
            for (const Output& o : outputs())
                if (!shows(o, monitorPart(now, o), o.expected)) return false;
            return true;
        });
    }

    // Each monitor shows its picture under the editor's scrim: an overlay of the frozen screen.
    bool overlaysShown(int timeoutMs = settleMs) {
        return waitUntil(
            [&] {
                const QImage now = shown();
                for (const Output& o : outputs()) {
                    const QImage part = monitorPart(now, o);
                    const Pattern::Match m = Pattern::compare(part, o.expected, part.rect());
                    if (m.fraction < 0.95 || m.darkening > 0.9
                        || (faithful(o) && !Pattern::checkerIntact(part, part.rect(), m.darkening)))
                        return false;
                }
                return true;
            },
            timeoutMs);
    }
    bool overlaysGone() {
        return waitUntil([&] {
            const QImage now = shown();
            for (const Output& o : outputs())
                if (!shows(o, monitorPart(now, o), o.expected)) return false;
            return true;
        });
    }

    bool startAgent() {
        agent = std::make_unique<AgentProcess>();
        agent->setProcessEnvironment(env);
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
    // Clicks a button of GNOME's question, which then goes. The shell asks no other question until
    // this one has gone, closing animation and all: it refuses to, and the portal then never answers.
    bool answer(const QString& button) {
        const std::map<QString, QPoint> buttons = questionButtons();
        if (!buttons.count(button)) {
            ADD_FAILURE() << "the question has no button " << button.toStdString();
            return false;
        }
        return input.click(buttons.at(button)) && waitUntil([] { return !questionPresent(); });
    }

    qint64 agentPid() const { return agent ? agent->processId() : 0; }
    // The agent's alert is up and has the keyboard.
    bool alertFocused() const {
        return waitUntil([&] {
            const Windows w = dialogsOf(agentPid());
            return w.count == 1 && w.focused;
        });
    }

    QString logPath() const { return home.path() + "/state/Glimmerly/Glimmerly.log"; }
    QString log() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(no log)");
    }
    bool logHas(const QString& part) const { return log().contains(part); }

    QProcessEnvironment env;
    Input input;

private:
    QTemporaryDir home;
    std::unique_ptr<QProcess> pattern;
    std::unique_ptr<AgentProcess> agent;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

// The agent of one case, stopped (and its end checked) when the case ends.
struct Agent {
    Desktop& d;
    Agent() : d(desktop()) {
        EXPECT_TRUE(d.ready()) << "the test pictures or the input are missing";
        EXPECT_TRUE(d.startAgent()) << d.log().toStdString();
    }
    ~Agent() { d.stopAgent(); }
};

// The picture of the whole desktop: every monitor in its place at the largest scale (in the physical
// layout, at its own), each pixel of a monitor at that scale the monitor's own (one at a smaller
// scale is enlarged to it, which the pictures of single monitors check instead).
void expectDesktop(const QByteArray& png) {
    const QImage picture = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    const int scale = desktopScale();
    ASSERT_EQ(picture.size(), layout().size() * scale);
    for (const Output& o : outputs()) {
        if (!faithful(o)) continue;
        EXPECT_EQ(Pattern::differences(
                      picture.copy(QRect((o.place.topLeft() - layout().topLeft()) * scale, o.place.size() * scale)),
                      o.expected),
                  0)
            << o.name.toStdString();
    }
}

// The monitors as the command line numbers them: the primary first, then the others in order.
std::vector<Output> numbered() {
    std::vector<Output> list = outputs();
    const QString primary = QGuiApplication::primaryScreen()->name();
    std::stable_partition(list.begin(), list.end(), [&](const Output& o) { return o.name == primary; });
    return list;
}

// Each monitor alone, at its own resolution.
void expectEachMonitor(Desktop& d) {
    const std::vector<Output> list = numbered();
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].name.toStdString());
        QByteArray png;
        ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-", "--display", QString::number(i)}, &png), 0);
        const QImage one = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(one.size(), list[i].expected.size());
        if (faithful(list[i]))
            EXPECT_EQ(Pattern::differences(one, list[i].expected), 0);
        else
            EXPECT_TRUE(likeExpected(one, list[i].expected));
    }
}

// A selection on one monitor, copied: the monitor's own pixels on the clipboard.
void copyAndExpect(Desktop& d, const Output& o) {
    SCOPED_TRACE(o.name.toStdString());
    const QRect selection(o.geometry.topLeft() + QPoint(300, 200), QSize(400, 300));
    ASSERT_TRUE(d.input.drag(onLayout(o, selection.topLeft()), onLayout(o, selection.bottomRight() + QPoint(1, 1))));
    ASSERT_TRUE(d.input.key("Return"));
    ASSERT_TRUE(d.overlaysGone()) << "Return did not close the overlays";
    QByteArray png;
    ASSERT_EQ(d.run("wl-paste", {"-t", "image/png"}, &png), 0);
    const QImage copied = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), selection.size() * o.scale) << d.log().toStdString();
    const QPoint origin = (selection.topLeft() - o.geometry.topLeft()) * o.scale;
    if (faithful(o))
        EXPECT_EQ(Pattern::differences(copied, o.expected, origin), 0);
    else
        EXPECT_TRUE(likeExpected(copied, o.expected.copy(QRect(origin, copied.size()))));
}

TEST(GnomeCapture, MonitorsShowTheirPictures) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) << "not inside the GNOME session";
    ASSERT_TRUE(eval("global.display.get_n_monitors()").isDouble()) << "the shell's Eval is closed";
    const qsizetype monitors = qEnvironmentVariable("GNOME_SESSION_MONITORS").split(',', Qt::SkipEmptyParts).size();
    ASSERT_EQ(outputs().size(), size_t(std::max<qsizetype>(monitors, 1))) << "the session lacks monitors";
    ASSERT_TRUE(desktop().ready()) << "the test pictures did not appear on the monitors";
}

TEST(GnomeCapture, ScreenshotIsTheDesktopPixelForPixelOnceAllowed) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.ready());
    ASSERT_TRUE(keepAnswer("yes"));
    QByteArray png;
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-"}, &png), 0);
    expectDesktop(png);
    expectEachMonitor(d);
    // The portal's picture does not stay in the user's home.
    EXPECT_TRUE(QDir::home().entryList({"Screenshot*.png"}, QDir::Files).isEmpty());

    Agent agent;
    EXPECT_TRUE(d.logHas("captura: backend portal")) << d.log().toStdString();
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-"}, &png), 0);
    expectDesktop(png);
}

// A "no" kept from an earlier answer: the portal refuses at once, and so does Glimmerly, with the
// alert whose remedy is to have the desktop ask again; closing the alert keeps the answer.
TEST(GnomeCapture, AKeptRefusalGivesTheAlertAtOnceAndClosingItKeepsTheAnswer) {
    ASSERT_TRUE(keepAnswer("no"));
    Agent agent;
    Desktop& d = agent.d;
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(d.alertFocused()) << d.log().toStdString();
    EXPECT_TRUE(d.logHas("aviso de captura: permiso recordado")) << d.log().toStdString();
    EXPECT_TRUE(d.logHas("the desktop keeps a refusal of screenshots")) << d.log().toStdString();
    EXPECT_FALSE(questionShown()) << "GNOME asked although it keeps an answer";
    ASSERT_TRUE(d.input.key("Escape"));
    EXPECT_TRUE(waitUntil([&] { return dialogsOf(d.agentPid()).count == 0; })) << "Escape left the alert open";
    EXPECT_EQ(keptAnswer(), "no");

    // The command line says the same in one line.
    QByteArray out, err;
    EXPECT_EQ(d.run(GLIMMERLY_BIN, {"--screenshot", "-"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("the desktop keeps a refusal of screenshots")) << err.toStdString();
}

// The first capture: GNOME asks; "Deny" gives the alert, whose default button has GNOME forget the
// answer and ask again; "Allow" then gives the capture, which freezes every monitor, copies a
// selection and closes with Escape.
TEST(GnomeCapture, FirstCaptureAsksDenyAlertsAskAgainAllowCaptures) {
    ASSERT_TRUE(forgetAnswer());
    Agent agent;
    Desktop& d = agent.d;
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(waitUntil(questionShown)) << "GNOME did not ask";
    ASSERT_TRUE(d.answer("Deny"));
    ASSERT_TRUE(d.alertFocused()) << d.log().toStdString();
    EXPECT_TRUE(d.logHas("aviso de captura: permiso recordado")) << d.log().toStdString();
    EXPECT_EQ(keptAnswer(), "no");

    ASSERT_TRUE(d.input.key("Return"));
    ASSERT_TRUE(waitUntil(questionShown)) << "GNOME did not ask again\n" << d.log().toStdString();
    EXPECT_TRUE(d.logHas("permiso de capturas olvidado")) << d.log().toStdString();
    ASSERT_TRUE(d.answer("Allow"));
    ASSERT_TRUE(d.overlaysShown()) << d.log().toStdString();
    EXPECT_EQ(keptAnswer(), "yes");

    // A selection on the last monitor, copied; allowed once, the next capture asks nothing, and
    // copies one on the first monitor (of another scale, where the session mixes them).
    copyAndExpect(d, outputs().back());
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(d.overlaysShown()) << d.log().toStdString();
    EXPECT_FALSE(questionShown());
    copyAndExpect(d, outputs().front());

    // Escape leaves without output.
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(d.overlaysShown()) << d.log().toStdString();
    ASSERT_TRUE(d.input.send({"abs 1000 500", "wait 50", "key Escape"}));
    EXPECT_TRUE(d.overlaysGone()) << "Escape left overlays open";
}

// Nobody answers GNOME's question: the portal gives up after 25 s and never answers; Glimmerly
// stops waiting then and says so. GNOME leaves its question on screen, where an answer no longer
// counts; the alert's "Try Again" asks anew, and "Allow" gives the capture.
TEST(GnomeCapture, AnUnansweredQuestionGivesTheAlertOnceThePortalGivesUp) {
    ASSERT_TRUE(forgetAnswer());
    Agent agent;
    Desktop& d = agent.d;
    ASSERT_EQ(d.run(GLIMMERLY_BIN, {"--capture"}), 0);
    ASSERT_TRUE(waitUntil(questionShown)) << "GNOME did not ask";
    ASSERT_TRUE(waitUntil([&] { return dialogsOf(d.agentPid()).count == 1; }, 25000 + settleMs))
        << d.log().toStdString();
    EXPECT_TRUE(d.logHas("aviso de captura: pregunta sin respuesta")) << d.log().toStdString();

    // GNOME 43 leaves the stale question on screen, holding the keyboard until it is answered;
    // then the alert has it.
    if (questionShown()) {
        ASSERT_TRUE(d.answer("Allow"));
    }
    ASSERT_TRUE(d.alertFocused());
    ASSERT_TRUE(d.input.key("Return"));
    // The stale answer was not kept; should a later GNOME keep it, no question comes.
    ASSERT_TRUE(waitUntil([&] { return questionShown() || d.overlaysShown(0); })) << d.log().toStdString();
    if (questionShown()) {
        ASSERT_TRUE(d.answer("Allow"));
    }
    ASSERT_TRUE(d.overlaysShown()) << d.log().toStdString();
    ASSERT_TRUE(d.input.key("Escape"));
    EXPECT_TRUE(d.overlaysGone()) << "Escape left overlays open";
}

}  // namespace
