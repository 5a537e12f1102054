// The updater end to end: the test build of the agent (its key is this test's own) against a real
// HTTP server on 127.0.0.1 that serves a manifest, its signature and release archives, on a virtual
// display. The installation cases run the agent from a bundle folder whose path holds every
// character a shell could misread, and watch it quit, be replaced and come back.
#include "Archives.h"
#include "TestKeys.h"
#include "XSessionEnvironment.h"

#include "update/Digest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

XSessionOptions options() {
    XSessionOptions o;
    o.monitors = {QRect(0, 0, 1280, 800)};
    o.startAgent = false;
    o.tray = true;
    return o;
}

[[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment(new XSessionEnvironment(options()));

// The automatic check runs 4 s after launch; everything after it is quick on this machine.
constexpr auto checkWait = 15s;

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The product website: a folder served by server.py.
class Site {
public:
    Site() {
        server.start(QStringLiteral("python3"),
                     {QStringLiteral(GLIMMERLY_UPDATE_SERVER), root.path(), root.filePath(QStringLiteral("requests"))});
        if (server.waitForReadyRead(10000)) port = server.readLine().trimmed().toInt();
    }
    ~Site() {
        server.kill();
        server.waitForFinished();
    }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path); }
    QString file(const QString& path) const { return root.filePath(path); }
    QStringList requests() const {
        return QString::fromUtf8(read(root.filePath(QStringLiteral("requests")))).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir root;
    QProcess server;
    int port = 0;
};

class UpdateE2E : public testing::Test {
protected:
    static void SetUpTestSuite() {
        key = std::make_unique<TestKey>();
        site = std::make_unique<Site>();
        write(keyFile(), key->publicPem());
    }
    static void TearDownTestSuite() {
        site.reset();
        key.reset();
    }
    void TearDown() override { stop(); }

    static QString keyFile() { return session().homeDir() + QStringLiteral("/clave-publica.pem"); }
    static QString home() { return session().environment().value(QStringLiteral("HOME")); }
    static QString tmp() { return session().environment().value(QStringLiteral("TMPDIR")); }

    // Publishes a manifest (signed unless told otherwise) under folder/ and points the agent at it.
    static void publish(const QString& folder, const QByteArray& manifest, const QByteArray& signature = {}) {
        write(site->file(folder + QStringLiteral("/actualizacion.json")), manifest);
        write(site->file(folder + QStringLiteral("/actualizacion.sig")),
              signature.isNull() ? key->signatureFile(manifest) : signature);
        feed(site->url(folder + QStringLiteral("/actualizacion.json")));
    }
    static void feed(const QString& url) {
        QSettings(session().environment().value(QStringLiteral("XDG_CONFIG_HOME"))
                      + QStringLiteral("/Glimmerly/Glimmerly.ini"),
                  QSettings::IniFormat)
            .setValue(QStringLiteral("urlActualizacion"), url);
    }
    static QByteArray manifest(const QString& version, const QString& archiveUrl, const QString& digest) {
        return QStringLiteral(R"({
  "version": "%1",
  "novedades": {"en": "Faster captures.", "es": "Capturas más rápidas."},
  "mac": {"url": "https://glimmerly.example/Glimmerly.dmg", "sha256": "%3"},
  "linux": {"url": "%2", "sha256": "%3"}
}
)")
            .arg(version, archiveUrl, digest)
            .toUtf8();
    }

    // Starts the test build from program with the test's key and the extra environment.
    bool start(const QString& program, const QStringList& extra = {}) {
        QProcessEnvironment env = session().environment();
        env.insert(QStringLiteral("GLIMMERLY_PRUEBA_CLAVE"), keyFile());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const QString& pair : extra) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        environmentUsed = env;
        launches = session().countLog(QStringLiteral("registro de atajo"));
        agent.setProcessEnvironment(env);
        agent.start(program, {});
        return agent.waitForStarted(5000) && XSession::waitUntil([&] { return launched(launches + 1); });
    }
    bool launched(int count) const { return session().countLog(QStringLiteral("registro de atajo")) >= count; }
    void stop() {
        if (!agent.endChecked()) {
            EXPECT_TRUE(agent.stop());
        }
        // An agent the installer reopened is not our child: ask it to quit through its socket.
        QProcess quit;
        quit.setProcessEnvironment(environmentUsed);
        quit.start(QStringLiteral(GLIMMERLY_UPDATE_PROBE), {QStringLiteral("--quit")});
        quit.waitForFinished(5000);
        XSession::waitUntil([] { return session().agentWindows().isEmpty(); }, 3s);
    }
    bool waitLog(const QString& line, int count = 1, std::chrono::milliseconds timeout = checkWait) {
        return XSession::waitUntil([&] { return session().countLog(line) >= count; }, timeout);
    }
    bool agentExited(std::chrono::milliseconds timeout) {
        return XSession::waitUntil(
            [&] {
                agent.waitForFinished(0);
                return agent.state() == QProcess::NotRunning;
            },
            timeout);
    }
    static bool dialogShown() {
        return XSession::waitUntil([] { return session().agentWindows().size() == 1; });
    }
    // The dialog has the keyboard, a moment after it is mapped: keys sent before go elsewhere.
    static bool dialogHasKeyboard() {
        return XSession::waitUntil([] { return session().focusIn(session().agentWindows()); });
    }
    static QStringList leftovers() {
        return QDir(tmp()).entryList({QStringLiteral("glimmerly-*")},
                                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    static inline std::unique_ptr<TestKey> key;
    static inline std::unique_ptr<Site> site;
    AgentProcess agent;
    QProcessEnvironment environmentUsed = session().environment();
    int launches = 0;
};

TEST_F(UpdateE2E, AnAutomaticCheckOfTheSameVersionOnlyLogs) {
    REQUIRE_X_SESSION();
    const int before = session().countLog(QStringLiteral("actualizacion: web 0.1.0, instalada 0.1.0"));
    publish(QStringLiteral("igual"),
            manifest(QStringLiteral(GLIMMERLY_VERSION), site->url(QStringLiteral("no.tar")), "00"));
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    EXPECT_TRUE(waitLog(QStringLiteral("actualizacion: web 0.1.0, instalada 0.1.0"), before + 1));
    QThread::msleep(300);
    EXPECT_TRUE(session().agentWindows().isEmpty()) << "an automatic check that finds nothing shows nothing";
    EXPECT_FALSE(site->requests().contains(QStringLiteral("/no.tar")));
}

TEST_F(UpdateE2E, AManifestChangedAfterSigningIsIgnored) {
    REQUIRE_X_SESSION();
    const QByteArray signedManifest = manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("firma.tar")), "00");
    QByteArray altered = signedManifest;
    altered.replace("Faster", "Fester");
    publish(QStringLiteral("alterado"), altered, key->signatureFile(signedManifest));
    const int before = session().countLog(QStringLiteral("actualizacion: firma NO valida, se ignora"));
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    EXPECT_TRUE(waitLog(QStringLiteral("actualizacion: firma NO valida, se ignora"), before + 1));
    QThread::msleep(300);
    EXPECT_TRUE(session().agentWindows().isEmpty());
    EXPECT_FALSE(site->requests().contains(QStringLiteral("/firma.tar")));
}

