// GNOME's capture path on a headless GNOME Shell of one 3840×2160 monitor, run inside the tests'
// session script:
//   GNOME_SESSION_MONITORS=3840x2160 bash tests/e2e/wayland/headless-gnome-session.sh build/bin/gnome_bench
// Measured: the Screenshot portal's round trip as Glimmerly's grabber makes it (the request, the
// shell's PNG file, reading and removing it, the cut into screens), beside the shell's own
// screenshot service writing the same picture to a file without the portal (open to this program
// in the session's --unsafe-mode): what lies in the portal and the file's reading. The benchmark
// answers GNOME's question itself, as the user's "Allow" leaves it in the permission store.
#include "platform/PortalScreenGrabber.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

std::vector<GrabScreen> screens() {
    std::vector<GrabScreen> list;
    for (QScreen* s : QGuiApplication::screens()) list.push_back({s->name(), s->geometry(), s->devicePixelRatio(), {}});
    return list;
}

std::string size(const std::vector<GrabScreen>& wanted) {
    const QSize first = wanted.front().geometry.size() * wanted.front().scale;
    return QString("%1 monitor(s), %2x%3 first")
        .arg(wanted.size())
        .arg(first.width())
        .arg(first.height())
        .toStdString();
}

void PortalGrab(benchmark::State& state) {
    const QString store = "org.freedesktop.impl.portal.PermissionStore";
    if (call(store, "/org/freedesktop/impl/portal/PermissionStore", store, "SetPermission",
             {"screenshot", true, "screenshot", "", QStringList{"yes"}})
            .type()
        != QDBusMessage::ReplyMessage) {
        state.SkipWithError("no permission store: not inside the GNOME session");
        return;
    }
    PortalScreenGrabber grabber;
    const std::vector<GrabScreen> wanted = screens();
    for (auto _ : state) {
        const GrabScreensResult r = grabber.grabScreens(wanted);
        if (!r.ok()) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(r.images.front().constBits());
    }
    state.SetLabel(size(wanted));
}
BENCHMARK(PortalGrab)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void ShellScreenshotToFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("shot.png");
    for (auto _ : state) {
        const QDBusMessage reply = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                                        "org.gnome.Shell.Screenshot", "Screenshot", {false, false, file});
        if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().value(0).toBool()) {
            state.SkipWithError("the shell's screenshot failed (not the GNOME session, or not in --unsafe-mode)");
            return;
        }
        QFile::remove(file);
    }
    state.SetLabel(size(screens()));
}
BENCHMARK(ShellScreenshotToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
