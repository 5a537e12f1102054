#include "app/AppDelegate.h"

#include "app/AboutDialog.h"
#include "app/CommandLine.h"
#include "app/Screenshot.h"
#include "app/ShortcutAdvice.h"
#include "app/TrayIcon.h"
#include "capture/Capture.h"
#include "capture/CaptureSession.h"
#include "capture/OverlayWindow.h"
#include "editor/Blur.h"
#include "editor/Export.h"
#include "encoding/BandPool.h"
#include "l10n/L10n.h"
#include "log/Log.h"
#include "pin/PinWindow.h"
#include "platform/FreedMemory.h"
#include "platform/KeyCodes.h"
#include "platform/OverlayHost.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenGrabber.h"
#include "platform/WindowStack.h"
#include "settings/HotKey.h"
#include "settings/Prefs.h"
#include "settingsui/SettingsWindow.h"
#include "settingsui/ShortcutRecorder.h"
#include "ui/Notice.h"
#include "ui/OpenAddress.h"
#include "update/Updater.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <array>
#include <future>

namespace {

// The first start's word waits until the tray has docked the icon, so that it points at it; it
// stays up long enough to be read.
constexpr int welcomeDelayMs = 1500;
constexpr int welcomeShowMs = 10000;
// The menu waits this long so that it has closed before the screens are frozen.
constexpr int menuCaptureDelayMs = 250;
// Time for the windows uncovered by hiding ours to repaint before the grab.
constexpr int hideSettleMs = 150;
// The grab memory and the overlay windows are kept this long after a capture, so that captures in
// a row are quick while an idle agent stays small.
constexpr int keepGrabMemoryMs = 20000;
// The automatic update check waits this long after launch, so that it does not slow the start.
constexpr int updateCheckDelayMs = 4000;
// How long the notification of a copied text stays (the first line of the text).
constexpr int noticeMs = 4000;
// At most this long for the windows of a capture closed by a quit to hide.
constexpr qint64 quitWaitMs = 500;
// The tray menu's delayed captures: time to open a menu or hover what should show.
constexpr std::array menuDelaysSeconds{3, 10};

}  // namespace

AppDelegate::AppDelegate(const QStringList& args, QObject* parent)
    : QObject(parent), arguments(args), developer(CommandLine::parse(args).developer) {}

// A window of ours that deletes itself once closed may still be open as the agent quits; nothing
// else deletes it then.
AppDelegate::~AppDelegate() {
    delete shortcutAlert;
    delete about;
    for (const QPointer<PinWindow>& pin : pins) delete pin;
}

void AppDelegate::log(const QString& message) { Log::write(message); }

void AppDelegate::applicationDidFinishLaunching() {
    // The handler holds the delegate weakly: a press queued while it goes away only logs.
    hotKey = std::make_unique<HotKey>([self = QPointer<AppDelegate>(this)] {
        AppDelegate::log(QStringLiteral("atajo pulsado"));
        if (self) self->hotKeyPressed();
    });
    log(QStringLiteral("atajo: backend ") + hotKey->method() + QStringLiteral(" (") + hotKey->choice() + u')');
    if (!developer) shortcutHeld = registerStoredShortcut();
    QString grabberChoice;
    grabber = ScreenGrabber::forHost(&grabberChoice);
    log(QStringLiteral("captura: backend ") + grabber->method() + QStringLiteral(" (") + grabberChoice + u')');
    windowStack = WindowStack::forHost();
    trimTimer.setSingleShot(true);
    connect(&trimTimer, &QTimer::timeout, this, [this] {
        grabber->trim();
        overlayWindows.clear();
        BandPool::letThreadsGo();
        // Qt's idle workers (the capture's image conversions ran on them) would end only at their
        // own expiry, 30 s after their last work: their ends would then bring back the code pages
        // let go of below. Ended now, when none is at work.
        QThreadPool::globalInstance()->waitForDone(0);
        Blur::forget();
        FreedMemory::giveBack();
        FreedMemory::dropCodePages();
    });

    ReduceMotion::refresh();
    buildMenu();
    statusItem = new QSystemTrayIcon(TrayIcon::make(), this);
    statusItem->setToolTip(QStringLiteral("Glimmerly"));
    // Like the shortcut, the time that comes while a capture is on screen starts no other.
    delayed.onTime = [this] {
        log(busy() ? QStringLiteral("captura diferida: ahora, pero ya hay una captura en pantalla")
                   : QStringLiteral("captura diferida: ahora"));
        trigger();
    };
    delayed.onCount = [this](std::optional<int> left) {
        if (left) log(QStringLiteral("captura diferida: faltan %1 s").arg(*left));
        statusItem->setToolTip(left ? DelayedCapture::toolTip(*left) : QStringLiteral("Glimmerly"));
        cancelDelayItem->setVisible(left.has_value());
    };
    statusItem->setContextMenu(menu.get());
    // Most Linux trays send a left click as "trigger": it opens the same menu, as on other desktops.
    connect(statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
    });
    statusItem->show();
    Notice::setTrayIcon(statusItem);
    refreshMenuTitle();
    if (!developer && !shortcutHeld) showShortcutUnavailable(false);
    if (!developer && !Prefs::welcomeShown()) QTimer::singleShot(welcomeDelayMs, this, &AppDelegate::welcome);
    // X11 has no screen-recording permission to ask for. The developer modes keep the hot key and
    // the automatic update check off.
    // A copy that is no updatable bundle (a system package, a build tree) could never install
    // what an automatic check found: its package manager updates it. The menu's check still runs.
    if (!developer && Updater::installedBundle())
        QTimer::singleShot(updateCheckDelayMs, this, [] { Updater::check(false); });
    else if (!developer)
        log(QStringLiteral("actualizacion: sin comprobacion automatica (") + QCoreApplication::applicationFilePath()
            + QStringLiteral(" no es un paquete actualizable; lo actualiza el gestor de paquetes)"));
    // What only the start-up needed is let go of like a capture's memory, once the agent has settled.
    trimTimer.start(keepGrabMemoryMs);
    QTimer::singleShot(0, this, [] { OverlayHost::prepareFirstOverlays(); });
}