TEST_F(UpdateE2E, AMissingSignatureAndASilentServerAreConnectionErrors) {
    REQUIRE_X_SESSION();
    const QString error = QStringLiteral("actualizacion: sin conexion o error (");
    const int signatureLines = session().countLog(QStringLiteral("actualizacion: firma NO valida"));

    publish(QStringLiteral("sin-firma"), manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("a.tar")), "00"));
    QFile::remove(site->file(QStringLiteral("sin-firma/actualizacion.sig")));
    int before = session().countLog(error);
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    ASSERT_TRUE(waitLog(error, before + 1));
    EXPECT_TRUE(session().logLines().filter(error).last().contains(QStringLiteral("sin-firma/actualizacion.sig")))
        << session().logLines().filter(error).last().toStdString();
    EXPECT_EQ(session().countLog(QStringLiteral("actualizacion: firma NO valida")), signatureLines)
        << "a 404 is not a bad signature";
    stop();

    // /lento/ answers after 30 s; the test build gives up after 1.5 s of silence.
    feed(site->url(QStringLiteral("lento/actualizacion.json")));
    before = session().countLog(error);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE), {QStringLiteral("GLIMMERLY_PRUEBA_ESPERA_MS=1500")}));
    ASSERT_TRUE(waitLog(error, before + 1));
    EXPECT_LT(clock.elapsed(), 12000);
    EXPECT_TRUE(session().agentWindows().isEmpty());
    stop();

    // A believed manifest without this host's item is a failed check, not a bad signature.
    publish(QStringLiteral("sin-linux"), manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("a.tar")), "00")
                                             .replace("\"linux\"", "\"windows\""));
    before = session().countLog(error);
    const int used = session().countLog(QStringLiteral("actualizacion: web 9.0.0"));
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    ASSERT_TRUE(waitLog(error, before + 1));
    EXPECT_EQ(session().countLog(QStringLiteral("actualizacion: firma NO valida")), signatureLines);
    EXPECT_EQ(session().countLog(QStringLiteral("actualizacion: web 9.0.0")), used) << "nothing of it is used";
    EXPECT_TRUE(session().logLines().filter(error).last().contains(QStringLiteral("manifiesto")));
    stop();

    // A setting that names an address the updater may not reach fails without any request.
    const int requests = site->requests().size();
    feed(QStringLiteral("http://192.0.2.1:%1/actualizacion.json").arg(site->port));
    before = session().countLog(error);
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    ASSERT_TRUE(waitLog(error, before + 1));
    EXPECT_TRUE(session().logLines().filter(error).last().contains(QStringLiteral("urlActualizacion")));
    EXPECT_EQ(site->requests().size(), requests);
}

