#pragma once

#include "app/CommandLine.h"
#include "app/DelayedCapture.h"
#include "capture/OverlayWindowPool.h"
#include "platform/ScreenGrabber.h"
#include "settings/Shortcut.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

#include <memory>
#include <optional>
#include <vector>

class AboutDialog;
class CaptureSession;
struct CommandLine;
class HotKey;
class PinWindow;
class QAction;
class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QWidget;
class ScreenGrabber;
class SettingsWindow;
class WindowStack;
struct ScreenShot;

// The agent: the tray icon and its menu, the capture shortcut, and the one capture on screen.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(const QStringList& arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence, once the application object exists.
    void applicationDidFinishLaunching();

    void refreshMenuTitle();
    // Ends the agent. A capture on screen closes first, and the event loop ends once its windows
    // are hidden: on Wayland they wait for the compositor's answer to their last frame, which a
    // window destroyed after the loop would race (see OverlayWindow::close).
    void quit();
    void captureFromMenu();
    // A request from another launch ("glimmerly --capture"): at once, like the shortcut, or after
    // the seconds of --delay.
    void captureFromCommand(double delaySeconds = 0);
    // Counts the seconds down in the tray icon's tooltip, then captures like the shortcut; a wait
    // already under way is replaced (the latest choice is the one the user means), and a capture
    // that starts meanwhile ends it.
    void captureAfter(double seconds);
    void cancelDelayedCapture();
    void startCapture();
    // A request from `glimmerly --screenshot`: the picture without the editor, answered through
    // reply (see Screenshot::answer), our own windows kept out of it.
    void screenshotFromCommand(const CommandLine::Screenshot& options, std::function<void(const QByteArray&)> reply);
    // The settings window, made on first use and kept; from the menu or from another launch.
    void openSettings();
    void openSettingsFromCommand();
    void openWeb();
    // The about dialog, centred on the display under the pointer; brought to the front when it is
    // already open.
    void openAbout();
    // The capture alert, with the remedy for the failure; true when the user chose to capture again
    // (where a new request can succeed: a kept refusal forgotten, a question that went unanswered).
    bool askForPermission(const QString& reason, GrabFailure failure = GrabFailure::unsupported);

    static void log(const QString& message);

    // The developer modes (DeveloperModes.cpp): each writes PNG files into dir, prints its lines,
    // and answers the process's exit status: 0 when every file was written, 1 when the picture,
    // the capture or a file failed (with a line that says so), 2 for a mode this build cannot run.
    int runDeveloperMode(const CommandLine& line);
    int runDemo(const QString& image, const QString& dir);
    int runHaloTest(const QString& image, const QString& dir);
    int runSelfTest(const QString& dir);

    QSystemTrayIcon* statusItem = nullptr;
    std::unique_ptr<HotKey> hotKey;
    std::unique_ptr<CaptureSession> session;
    QAction* captureItem = nullptr;
    QAction* cancelDelayItem = nullptr;  // shown while a delayed capture waits
    std::unique_ptr<SettingsWindow> settings;
    // Shown while no shortcut is held: retrying where another program holds the keys, the advice
    // where the desktop offers applications no shortcuts.
    QAction* retryShortcutItem = nullptr;
    QAction* shortcutAdviceItem = nullptr;

protected:
    // The tray menu's keys: the capture shortcut pressed while it is open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the event loop once no window of the closed capture waits to hide, or when the wait is
    // over.
    void quitOnceHidden();
    void hotKeyPressed();
    void trigger();
    void grabAndOpen();
    // The screenshots asked for: taken once no grab is under way, or refused while the editor is up.
    void serveScreenshots();
    void takeScreenshots();
    QByteArray takeScreenshot(const CommandLine::Screenshot& options);
    // Hides our visible windows (not the overlays, not a docked tray icon) before a grab; true when
    // any was hidden, and then the desktop needs a moment to repaint what they covered.
    bool hideOwnWindows();
    void showHiddenWindows();
    void sessionFinished();
    // A selection pinned from the editor; the pin is ours until it closes.
    void openPin(const QImage& picture, QPointF at);
    void pinClosed();
    void buildMenu();
    void welcome();
    // True when the stored shortcut or, failing that, the default one is held.
    bool registerStoredShortcut();
    // Neither could be had (another program holds them): the user is told, with what to do.
    void tellShortcutUnavailable();
    // The desktop offers applications no global shortcuts: the log, and once per installation (or
    // whenever `asked` from the menu) a dialog, say how to bind the capture command in the desktop's
    // own settings.
    void adviseDesktopShortcut(bool asked);
    void showShortcutUnavailable(bool asked);
    void retryShortcut();
    bool shortcutChanged(const Shortcut& proposed);
    void recordingChanged(bool recording);
    // While the displays are being grabbed or the capture alert is up, triggers are ignored like
    // those that arrive while the overlays are open.
    bool busy() const { return session || capturing; }

    QStringList arguments;
    bool developer = false;
    bool capturing = false;
    // Why the capture failed, while its alert is up.
    QString failureOnScreen;
    QElapsedTimer quitAsked;
    bool shortcutHeld = false;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<ScreenGrabber> grabber;
    // Where the other programs' windows are, for the editor's window pick.
    std::unique_ptr<WindowStack> windowStack;
    OverlayWindowPool overlayWindows;
    QTimer trimTimer;
    // What the hot key held when the recorder started listening; taken again when it is done.
    std::optional<Shortcut> heldBeforeRecording;
    // Our own windows hidden for the grab, shown again when the capture ends.
    std::vector<QPointer<QWidget>> hidden;
    // Requests of `glimmerly --screenshot` not yet answered, oldest first.
    struct WaitingShot {
        CommandLine::Screenshot options;
        std::function<void(const QByteArray&)> reply;
    };
    std::deque<WaitingShot> waitingShots;
    DelayedCapture delayed;
    QPointer<AboutDialog> about;
    // The pins on screen; each deletes itself when closed.
    std::vector<QPointer<PinWindow>> pins;
    // The alert of tellShortcutUnavailable() while it is open.
    QPointer<QMessageBox> shortcutAlert;
};