bool AppDelegate::registerStoredShortcut() {
    const Shortcut stored = Prefs::shortcut();
    const bool accepted = hotKey->registerShortcut(stored);
    log(QStringLiteral("registro de atajo ") + stored.display() + QStringLiteral(" -> ")
        + (accepted ? QStringLiteral("OK") : QStringLiteral("FALLO")));
    // The default's own outcome is not logged; it only decides whether the user must be told.
    return accepted || hotKey->registerShortcut(Shortcut::defaultShortcut());
}

// Where another program holds the keys, retrying may help once it lets them go; where the desktop
// offers applications no shortcuts, only its own settings can.
void AppDelegate::showShortcutUnavailable(bool asked) {
    const bool offered = hotKey->offered();
    retryShortcutItem->setVisible(!shortcutHeld && offered);
    shortcutAdviceItem->setVisible(!shortcutHeld && !offered);
    if (shortcutHeld) return;
    if (offered)
        tellShortcutUnavailable();
    else
        adviseDesktopShortcut(asked);
}

void AppDelegate::adviseDesktopShortcut(bool asked) {
    const QString command = ShortcutAdvice::captureCommand(QCoreApplication::applicationFilePath());
    if (!asked) log(ShortcutAdvice::logLine(command));
    if (!asked && ShortcutAdvice::shownBefore()) return;
    ShortcutAdvice::markShown();
    if (shortcutAlert) shortcutAlert->close();
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Glimmerly"),
                        L10n::t(QStringLiteral("Este escritorio no ofrece atajos globales a las aplicaciones")));
    box->setInformativeText(
        ShortcutAdvice::howTo(ShortcutAdvice::desktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), command)
        + QStringLiteral("\n\n") + command);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* copy = box->addButton(L10n::t(QStringLiteral("Copiar la orden")), QMessageBox::AcceptRole);
    box->addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::RejectRole);
    box->setDefaultButton(copy);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    shortcutAlert = box;
    connect(box, &QMessageBox::finished, this, [box, copy, command] {
        if (box->clickedButton() != copy) return;
        ShortcutAdvice::offerCommand(command);
        log(QStringLiteral("orden de captura copiada"));
    });
    box->open();
    box->raise();
    box->activateWindow();
}