TEST_F(UpdateE2E, ANewerVersionIsOfferedAndNotNowDoesNothing) {
    REQUIRE_X_SESSION();
    publish(QStringLiteral("oferta"), manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("oferta.tar")), "00"));
    const int before = session().countLog(QStringLiteral("actualizacion: web 9.0.0, instalada 0.1.0"));
    // Any value but exactly 1 still asks.
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE), {QStringLiteral("GLIMMERLY_PRUEBA_ACTUALIZAR=yes")}));
    ASSERT_TRUE(waitLog(QStringLiteral("actualizacion: web 9.0.0, instalada 0.1.0"), before + 1));
    ASSERT_TRUE(dialogShown()) << "the offer appears after an automatic check";
    ASSERT_TRUE(dialogHasKeyboard());
    ASSERT_TRUE(session().key(QStringLiteral("Escape")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
    QThread::msleep(300);
    EXPECT_FALSE(site->requests().contains(QStringLiteral("/oferta.tar")));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The menu of the tray icon, docked in the session's tray.
class MenuE2E : public UpdateE2E {
protected:
    // Opens the icon's menu and chooses "Check for Updates…", the last item but one.
    static bool chooseCheckForUpdates() {
        QRect icon;
        if (!XSession::waitUntil([&] { return !(icon = session().trayIcon()).isEmpty(); })) return false;
        if (!session().movePointer(icon.center()) || !session().xdotool({QStringLiteral("click"), QStringLiteral("3")}))
            return false;
        QList<XWindow> menu;
        if (!XSession::waitUntil([&] { return !(menu = session().agentWindows()).isEmpty(); }, 3s)) return false;
        // A menu that has just been mapped may not hold the keyboard yet: keys sent at once are lost.
        for (const char* key : {"Up", "Up", "Return"}) {
            QThread::msleep(250);
            if (!session().key(QString::fromLatin1(key))) return false;
        }
        // The menu goes; the answer's dialog may already be there by the time this looks.
        return XSession::waitUntil(
            [&] {
                const QList<XWindow> now = session().agentWindows();
                return std::none_of(now.begin(), now.end(), [&](const XWindow& w) {
                    return std::any_of(menu.begin(), menu.end(), [&](const XWindow& m) { return m.id == w.id; });
                });
            },
            3s);
    }
};

TEST_F(MenuE2E, TheMenuItemChecksOnceAtATimeAndSaysWhenItCouldNotCheck) {
    REQUIRE_X_SESSION();
    const QString error = QStringLiteral("actualizacion: sin conexion o error (");
    feed(site->url(QStringLiteral("lento/actualizacion.json")));
    const int before = session().countLog(error);
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE), {QStringLiteral("GLIMMERLY_PRUEBA_ESPERA_MS=4000")}));
    // Both choices fall within the first check's wait: the second one starts nothing.
    ASSERT_TRUE(chooseCheckForUpdates());
    ASSERT_TRUE(chooseCheckForUpdates());
    ASSERT_TRUE(waitLog(error, before + 1));
    ASSERT_TRUE(dialogShown()) << "a manual check says it could not check";
    // Wide enough for its whole title and lines of a readable length.
    EXPECT_GE(session().agentWindows().front().geometry.width(), 420);
    QThread::msleep(3000);
    EXPECT_EQ(session().countLog(error), before + 1) << "one check, one failure";
    EXPECT_EQ(session().agentWindows().size(), 1);
}

