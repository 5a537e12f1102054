#include "XSession.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <xcb/xfixes.h>

// The XKB header names a member "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

constexpr auto startTimeout = std::chrono::seconds(10);

QString monitorSpec(const QRect& r) {
    // Physical size for 96 dots per inch; xrandr wants it in millimetres.
    const auto mm = [](int px) { return int(std::lround(px * 25.4 / 96.0)); };
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(r.width())
        .arg(mm(r.width()))
        .arg(r.height())
        .arg(mm(r.height()))
        .arg(r.x())
        .arg(r.y());
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

XSession::XSession(XSessionOptions options) : opts(std::move(options)) {
    env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "QT_SCALE_FACTOR", "GLIMMERLY_IDIOMA", "QT_QPA_PLATFORM",
                             "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    const QString base = home.path();
    for (const char* dir : {"/home", "/config", "/state", "/runtime", "/tmp"}) QDir().mkpath(base + QLatin1String(dir));
    QFile::setPermissions(base + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), base + QStringLiteral("/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TMPDIR"), base + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("GLIMMERLY_IDIOMA"), QStringLiteral("en"));
    // The agent's automatic update check goes to a closed port on this machine instead of the
    // product website: tests reach nothing beyond the loopback interface.
    QSettings store(base + QStringLiteral("/config/Glimmerly/Glimmerly.ini"), QSettings::IniFormat);
    store.setValue(QStringLiteral("urlActualizacion"), QStringLiteral("http://127.0.0.1:9/actualizacion.json"));
    if (!opts.firstLaunch) store.setValue(QStringLiteral("bienvenidaMostrada"), true);
    store.sync();

    if (!startServer() || !setMonitors()) return;
    env.insert(QStringLiteral("DISPLAY"), displayName);
    if (opts.windowManager && !startWindowManager()) return;
    if (opts.tray && !startTray()) return;
    if (opts.beforeAgent) opts.beforeAgent(*this);
    if (opts.startAgent) startAgent();
}

XSession::~XSession() {
    stopAgent();
    for (auto* process : {trayer.get(), windowManager.get(), server.get()})
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) process->kill();
            process->waitForFinished(1000);
        }
    if (conn) xcb_disconnect(conn);
}

QString XSession::program() const { return opts.program.isEmpty() ? QStringLiteral(GLIMMERLY_BIN) : opts.program; }

QRect XSession::screenRect() const {
    QRect bounds;
    for (const QRect& m : opts.monitors) bounds = bounds.united(m);
    // From the origin to the far edges of the monitors: a size, not an inclusive corner.
    return QRect(0, 0, bounds.x() + bounds.width(), bounds.y() + bounds.height());
}