// An agent has no window: nothing would tell a new user that Glimmerly now waits in the tray, nor
// how to capture. The first start says so once, from the tray icon or, without a tray, in an alert.
void AppDelegate::welcome() {
    Prefs::setWelcomeShown();
    const QString keys = shortcutHeld ? Prefs::shortcut().display() : QString();
    if (QSystemTrayIcon::isSystemTrayAvailable() && statusItem && statusItem->isVisible()) {
        const QString text = shortcutHeld ? L10n::t(QStringLiteral("Pulsa %@ para capturar la pantalla. El menú de "
                                                                   "este icono tiene Capturar, Ajustes… y Salir."))
                                                .replace(QStringLiteral("%@"), keys)
                                          : L10n::t(QStringLiteral("El menú de este icono tiene Capturar, Ajustes… "
                                                                   "y Salir."));
        log(QStringLiteral("bienvenida: bandeja"));
        statusItem->showMessage(L10n::t(QStringLiteral("Glimmerly está en la bandeja del sistema")), text,
                                QSystemTrayIcon::Information, welcomeShowMs);
        return;
    }
    QString text = L10n::t(QStringLiteral("Glimmerly sigue abierto sin ventana. Vuelve a abrir Glimmerly (o "
                                          "glimmerly --settings) para ver sus ajustes."));
    if (shortcutHeld)
        text = L10n::t(QStringLiteral("Pulsa %@ para capturar la pantalla.")).replace(QStringLiteral("%@"), keys) + u' '
               + text;
    log(QStringLiteral("bienvenida: aviso"));
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Glimmerly"),
                                L10n::t(QStringLiteral("Glimmerly se está ejecutando")));
    box->setInformativeText(text);
    box->addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void AppDelegate::tellShortcutUnavailable() {
    QString keys = Prefs::shortcut().display();
    if (!(Prefs::shortcut() == Shortcut::defaultShortcut()))
        keys += QStringLiteral(" / ") + Shortcut::defaultShortcut().display();
    const QString title = L10n::t(QStringLiteral("Glimmerly no tiene atajo de captura"));
    const QString text =
        L10n::t(QStringLiteral("Otra aplicación usa %@. Libéralo en esa aplicación y vuelve a intentarlo."))
            .replace(QStringLiteral("%@"), keys);
    if (statusItem && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        statusItem->showMessage(
            title, text + u' ' + L10n::t(QStringLiteral("Elige «Reintentar el atajo» en el menú de Glimmerly.")),
            QSystemTrayIcon::Warning);
        return;
    }
    // Without a tray there is no menu to retry from: the alert offers it.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Glimmerly"), title);
    box->setInformativeText(text);
    QPushButton* retry = box->addButton(L10n::t(QStringLiteral("Reintentar el atajo")), QMessageBox::AcceptRole);
    box->addButton(L10n::t(QStringLiteral("Cerrar")), QMessageBox::RejectRole);
    box->setDefaultButton(retry);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    shortcutAlert = box;
    connect(box, &QMessageBox::finished, this, [this, box, retry] {
        if (box->clickedButton() == retry) QTimer::singleShot(0, this, &AppDelegate::retryShortcut);
    });
    box->open();
    box->raise();
    box->activateWindow();
}

void AppDelegate::retryShortcut() {
    shortcutHeld = registerStoredShortcut();
    refreshMenuTitle();
    showShortcutUnavailable(true);
}

void AppDelegate::openSettings() {
    if (!settings) {
        settings = std::make_unique<SettingsWindow>();
        settings->onShortcut = [self = QPointer<AppDelegate>(this)](const Shortcut& s) {
            return self && self->shortcutChanged(s);
        };
        settings->onRecording = [self = QPointer<AppDelegate>(this)](bool on) {
            if (self) self->recordingChanged(on);
        };
        // No combination can be had on such a desktop, whichever is recorded.
        if (!hotKey->offered())
            settings->offerNoShortcut(ShortcutAdvice::captureCommand(QCoreApplication::applicationFilePath()));
    }
    settings->present();
}

void AppDelegate::openSettingsFromCommand() {
    log(QStringLiteral("orden ajustes"));
    // Like a capture trigger, ignored while a capture is on screen: the window would open over the
    // overlays and take their keyboard.
    if (!busy()) openSettings();
}

// A refused combination leaves the one held before recording in place, not necessarily the stored
// one: when the stored shortcut was refused at start-up, the default is what works.
bool AppDelegate::shortcutChanged(const Shortcut& proposed) {
    const bool accepted = hotKey->registerShortcut(proposed);
    log(QStringLiteral("registro de atajo ") + proposed.display() + QStringLiteral(" -> ")
        + (accepted ? QStringLiteral("OK") : QStringLiteral("FALLO")));
    if (!accepted && heldBeforeRecording) hotKey->registerShortcut(*heldBeforeRecording);
    if (accepted) {
        shortcutHeld = true;
        if (retryShortcutItem) retryShortcutItem->setVisible(false);
        if (shortcutAdviceItem) shortcutAdviceItem->setVisible(false);
    }
    // Queued: it runs once the window has stored the accepted shortcut.
    QTimer::singleShot(0, this, &AppDelegate::refreshMenuTitle);
    return accepted;
}