// A copy that is no bundle (as a system package is) never checks on its own, and says so once in
// the log; asked through the menu, it names what updates it instead of offering a version it could
// not install.
TEST_F(MenuE2E, ACopyOutsideABundleChecksOnlyWhenAskedAndNamesThePackageManager) {
    REQUIRE_X_SESSION();
    const QString loose = home() + QStringLiteral("/suelto/glimmerly");
    QDir().mkpath(home() + QStringLiteral("/suelto"));
    QFile::remove(loose);
    ASSERT_TRUE(QFile::copy(QStringLiteral(GLIMMERLY_UPDATE_PROBE), loose));
    QFile::setPermissions(loose, QFile::permissions(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    publish(QStringLiteral("suelto"), manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("sc.tar")), "00"));
    const QString skipped = QStringLiteral("actualizacion: sin comprobacion automatica (") + loose
                            + QStringLiteral(" no es un paquete actualizable; lo actualiza el gestor de paquetes)");
    const int before = session().countLog(skipped);
    const int requests = site->requests().size();
    ASSERT_TRUE(start(loose));
    ASSERT_TRUE(waitLog(skipped, before + 1, 3s));
    QThread::msleep(5000);  // past the moment an automatic check would have asked
    EXPECT_FALSE(site->requests().mid(requests).contains(QStringLiteral("/suelto/actualizacion.json")));
    EXPECT_EQ(session().countLog(skipped), before + 1) << "said once";

    const QString found = QStringLiteral("actualizacion: web 9.0.0, instalada 0.1.0");
    const int offers = session().countLog(found);
    ASSERT_TRUE(chooseCheckForUpdates());
    ASSERT_TRUE(waitLog(found, offers + 1, 3s));
    ASSERT_TRUE(dialogShown()) << "the package manager's alert";
    ASSERT_TRUE(dialogHasKeyboard());
    // Its one button closes it; nothing was downloaded.
    ASSERT_TRUE(session().key(QStringLiteral("Return")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
    EXPECT_FALSE(site->requests().contains(QStringLiteral("/sc.tar")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(MenuE2E, TheMenuItemSaysWhenThereIsNothingNewer) {
    REQUIRE_X_SESSION();
    publish(QStringLiteral("igual-menu"),
            manifest(QStringLiteral(GLIMMERLY_VERSION), site->url(QStringLiteral("no.tar")), "00"));
    const QString line = QStringLiteral("actualizacion: web 0.1.0, instalada 0.1.0");
    const int before = session().countLog(line);
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
    ASSERT_TRUE(chooseCheckForUpdates());
    ASSERT_TRUE(waitLog(line, before + 1, 3s)) << "the check starts at once, not 4 s after launch";
    ASSERT_TRUE(dialogShown()) << "the up-to-date alert";
    ASSERT_TRUE(dialogHasKeyboard());
    ASSERT_TRUE(session().key(QStringLiteral("Return")));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
}

// The part of a window's button row (its lowest 60 pixels, below the program's icon, whose colours
// hold blue too) painted in the highlight colour (strongly blue pixels), in the window's own pixels:
// on the offer, the outline of its default button.
QRect highlighted(const XWindow& window) {
    const QImage image = session().screenshot().copy(window.geometry);
    QRect found;
    for (int y = std::max(0, image.height() - 60); y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 60) found |= QRect(x, y, 1, 1);
        }
    return found;
}

// The installation cases: a bundle folder holding a copy of the test build, under a path with
// blanks, quotes, a dollar sign, a back-tick and a line break.
class InstallE2E : public UpdateE2E {
protected:
    void SetUp() override {
        parent = home() + QStringLiteral("/Apps con 'comillas' \"dobles\" $HOME `true` y\nsalto");
        // Any folder name will do; the archive's top folder is always "Glimmerly".
        bundle = parent + QStringLiteral("/glimmerly bundle");
        QDir(parent).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/bin")));
        program = bundle + QStringLiteral("/bin/glimmerly");
        ASSERT_TRUE(QFile::copy(QStringLiteral(GLIMMERLY_UPDATE_PROBE), program));
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(GLIMMERLY_UPDATE_PROBE)));
        write(bundle + QStringLiteral("/share/glimmerly/version"), "0.1.0");
        write(bundle + QStringLiteral("/share/applications/app.glimmerly.Glimmerly.desktop"), "[Desktop Entry]\n");
        QFile::remove(home() + QStringLiteral("/nueva-version"));
    }
    void TearDown() override {
        UpdateE2E::TearDown();
        QDir(parent).removeRecursively();
    }

    // A release archive on the site, and a manifest that offers it with the given digest (its own
    // unless told).
    void release(const QString& folder, const QString& extra, const QString& digest = {}, bool program = true) {
        const QString archive = site->file(folder + QStringLiteral("/Glimmerly-9.0.0.tar"));
        QDir().mkpath(site->file(folder));
        const QString error = makeTar(
            archive,
            QStringLiteral(R"py(
d('Glimmerly'); d('Glimmerly/bin')
%1
f('Glimmerly/share/glimmerly/version', b'9.0.0')
f('Glimmerly/share/applications/app.glimmerly.Glimmerly.desktop', b'[Desktop Entry]\\n')
%2
)py")
                .arg(
                    program ? QStringLiteral(
                        R"py(f('Glimmerly/bin/glimmerly', b'#!/bin/sh\nprintf "%s\\n%s" 9.0.0 "$0" > "$HOME/nueva-version"\n', 0o755))py")
                            : QString(),
                    extra));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        publish(folder, manifest(QStringLiteral("9.0.0"), site->url(folder + QStringLiteral("/Glimmerly-9.0.0.tar")),
                                 digest.isEmpty() ? Digest::of(read(archive)).toUpper() : digest));
    }
    // Says yes to the offer as a user does: a click on its default button, Update, which the style
    // outlines in the highlight colour. True once the offer has gone.
    bool acceptOffer() {
        if (!dialogShown()) return false;
        const XWindow offer = session().agentWindows().front();
        QRect button;
        if (!XSession::waitUntil([&] { return (button = highlighted(offer)).width() > 20; }, 3s)) return false;
        if (!session().movePointer(offer.geometry.topLeft() + button.center())
            || !session().xdotool({QStringLiteral("click"), QStringLiteral("1")}))
            return false;
        return XSession::waitUntil([&] {
            const QList<XWindow> now = session().agentWindows();
            return std::none_of(now.begin(), now.end(), [&](const XWindow& w) { return w.id == offer.id; });
        });
    }
    QString archiveOf(const QString& folder) const {
        return site->file(folder + QStringLiteral("/Glimmerly-9.0.0.tar"));
    }

    // The old bundle is in place, whole, and nothing was left beside it or in the temporary folder.
    void expectOldBundle() {
        EXPECT_EQ(read(bundle + QStringLiteral("/share/glimmerly/version")), QByteArray("0.1.0"));
        EXPECT_EQ(QCryptographicHash::hash(read(program), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(read(QStringLiteral(GLIMMERLY_UPDATE_PROBE)), QCryptographicHash::Sha256));
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("glimmerly bundle")});
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    }

    QString parent, bundle, program;
};

TEST_F(InstallE2E, TheNewBundleReplacesTheOldOneAndStarts) {
    REQUIRE_X_SESSION();
    release(QStringLiteral("bien"), {});
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(agentExited(checkWait)) << "the old program quits for the swap";
    EXPECT_EQ(session().logLines().filter(QStringLiteral("actualizacion: instalando")).last(),
              QStringLiteral("actualizacion: instalando 9.0.0"));
    ASSERT_TRUE(XSession::waitUntil([] { return QFile::exists(home() + QStringLiteral("/nueva-version")); }, 10s))
        << "the new program starts";
    EXPECT_EQ(read(home() + QStringLiteral("/nueva-version")), QByteArray("9.0.0\n") + program.toUtf8());
    EXPECT_EQ(read(bundle + QStringLiteral("/share/glimmerly/version")), QByteArray("9.0.0"));
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("glimmerly bundle")})
        << "the backup is gone";
    EXPECT_TRUE(XSession::waitUntil([] { return leftovers().isEmpty(); })) << leftovers().join(u' ').toStdString();
}

