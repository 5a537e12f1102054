#pragma once

#include "settings/Shortcut.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class ShortcutRecorder;

// The settings window: the capture shortcut with its recorder, opening at login, saving (the
// folder, the name pattern and saving without asking), the running version and the coffee link. One is made on the
// first request and kept; closing it only hides it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    // Shows the window, centred on the display under the pointer when it is elsewhere, and raises it.
    void present();
    // For a desktop that offers applications no global shortcuts: the recorder is off for good,
    // and the line under it says to bind `command` in the desktop's own shortcuts instead.
    void offerNoShortcut(const QString& command);

    // Asked whether a newly recorded combination could be registered; only then is it stored.
    std::function<bool(const Shortcut&)> onShortcut;
    // Told when the recorder starts (true) and stops (false) listening.
    std::function<void(bool)> onRecording;

    ShortcutRecorder* recorder = nullptr;
    QLabel* status = nullptr;
    QCheckBox* loginBox = nullptr;
    // Saving: the folder's button opens a folder chooser; the name line stores its pattern when
    // the user is done editing it, unless saveStatus shows in red why it cannot name a file.
    QPushButton* folderButton = nullptr;
    QLineEdit* nameField = nullptr;
    QLabel* saveStatus = nullptr;
    QCheckBox* askBox = nullptr;
    QLabel* version = nullptr;
    QPushButton* cafe = nullptr;

    void toggleLogin(bool on);
    void openCafe();
    // The folder chooser, without blocking; it opens in the saving folder.
    QFileDialog* openFolderChooser();
    // What the chooser's choice does: stored, and shown on the button.
    void chooseFolder(const QString& folder);
    void storeNamePattern();
    void toggleAsking(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void recorded(const Shortcut& shortcut);
    void showLoginStatus();
    // The saving rows as stored (a refused pattern shows the stored one again).
    void showSaving();
    // The help line under the name, or in red why the pattern cannot be used.
    void showPatternStatus(const QString& pattern);
    void setSaveStatus(const QString& text, const QColor& color);
    // The ordinary help line under the recorder, naming the default shortcut.
    void showHelp();
    void setStatus(const QString& text, const QColor& color);

    QString desktopBinding;  // the command to bind where no shortcut can be had, else empty
};