// While the recorder listens the hot key is let go, or the current shortcut could not be recorded
// (the X server would deliver it to the hot key); afterwards it is taken again unless a new one was.
void AppDelegate::recordingChanged(bool recording) {
    if (recording) {
        heldBeforeRecording = hotKey->held();
        hotKey->release();
    } else if (!hotKey->held() && heldBeforeRecording) {
        hotKey->registerShortcut(*heldBeforeRecording);
    }
}

void AppDelegate::buildMenu() {
    menu = std::make_unique<QMenu>();
    menu->installEventFilter(this);
    captureItem = menu->addAction(L10n::t(QStringLiteral("Capturar")), this, &AppDelegate::captureFromMenu);
    for (const int seconds : menuDelaysSeconds)
        menu->addAction(
            L10n::t(QStringLiteral("Capturar en %@ s")).replace(QStringLiteral("%@"), QString::number(seconds)), this,
            [this, seconds] { captureAfter(seconds); });
    cancelDelayItem = menu->addAction(L10n::t(QStringLiteral("Cancelar la captura diferida")), this,
                                      &AppDelegate::cancelDelayedCapture);
    cancelDelayItem->setVisible(false);
    retryShortcutItem =
        menu->addAction(L10n::t(QStringLiteral("Reintentar el atajo")), this, &AppDelegate::retryShortcut);
    retryShortcutItem->setVisible(false);
    shortcutAdviceItem =
        menu->addAction(L10n::t(QStringLiteral("Cómo poner un atajo…")), this, [this] { adviseDesktopShortcut(true); });
    shortcutAdviceItem->setVisible(false);
    menu->addSeparator();
    QAction* settingsItem = menu->addAction(L10n::t(QStringLiteral("Ajustes…")), this, &AppDelegate::openSettings);
    settingsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu->addAction(L10n::t(QStringLiteral("Acerca de Glimmerly…")), this, &AppDelegate::openAbout);
    menu->addAction(L10n::t(QStringLiteral("Web de Glimmerly")), this, &AppDelegate::openWeb);
    menu->addAction(L10n::t(QStringLiteral("Buscar actualizaciones…")), this, [] { Updater::check(true); });
    menu->addSeparator();
    QAction* quit = menu->addAction(L10n::t(QStringLiteral("Salir de Glimmerly")), this, &AppDelegate::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// An open menu holds the keyboard (on X11 it grabs it), so the capture shortcut pressed then
// reaches the menu instead of the hot key. The menu recognises it: it closes, and the capture
// starts as from the hot key.
bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched != menu.get() || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<uint32_t> keyCode = KeyCodes::macKeyCodeFor(key->nativeScanCode());
    const std::optional<Shortcut> held = hotKey ? hotKey->held() : std::nullopt;
    if (key->isAutoRepeat() || !keyCode || !held
        || !(Shortcut{*keyCode, KeyCodes::macModifiersFor(key->modifiers())} == *held))
        return false;
    log(QStringLiteral("atajo pulsado en el menu"));
    menu->close();
    captureFromMenu();
    return true;
}

void AppDelegate::refreshMenuTitle() {
    if (captureItem)
        captureItem->setText(L10n::t(QStringLiteral("Capturar")) + QStringLiteral("   ") + Prefs::shortcut().display());
}

void AppDelegate::hotKeyPressed() { trigger(); }

void AppDelegate::captureFromCommand(double delaySeconds) {
    log(QStringLiteral("orden capturar"));
    if (delaySeconds > 0)
        captureAfter(delaySeconds);
    else
        trigger();
}

void AppDelegate::captureAfter(double seconds) {
    log(QStringLiteral("captura diferida ") + QString::number(seconds) + QStringLiteral(" s")
        + (delayed.waiting() ? QStringLiteral(" (sustituye a la que esperaba)") : QString()));
    delayed.start(seconds);
}

void AppDelegate::cancelDelayedCapture() {
    log(QStringLiteral("captura diferida cancelada"));
    delayed.cancel();
}

void AppDelegate::captureFromMenu() { QTimer::singleShot(menuCaptureDelayMs, this, &AppDelegate::trigger); }

void AppDelegate::trigger() {
    if (busy()) return;
    // X11 has no screen-recording permission: access is always there.
    startCapture();
}

void AppDelegate::startCapture() {
    if (busy()) return;
    if (delayed.waiting()) {
        log(QStringLiteral("captura diferida adelantada"));
        delayed.cancel();
    }
    capturing = true;
    trimTimer.stop();
    overlayWindows.finishClosing();
    if (hideOwnWindows())
        QTimer::singleShot(hideSettleMs, this, &AppDelegate::grabAndOpen);
    else
        grabAndOpen();
}

bool AppDelegate::hideOwnWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The tray icon, when it is an XEmbed window docked in the panel, belongs to the desktop's
        // picture like every other panel item; hiding it would also undock it and delay the grab.
        if (!window->isVisible() || qobject_cast<OverlayWindow*>(window) || window->inherits("QSystemTrayIconSys"))
            continue;
        // An open menu is closed for good; other windows come back when the capture ends.
        if (!qobject_cast<QMenu*>(window)) hidden.emplace_back(window);
        window->hide();
    }
    return !hidden.empty();
}