TEST_F(InstallE2E, ACopyThatFailsInsideTheScriptRestoresAndReopensTheOldBundle) {
    REQUIRE_X_SESSION();
    // The copy program of this case copies like cp, except the staged bundle into place: there it
    // leaves half a bundle behind and fails, the way a full disk would.
    const QString copy = session().homeDir() + QStringLiteral("/cp-o-falla");
    write(copy, "#!/bin/sh\n"
                "case \"$3\" in */mnt/Glimmerly) exec /bin/cp \"$@\" ;; esac\n"
                "if [ -e \"$3/fallar-copia\" ]; then mkdir -p \"$4\"; echo parcial > \"$4/parcial\"; exit 1; fi\n"
                "exec /bin/cp \"$@\"\n");
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    release(QStringLiteral("copia-falla"), QStringLiteral("f('Glimmerly/fallar-copia', b'')"));
    ASSERT_TRUE(start(program, {QStringLiteral("GLIMMERLY_PRUEBA_COPIA=") + copy}));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(agentExited(checkWait));
    ASSERT_TRUE(XSession::waitUntil([&] { return launched(launches + 2); }, 10s)) << "the old program is reopened";
    // The reopened agent would check again in 4 s: point it at nothing before it does.
    feed(site->url(QStringLiteral("nada/actualizacion.json")));
    expectOldBundle();
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/nueva-version")));
}

// A signed manifest whose download is no https address: the alert says what is wrong with the
// address (not with the folder), and nothing is fetched.
TEST_F(InstallE2E, ADownloadAddressThatIsNotHttpsIsNamedAsTheProblem) {
    REQUIRE_X_SESSION();
    publish(
        QStringLiteral("sin-https"),
        manifest(QStringLiteral("9.0.0"), QStringLiteral("http://192.0.2.1/Glimmerly-9.0.0.tar"), QString(64, u'0')));
    const QString line = QStringLiteral("actualizacion: fallo (The download address isn't a secure https address.)");
    const int before = session().countLog(line);
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(waitLog(line, before + 1));
    EXPECT_TRUE(dialogShown());
    expectOldBundle();
}

TEST_F(InstallE2E, AnArchiveThatDoesNotMatchItsSignedDigestInstallsNothing) {
    REQUIRE_X_SESSION();
    const QString digestLine = QStringLiteral("actualizacion: fallo (The download doesn't match the signed version.)");

    // Altered on the server after the manifest was signed.
    release(QStringLiteral("alterado-tar"), {});
    QByteArray archive = read(archiveOf(QStringLiteral("alterado-tar")));
    archive[archive.indexOf("9.0.0")] = '8';
    write(archiveOf(QStringLiteral("alterado-tar")), archive);
    int before = session().countLog(digestLine);
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(waitLog(digestLine, before + 1));
    EXPECT_TRUE(dialogShown());
    expectOldBundle();
    stop();

    // A manifest whose digest is another archive's.
    release(QStringLiteral("otra-suma"), {}, Digest::of("otro"));
    before = session().countLog(digestLine);
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(waitLog(digestLine, before + 1));
    expectOldBundle();
}