bool XSession::startServer() {
    server = std::make_unique<QProcess>();
    server->setProcessEnvironment(env);
    const QRect bounds = screenRect();
    // -displayfd lets the server pick a free display number and tell it on our pipe once it listens.
    server->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x%3").arg(bounds.width()).arg(bounds.height()).arg(opts.depth),
                   QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server->waitForStarted(5000)) {
        failure = QStringLiteral("Xvfb did not start (is the xvfb package installed?)");
        return false;
    }
    QByteArray number;
    waitUntil(
        [&] {
            server->waitForReadyRead(50);
            number += server->readAllStandardOutput();
            return number.contains('\n') || server->state() == QProcess::NotRunning;
        },
        startTimeout);
    number = number.trimmed();
    if (number.isEmpty()) {
        failure =
            QStringLiteral("Xvfb told no display number: ") + QString::fromLocal8Bit(server->readAllStandardError());
        return false;
    }
    displayName = QStringLiteral(":") + QString::fromLatin1(number);
    int screenNumber = 0;
    conn = xcb_connect(displayName.toLatin1().constData(), &screenNumber);
    if (xcb_connection_has_error(conn)) {
        failure = QStringLiteral("cannot connect to the Xvfb at ") + displayName;
        return false;
    }
    rootWindow = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    // Every client's bell, as XKB reports it to whoever asks.
    Reply<xcb_xkb_use_extension_reply_t> xkb(xcb_xkb_use_extension_reply(
        conn, xcb_xkb_use_extension(conn, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(conn, &xcb_xkb_id);
    if (xkb && xkb->supported && extension && extension->present) {
        xkbEvent = extension->first_event;
        xcb_xkb_select_events(conn, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0,
                              XCB_XKB_EVENT_TYPE_BELL_NOTIFY, 0, 0, nullptr);
        sync();
    }
    return true;
}

bool XSession::setMonitors() {
    QProcessEnvironment withDisplay = env;
    withDisplay.insert(QStringLiteral("DISPLAY"), displayName);
    std::swap(env, withDisplay);
    bool ok = true;
    // The screen's own output goes to the first monitor: otherwise Qt reports the whole screen as
    // one more display overlapping the others.
    for (qsizetype i = 0; i < opts.monitors.size() && ok; ++i)
        ok = run(QStringLiteral("xrandr"),
                 {QStringLiteral("--setmonitor"), QString(QChar(char16_t(u'A' + i))), monitorSpec(opts.monitors[i]),
                  i == 0 ? QStringLiteral("screen") : QStringLiteral("none")})
             == 0;
    std::swap(env, withDisplay);
    if (!ok) failure = QStringLiteral("xrandr --setmonitor failed");
    return ok;
}

bool XSession::startWindowManager() {
    windowManager = std::make_unique<QProcess>();
    windowManager->setProcessEnvironment(env);
    windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    const xcb_atom_t check = atom(conn, "_NET_SUPPORTING_WM_CHECK");
    const bool up = waitUntil(
        [&] {
            Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                conn, xcb_get_property(conn, 0, rootWindow, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
            return reply && xcb_get_property_value_length(reply.get()) == 4;
        },
        startTimeout);
    if (!up)
        failure =
            QStringLiteral("openbox did not come up: ") + QString::fromLocal8Bit(windowManager->readAllStandardError());
    return up;
}

bool XSession::startTray() {
    trayer = std::make_unique<QProcess>();
    trayer->setProcessEnvironment(env);
    trayer->start(QStringLiteral("trayer"),
                  {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                   QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                   QStringLiteral("24"), QStringLiteral("--transparent"), QStringLiteral("false")});
    // The tray is up once it owns the system-tray selection of screen 0.
    const xcb_atom_t selection = atom(conn, "_NET_SYSTEM_TRAY_S0");
    const bool up = waitUntil(
        [&] {
            Reply<xcb_get_selection_owner_reply_t> reply(
                xcb_get_selection_owner_reply(conn, xcb_get_selection_owner(conn, selection), nullptr));
            return reply && reply->owner != XCB_NONE;
        },
        startTimeout);
    if (!up)
        failure = QStringLiteral("trayer did not come up (is the trayer package installed?): ")
                  + QString::fromLocal8Bit(trayer->readAllStandardError());
    return up;
}

bool XSession::startAgent(const QStringList& arguments, const QStringList& through) {
    stopAgent();
    agent = std::make_unique<AgentProcess>();
    QProcessEnvironment agentEnv = env;
    agentEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (opts.scale != 1.0) agentEnv.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(opts.scale));
    agent->setProcessEnvironment(agentEnv);
    const int before = countLog(QStringLiteral("registro de atajo"));
    if (through.isEmpty())
        agent->start(program(), arguments);
    else
        agent->start(through.first(), through.mid(1) + QStringList{program()} + arguments);
    if (!agent->waitForStarted(5000)) {
        failure = QStringLiteral("the agent did not start: ") + agent->errorString();
        return false;
    }
    // The agent is up once it has registered its shortcut and listens on its socket.
    const bool up = waitUntil(
        [&] {
            return countLog(QStringLiteral("registro de atajo")) > before
                   && QFile::exists(env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/glimmerly.socket"));
        },
        startTimeout);
    if (!up)
        failure = QStringLiteral("the agent did not register its shortcut; its standard error:\n")
                  + QString::fromLocal8Bit(agent->errors());
    return up;
}

void XSession::stopAgent() {
    if (agent && !agent->endChecked()) {
        EXPECT_TRUE(agent->stop());
    }
}

qint64 XSession::agentPid() const { return agent ? agent->processId() : 0; }

bool XSession::agentRunning() const {
    // Without an event loop QProcess learns of the child's end only when asked to wait.
    if (agent && agent->state() == QProcess::Running) agent->waitForFinished(0);
    return agent && agent->state() == QProcess::Running;
}

testing::AssertionResult XSession::agentEnded() {
    if (!agent) return testing::AssertionFailure() << "no agent was started";
    return agent->ended();
}

int XSession::runGlimmerly(const QStringList& arguments, QByteArray* output, int timeoutMs) {
    QProcessEnvironment saved = env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const int code = run(program(), arguments, output, timeoutMs);
    env = saved;
    return code;
}

int XSession::run(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) return -1;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (output) *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool XSession::xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments) == 0; }

bool XSession::key(const QString& combination) { return xdotool({QStringLiteral("key"), combination}); }

bool XSession::movePointer(const QPoint& where) {
    return xdotool({QStringLiteral("mousemove"), QString::number(where.x()), QString::number(where.y())});
}

QString XSession::logPath() const {
    return env.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/Glimmerly/Glimmerly.log");
}

QStringList XSession::logLines() const {
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    // Each line is "yyyy-MM-dd HH:mm:ss +0000 message"; the message starts at column 26.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.size() > 26) lines.append(QString::fromUtf8(line.mid(26)));
    return lines;
}

int XSession::countLog(const QString& line) const {
    int n = 0;
    for (const QString& l : logLines()) n += l.startsWith(line) ? 1 : 0;
    return n;
}

QImage XSession::screenshot() {
    // A plain GetImage of the root, as any X client would read the screen (ImageMagick's import
    // composes the picture from each window's own contents and misses overlays now and then).
    const QRect r = screenRect();
    Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(conn,
                            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, rootWindow, 0, 0, uint16_t(r.width()),
                                          uint16_t(r.height()), ~0u),
                            nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < r.width() * r.height() * 4) return {};
    QImage image(xcb_get_image_data(reply.get()), r.width(), r.height(), r.width() * 4, QImage::Format_RGB32);
    QImage copy = image.copy();
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) line[x] |= 0xff000000u;
    }
    return copy;
}