void AppDelegate::showHiddenWindows() {
    for (const QPointer<QWidget>& window : hidden)
        if (window) window->show();
    hidden.clear();
}

void AppDelegate::screenshotFromCommand(const CommandLine::Screenshot& options,
                                        std::function<void(const QByteArray&)> reply) {
    log(QStringLiteral("orden screenshot"));
    waitingShots.push_back({options, std::move(reply)});
    serveScreenshots();
}

void AppDelegate::serveScreenshots() {
    if (!failureOnScreen.isEmpty()) {
        std::deque<WaitingShot> refused;
        refused.swap(waitingShots);
        for (const WaitingShot& shot : refused) shot.reply(Screenshot::failure(failureOnScreen));
        return;
    }
    // A grab under way (ours, while our windows are hidden, or the editor's) serves the queue when
    // it is done.
    if (capturing || waitingShots.empty()) return;
    if (session) {
        std::deque<WaitingShot> refused;
        refused.swap(waitingShots);
        for (const WaitingShot& shot : refused)
            shot.reply(Screenshot::failure(
                L10n::t(QStringLiteral("Glimmerly está mostrando una captura; termínala primero."))));
        return;
    }
    capturing = true;
    trimTimer.stop();
    overlayWindows.finishClosing();
    if (hideOwnWindows())
        QTimer::singleShot(hideSettleMs, this, &AppDelegate::takeScreenshots);
    else
        takeScreenshots();
}

// Every request that arrived while our windows were being hidden is served, in order, before they
// are shown again.
void AppDelegate::takeScreenshots() {
    std::deque<WaitingShot> round;
    round.swap(waitingShots);
    for (const WaitingShot& shot : round) shot.reply(takeScreenshot(shot.options));
    capturing = false;
    showHiddenWindows();
    trimTimer.start(keepGrabMemoryMs);
}

QByteArray AppDelegate::takeScreenshot(const CommandLine::Screenshot& options) {
    if (!options.toClipboard) {
        const Screenshot::File file = Screenshot::encode(Screenshot::grab(*grabber, options), options.format);
        if (file.bytes.isEmpty()) {
            log(QStringLiteral("screenshot fallida: ") + file.error);
            return Screenshot::failure(file.error);
        }
        return Screenshot::answer(file.bytes);
    }
    const Screenshot::Picture picture = Screenshot::take(*grabber, options);
    if (picture.image.isNull()) {
        log(QStringLiteral("screenshot fallida: ") + picture.error);
        return Screenshot::failure(picture.error);
    }
    const std::optional<Export::CopyOutcome> copied = Export::copyToClipboard(picture.image);
    if (copied) log(Export::copyLogLine(*copied));
    if (!copied || !copied->written)
        return Screenshot::failure(L10n::t(QStringLiteral("El portapapeles no aceptó la imagen.")));
    return Screenshot::answer({});
}