TEST_F(InstallE2E, AnArchiveWithAMemberOutsideItsFolderInstallsNothing) {
    REQUIRE_X_SESSION();
    const QString line = QStringLiteral("actualizacion: fallo (Couldn't download or install (");
    for (const char* member : {"f('../../escaped', b'x')", "l('Glimmerly/fuera', '../../../escaped')",
                               "node('Glimmerly/zero', tarfile.CHRTYPE)"}) {
        release(QStringLiteral("fuera"), QString::fromLatin1(member));
        const int before = session().countLog(line);
        ASSERT_TRUE(start(program));
        ASSERT_TRUE(acceptOffer());
        ASSERT_TRUE(waitLog(line, before + 1)) << member;
        EXPECT_TRUE(agent.state() == QProcess::Running) << member;
        expectOldBundle();
        EXPECT_TRUE(QDir(tmp()).entryList({QStringLiteral("escaped")}, QDir::AllEntries | QDir::System).isEmpty());
        stop();
    }

    // A sound archive whose bundle lacks its program would leave nothing to reopen.
    release(QStringLiteral("sin-programa"), {}, {}, false);
    const QString noBundle = QStringLiteral("actualizacion: fallo (The downloaded package doesn't hold Glimmerly.)");
    const int before = session().countLog(noBundle);
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(waitLog(noBundle, before + 1));
    expectOldBundle();
}

// The share of the progress bar's width, in percent, painted in the highlight colour: the widest
// run of strongly blue pixels on any row of the panel, against the widest row of the bar's frame.
int filledShare(const XWindow& panel) {
    const QImage image = session().screenshot().copy(panel.geometry);
    int widest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            run = c.blue() > c.red() + 60 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    // The bar spans the panel less its 20-pixel margins on both sides.
    return widest * 100 / std::max(1, image.width() - 40);
}

TEST_F(InstallE2E, CancellingTheDownloadLeavesEverythingAsItWas) {
    REQUIRE_X_SESSION();
    // Everything under /goteo/ trickles: the archive's 400 KiB take about ten seconds.
    release(QStringLiteral("goteo"), QStringLiteral("f('Glimmerly/relleno', bytes(range(256)) * 1600)"));
    ASSERT_TRUE(start(program));
    ASSERT_TRUE(acceptOffer());
    ASSERT_TRUE(dialogShown()) << "the progress panel";
    const XWindow panel = session().agentWindows().front();
    ASSERT_TRUE(
        XSession::waitUntil([] { return site->requests().contains(QStringLiteral("/goteo/Glimmerly-9.0.0.tar")); }));
    // The bar shows the share that has arrived, and it grows.
    // Until the first bytes arrive the bar moves across its whole width.
    int early = 0;
    EXPECT_TRUE(XSession::waitUntil(
        [&] {
            early = filledShare(panel);
            return early > 0 && early < 50;
        },
        3s));
    QThread::msleep(1500);
    const int later = filledShare(panel);
    EXPECT_GT(later, early);
    EXPECT_LT(later, 100);
    const int before = session().countLog(QStringLiteral("actualizacion: cancelada"));
    // The cancel button sits at the panel's bottom right.
    ASSERT_TRUE(session().movePointer(panel.geometry.bottomRight() - QPoint(50, 28)));
    ASSERT_TRUE(session().xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitLog(QStringLiteral("actualizacion: cancelada"), before + 1, 5s));
    EXPECT_TRUE(XSession::waitUntil([] { return session().agentWindows().isEmpty(); }));
    EXPECT_TRUE(agent.state() == QProcess::Running);
    EXPECT_TRUE(XSession::waitUntil([] { return leftovers().isEmpty(); })) << leftovers().join(u' ').toStdString();
    expectOldBundle();
}

// What the agent's process holds and has used, from /proc: its resident memory and the peak of it
// since the last reset, in MB, its threads and the CPU time it has had, in seconds.
// Qt's shared pool starts and ends its workers ("Thread (pooled)") as work comes and as they idle,
// so two looks at the same quiet process may differ by a few of them: a thread a request left
// running is one of the others.
struct Usage {
    double resident = 0;
    double peak = 0;
    int threads = 0;
    double cpu = 0;
    QStringList threadNames;
    qsizetype ownThreads() const { return threadNames.size() - threadNames.count(QStringLiteral("Thread (pooled)")); }
};

std::optional<Usage> usageOf(qint64 pid) {
    const QByteArray status = read(QStringLiteral("/proc/%1/status").arg(pid));
    const QByteArray stat = read(QStringLiteral("/proc/%1/stat").arg(pid));
    if (status.isEmpty() || stat.isEmpty()) return std::nullopt;
    Usage usage;
    for (const QByteArray& line : status.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2) continue;
        if (words[0] == "VmRSS:") usage.resident = words[1].toDouble() / 1024;
        if (words[0] == "VmHWM:") usage.peak = words[1].toDouble() / 1024;
        if (words[0] == "Threads:") usage.threads = words[1].toInt();
    }
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        usage.threadNames.append(QString::fromUtf8(read(tasks + u'/' + task + QStringLiteral("/comm")).trimmed()));
    // The fields after the command's name, which may hold blanks, start with the state (field 3);
    // user and system time are fields 14 and 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;
    usage.cpu = (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return usage;
}