QRgb XSession::pixel(const QPoint& where) {
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        conn,
        xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, rootWindow, int16_t(where.x()), int16_t(where.y()), 1, 1, ~0u),
        nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < 4) return 0;
    uint32_t value;
    memcpy(&value, xcb_get_image_data(reply.get()), 4);
    return value | 0xff000000u;
}

bool XSession::pointerHidden() {
    // The extension answers cursor requests only to a client that has asked for its version.
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(conn, xcb_xfixes_query_version(conn, 4, 0), nullptr));
    Reply<xcb_xfixes_get_cursor_image_reply_t> reply(
        xcb_xfixes_get_cursor_image_reply(conn, xcb_xfixes_get_cursor_image(conn), nullptr));
    if (!version || !reply) return false;
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    const int count = xcb_xfixes_get_cursor_image_cursor_image_length(reply.get());
    return std::all_of(pixels, pixels + count, [](uint32_t argb) { return (argb >> 24) == 0; });
}

bool XSession::paintRoot(const QImage& source) {
    const QRect screen = screenRect();
    const QImage image = source.convertToFormat(QImage::Format_RGB32).copy(screen);
    const xcb_pixmap_t pixmap = xcb_generate_id(conn);
    xcb_create_pixmap(conn, 24, pixmap, rootWindow, uint16_t(screen.width()), uint16_t(screen.height()));
    const xcb_gcontext_t gc = xcb_generate_id(conn);
    xcb_create_gc(conn, gc, pixmap, 0, nullptr);
    // Requests are limited in length: the picture goes up in bands of rows.
    const uint32_t maxBytes = xcb_get_maximum_request_length(conn) * 4 - 64;
    const int rowsPerBand = std::max(1, int(maxBytes / uint32_t(image.bytesPerLine())));
    for (int y = 0; y < image.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, image.height() - y);
        xcb_put_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(rows), 0,
                      int16_t(y), 0, 24, uint32_t(image.bytesPerLine() * rows), image.constScanLine(y));
    }
    xcb_change_window_attributes(conn, rootWindow, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(conn, 0, rootWindow, 0, 0, 0, 0);
    xcb_free_gc(conn, gc);
    xcb_free_pixmap(conn, pixmap);
    sync();
    return true;
}