void AppDelegate::grabAndOpen() {
    const Capture::Plan plan = Capture::planAllScreens();
    // Our own windows, which the window pick leaves out, are listed here: Qt's windows belong to
    // this thread.
    std::vector<std::uint32_t> own;
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle()) own.push_back(std::uint32_t(window->winId()));
    // Where the grabber allows it, the host fills the pictures while this thread makes their
    // windows ready: after an idle spell both are new memory, and each costs tens of milliseconds.
    CaptureResult result;
    if (grabber->grabsOffThread()) {
        // The windows' places are read beside the grab, at the same moment and off its path.
        std::future<std::vector<QRect>> stacking =
            std::async(std::launch::async, [&stack = *windowStack, own] { return stack.frames(own); });
        std::future<GrabScreensResult> grabbing =
            std::async(std::launch::async, [&grabber = *grabber, &plan] { return grabber.grabScreens(plan.wanted); });
        for (qsizetype i = 0; i < plan.screens.size(); ++i)
            overlayWindows.prepare(plan.screens[i], plan.wanted[size_t(i)].geometry);
        GrabScreensResult grabbed = grabbing.get();
        result = Capture::collect(plan, std::move(grabbed), stacking.get());
    } else {
        result = Capture::collect(plan, grabber->grabScreens(plan.wanted), windowStack->frames(own));
    }
    if (result.failed()) {
        log(QStringLiteral("captura fallida: ") + result.error);
        // While the alert waits for the user, screenshots asked for are told at once why the
        // capture failed instead of waiting with it.
        failureOnScreen = result.error.isEmpty()
                              ? L10n::t(QStringLiteral("Glimmerly no ha podido capturar la pantalla"))
                              : result.error;
        serveScreenshots();
        const bool again = askForPermission(result.error, result.failure);
        failureOnScreen.clear();
        capturing = false;
        sessionFinished();
        if (again) QTimer::singleShot(0, this, &AppDelegate::startCapture);
        return;
    }
    capturing = false;
    if (result.shots.empty()) {
        sessionFinished();
        return;
    }
    session = std::make_unique<CaptureSession>();
    session->pool = &overlayWindows;
    session->onFinish = [self = QPointer<AppDelegate>(this)] {
        if (self) self->sessionFinished();
    };
    // The editor's messages that outlive it go to the tray's notification, where there is a tray
    // that shows them; the log has them in any case.
    session->onNotice = [self = QPointer<AppDelegate>(this)](const QString& title, const QString& text) {
        if (self && self->statusItem && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
            self->statusItem->showMessage(title, text, QSystemTrayIcon::Information, noticeMs);
    };
    session->onPin = [self = QPointer<AppDelegate>(this)](const QImage& picture, QPointF at) {
        if (self) self->openPin(picture, at);
    };
    session->start(result.shots);
    // Screenshots asked for while the displays were being frozen are told that the editor is up.
    serveScreenshots();
}

void AppDelegate::sessionFinished() {
    // finish() runs inside the session's own call stack: it is deleted once that has unwound.
    if (session) session.release()->deleteLater();
    trimTimer.start(keepGrabMemoryMs);
    showHiddenWindows();
    // The editor reads the desktop's animation setting as last found: read again now, off the
    // next capture's path.
    ReduceMotion::refresh();
    serveScreenshots();
}

void AppDelegate::openPin(const QImage& picture, QPointF at) {
    auto* pin = new PinWindow(picture, at);
    std::erase_if(pins, [](const QPointer<PinWindow>& open) { return open.isNull(); });
    pins.emplace_back(pin);
    connect(pin, &QObject::destroyed, this, &AppDelegate::pinClosed);
    pin->show();
    // The overlays still hold the keyboard: the pin takes it once they have gone.
    QTimer::singleShot(0, pin, [pin] {
        pin->raise();
        pin->activateWindow();
    });
}

// The picture went with the pin; the C library is to give its memory back now, and the rest of
// what the capture left once the agent has settled, as after a capture.
void AppDelegate::pinClosed() {
    QTimer::singleShot(0, this, [] { FreedMemory::giveBack(); });
    if (!busy()) trimTimer.start(keepGrabMemoryMs);
}

void AppDelegate::quit() {
    if (session) session->finish();
    quitAsked.start();
    quitOnceHidden();
}

void AppDelegate::quitOnceHidden() {
    // The windows' own fallback hides them within 250 ms when no answer comes.
    if (!overlayWindows.anyClosing() || quitAsked.elapsed() > quitWaitMs)
        QCoreApplication::quit();
    else
        QTimer::singleShot(5, this, &AppDelegate::quitOnceHidden);
}

void AppDelegate::openWeb() { OpenAddress::open(L10n::web()); }

void AppDelegate::openAbout() {
    if (!about) {
        about = new AboutDialog(AboutTexts::current());
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->centreUnderPointer();
    }
    about->show();
    about->raise();
    about->activateWindow();
}