// Starts the peak of the resident memory again from what the process holds now.
bool resetPeak(qint64 pid) {
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

std::string describe(const char* when, const Usage& usage) {
    return QStringLiteral("%1: resident %2 MB, peak %3 MB, %4 threads (%5), CPU %6 s")
        .arg(QLatin1String(when))
        .arg(usage.resident, 0, 'f', 1)
        .arg(usage.peak, 0, 'f', 1)
        .arg(usage.threads)
        .arg(usage.threadNames.join(QStringLiteral(", ")))
        .arg(usage.cpu, 0, 'f', 2)
        .toStdString();
}

// Above what the agent holds idle, a request may use this much, whatever the server sends. A
// sanitizer build keeps books of its own (shadow memory, freed blocks held back to catch their use):
// its agent is started without the held-back blocks and allowed more.
#if defined(__SANITIZE_ADDRESS__)
constexpr double requestMemoryMB = 20;
#else
constexpr double requestMemoryMB = 10;
#endif

// The environment of an agent whose memory is measured.
QStringList measured(QStringList extra = {}) {
#if defined(__SANITIZE_ADDRESS__)
    extra.append(QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS")
                 + QStringLiteral(":quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
#endif
    return extra;
}
// CPU time the agent may spend while it waits for nothing, per second.
constexpr double idleCpuShare = 0.1;

// The agent idles again: over a second its CPU time hardly grows and its memory does not.
void expectIdle(qint64 pid, const Usage& before) {
    const std::optional<Usage> start = usageOf(pid);
    ASSERT_TRUE(start);
    QThread::msleep(1000);
    const std::optional<Usage> end = usageOf(pid);
    ASSERT_TRUE(end);
    std::cout << describe("after", *end) << "\n";
    EXPECT_LT(end->cpu - start->cpu, idleCpuShare) << "nothing goes on after the request";
    // The request may have opened the D-Bus connection's thread, for the alert.
    EXPECT_LE(end->ownThreads(), before.ownThreads() + 1) << describe("before", before);
    EXPECT_LT(end->resident, before.resident + requestMemoryMB) << describe("before", before);
}

// Hostile servers, met by a check: a header without end, and an answer of one byte now and then.
TEST_F(UpdateE2E, AHostileServerEndsTheCheckInTimeAndLeavesNothingRunning) {
    REQUIRE_X_SESSION();
    const QString error = QStringLiteral("actualizacion: sin conexion o error (");
    feed(site->url(QStringLiteral("cabecera-sin-fin/actualizacion.json")));
    int before = session().countLog(error);
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE), measured()));
    const std::optional<Usage> idle = usageOf(agent.processId());
    ASSERT_TRUE(idle && resetPeak(agent.processId()));
    std::cout << describe("idle", *idle) << "\n";
    ASSERT_TRUE(waitLog(error, before + 1));
    EXPECT_TRUE(session().logLines().filter(error).last().contains(QStringLiteral("cabecera")))
        << session().logLines().filter(error).last().toStdString();
    const std::optional<Usage> during = usageOf(agent.processId());
    ASSERT_TRUE(during);
    std::cout << describe("at the failure", *during) << "\n";
    EXPECT_LT(during->peak, idle->resident + requestMemoryMB);
    expectIdle(agent.processId(), *idle);
    stop();

    // One byte every 0.5 s never leaves the connection silent for the shortened 2 s limit, but the
    // whole check may not take longer than that either.
    feed(site->url(QStringLiteral("gota/actualizacion.json")));
    before = session().countLog(error);
    ASSERT_TRUE(start(QStringLiteral(GLIMMERLY_UPDATE_PROBE), {QStringLiteral("GLIMMERLY_PRUEBA_ESPERA_MS=2000")}));
    const int requests = site->requests().size();
    ASSERT_TRUE(XSession::waitUntil(
        [&] { return site->requests().mid(requests).contains(QStringLiteral("/gota/actualizacion.json")); }));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitLog(error, before + 1, 8s)) << "the check ends";
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_TRUE(session().agentWindows().isEmpty());
}

// A download without end, through a manifest signed with the test's key: the download's limit
// (shortened to 256 MiB here; 1 GiB as shipped) ends it, and the memory stays near what the agent
// holds after an ordinary failed download, alert included.
TEST_F(InstallE2E, ADownloadWithoutEndIsStoppedAtItsLimitWithoutFillingTheMemory) {
    REQUIRE_X_SESSION();
    const QString failure = QStringLiteral("actualizacion: fallo (");
    release(QStringLiteral("corta"), {}, Digest::of("otro"));
    int before = session().countLog(failure);
    ASSERT_TRUE(start(program, measured({QStringLiteral("GLIMMERLY_PRUEBA_ACTUALIZAR=1")})));
    ASSERT_TRUE(waitLog(failure, before + 1));
    ASSERT_TRUE(dialogShown());
    QThread::msleep(500);
    const std::optional<Usage> ordinary = usageOf(agent.processId());
    ASSERT_TRUE(ordinary);
    std::cout << describe("after an ordinary failure", *ordinary) << "\n";
    stop();

    constexpr qint64 limit = qint64(256) << 20;
    publish(
        QStringLiteral("descarga-sin-fin"),
        manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("sin-fin/Glimmerly-9.0.0.tar")), QString(64, u'0')));
    const QString line =
        QStringLiteral("actualizacion: fallo (Couldn't download or install (la respuesta pasa de %1 bytes).)")
            .arg(limit);
    before = session().countLog(line);
    ASSERT_TRUE(start(program, measured({QStringLiteral("GLIMMERLY_PRUEBA_ACTUALIZAR=1"),
                                         QStringLiteral("GLIMMERLY_PRUEBA_LIMITE_DESCARGA=%1").arg(limit)})));
    const std::optional<Usage> idle = usageOf(agent.processId());
    ASSERT_TRUE(idle && resetPeak(agent.processId()));
    std::cout << describe("idle", *idle) << "\n";
    ASSERT_TRUE(waitLog(line, before + 1))
        << session().logLines().filter(QStringLiteral("actualizacion: fallo")).join(u'\n').toStdString();
    ASSERT_TRUE(dialogShown()) << "the failure alert";
    QThread::msleep(500);
    const std::optional<Usage> during = usageOf(agent.processId());
    ASSERT_TRUE(during);
    std::cout << describe("after the limit", *during) << "\n";
    EXPECT_LT(during->peak, ordinary->resident + requestMemoryMB) << describe("ordinary", *ordinary);
    expectIdle(agent.processId(), *ordinary);
    expectOldBundle();
}