QList<XWindow> XSession::agentWindows() {
    QList<XWindow> found;
    const auto viewable = [&](xcb_window_t w) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    };
    const auto isAgents = [&](xcb_window_t w) {
        Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
        return wmClass
               && QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                             xcb_get_property_value_length(wmClass.get()))
                      .startsWith("glimmerly");
    };
    const auto children = [&](xcb_window_t parent) {
        QList<xcb_window_t> list;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, parent), nullptr));
        if (!tree) return list;
        const xcb_window_t* ids = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) list.append(ids[i]);
        return list;
    };
    const auto add = [&](xcb_window_t w) {
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr));
        if (!geometry || geometry->width <= 64 || geometry->height <= 64) return;
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(conn, xcb_translate_coordinates(conn, w, rootWindow, 0, 0), nullptr));
        const QPoint at = origin ? QPoint(origin->dst_x, origin->dst_y) : QPoint(geometry->x, geometry->y);
        found.append({w, QRect(at, QSize(geometry->width, geometry->height)), windowName(w)});
    };
    // A window manager puts the windows it manages into frames of its own, children of the root.
    for (const xcb_window_t w : children(rootWindow)) {
        if (!viewable(w)) continue;
        if (isAgents(w)) {
            add(w);
            continue;
        }
        if (!opts.windowManager) continue;
        for (const xcb_window_t client : children(w))
            if (viewable(client) && isAgents(client)) add(client);
    }
    return found;
}

void XSession::closeWindow(xcb_window_t w) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = atom(conn, "WM_PROTOCOLS");
    message.data.data32[0] = atom(conn, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(conn);
}

QMargins XSession::frameExtents(xcb_window_t w) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, w, atom(conn, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 16) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {int(v[0]), int(v[2]), int(v[1]), int(v[3])};  // left, right, top, bottom
}

QString XSession::windowName(xcb_window_t w) {
    const auto read = [&](xcb_atom_t property, xcb_atom_t type) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, property, type, 0, 256), nullptr));
        if (!reply) return QString();
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    };
    const QString name = read(atom(conn, "_NET_WM_NAME"), atom(conn, "UTF8_STRING"));
    return name.isEmpty() ? read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
}

QRect XSession::trayIcon() {
    // The docked icon is the agent's window somewhere below the tray's own windows.
    std::function<QRect(xcb_window_t, int)> search = [&](xcb_window_t parent, int depth) -> QRect {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn, xcb_query_tree(conn, parent), nullptr));
        if (!tree) return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
                conn, xcb_get_property(conn, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
            const QByteArray cls = wmClass ? QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                                        xcb_get_property_value_length(wmClass.get()))
                                           : QByteArray();
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            if (depth > 0 && viewable && cls.startsWith("glimmerly")) {
                Reply<xcb_get_geometry_reply_t> geometry(
                    xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr));
                Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                    conn, xcb_translate_coordinates(conn, w, rootWindow, 0, 0), nullptr));
                if (geometry && origin) return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            }
            if (viewable)
                if (const QRect found = search(w, depth + 1); !found.isEmpty()) return found;
        }
        return {};
    };
    return search(rootWindow, 0);
}

xcb_window_t XSession::inputFocus() {
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    return reply ? reply->focus : 0;
}

bool XSession::keyboardGrabbed() {
    const xcb_window_t probe = xcb_generate_id(conn);
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, probe, rootWindow, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        conn, xcb_grab_keyboard(conn, 0, probe, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    xcb_destroy_window(conn, probe);
    xcb_flush(conn);
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

bool XSession::focusIn(const QList<XWindow>& windows) {
    const xcb_window_t focus = inputFocus();
    return std::any_of(windows.begin(), windows.end(), [&](const XWindow& w) { return w.id == focus; });
}

bool XSession::keyIsDown(uint8_t keycode) {
    const Reply<xcb_query_keymap_reply_t> keys(xcb_query_keymap_reply(conn, xcb_query_keymap(conn), nullptr));
    return keys && (keys->keys[keycode / 8] & (1 << (keycode % 8)));
}

bool XSession::grabKey(uint8_t keycode, uint16_t modifiers) {
    Reply<xcb_generic_error_t> error(xcb_request_check(
        conn, xcb_grab_key_checked(conn, 0, rootWindow, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return !error;
}

int XSession::bells() {
    sync();
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(conn)}) {
        const auto* any = reinterpret_cast<const xcb_xkb_bell_notify_event_t*>(event.get());
        if (xkbEvent && (event->response_type & 0x7f) == xkbEvent && any->xkbType == XCB_XKB_BELL_NOTIFY) ++bellCount;
    }
    return bellCount;
}

void XSession::sync() {
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

bool XSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) return false;
        QThread::msleep(15);
    }
    return true;
}