// What the archive says about modes is not what gets installed: a folder and files open to everyone
// arrive as the user's umask and an installation allow.
TEST_F(InstallE2E, TheInstalledBundleIsNotWritableByOthersWhateverTheArchiveSays) {
    REQUIRE_X_SESSION();
    release(QStringLiteral("modos"),
            QStringLiteral("d('Glimmerly/share', 0o777); f('Glimmerly/share/datos', b'x', 0o666)"
                           "; f('Glimmerly/bin/ayuda', b'#!/bin/sh\\n', 0o777)"));
    ASSERT_TRUE(start(program, {QStringLiteral("GLIMMERLY_PRUEBA_ACTUALIZAR=1")}));
    ASSERT_TRUE(agentExited(checkWait));
    ASSERT_TRUE(XSession::waitUntil([] { return QFile::exists(home() + QStringLiteral("/nueva-version")); }, 10s));
    // The agent's umask is this test's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto mode = [&](const QString& name) {
        struct stat info {};
        ::lstat(QFile::encodeName(bundle + u'/' + name).constData(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(QStringLiteral("share")), 0755 & ~mask);
    EXPECT_EQ(mode(QStringLiteral("share/datos")), 0644 & ~mask);
    EXPECT_EQ(mode(QStringLiteral("bin/ayuda")), 0755 & ~mask);
    EXPECT_EQ(mode(QStringLiteral("bin/glimmerly")), 0755 & ~mask);
}

// A copy out of the archive that fails, or an archive without the bundle: the work folder goes and
// the alert says why in the interface language (English here).
TEST_F(InstallE2E, AFailedCopySaysWhyAndLeavesNothingBehind) {
    REQUIRE_X_SESSION();
    const QString copy = session().homeDir() + QStringLiteral("/cp-sin-sitio");
    write(copy,
          "#!/bin/sh\n"
          "case \"$3\" in */mnt/Glimmerly) echo \"cp: error writing '$4/bin/glimmerly': No space left on device\" >&2;"
          " exit 1 ;; esac\n"
          "exec /bin/cp \"$@\"\n");
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    release(QStringLiteral("sin-sitio"), {});
    QString line = QStringLiteral("actualizacion: fallo (Couldn't copy the new version (cp: error writing '");
    int before = session().countLog(line);
    ASSERT_TRUE(start(
        program, {QStringLiteral("GLIMMERLY_PRUEBA_ACTUALIZAR=1"), QStringLiteral("GLIMMERLY_PRUEBA_COPIA=") + copy}));
    ASSERT_TRUE(XSession::waitUntil([&] { return session().countLog(line) > before; }, checkWait))
        << session().logLines().filter(QStringLiteral("actualizacion: fallo")).join(u'\n').toStdString();
    EXPECT_TRUE(session().logLines().filter(line).last().endsWith(QStringLiteral(": No space left on device).)")));
    EXPECT_TRUE(dialogShown());
    expectOldBundle();
    stop();

    const QString archive = site->file(QStringLiteral("sin-glimmerly/Glimmerly-9.0.0.tar"));
    QDir().mkpath(site->file(QStringLiteral("sin-glimmerly")));
    ASSERT_TRUE(makeTar(archive, QStringLiteral("d('Otro'); f('Otro/bin/glimmerly', b'x', 0o755)")).isEmpty());
    publish(QStringLiteral("sin-glimmerly"),
            manifest(QStringLiteral("9.0.0"), site->url(QStringLiteral("sin-glimmerly/Glimmerly-9.0.0.tar")),
                     Digest::of(read(archive))));
    line = QStringLiteral("actualizacion: fallo (The downloaded package doesn't hold Glimmerly.)");
    before = session().countLog(line);
    ASSERT_TRUE(start(program, {QStringLiteral("GLIMMERLY_PRUEBA_ACTUALIZAR=1")}));
    ASSERT_TRUE(waitLog(line, before + 1));
    expectOldBundle();
}

}  // namespace
