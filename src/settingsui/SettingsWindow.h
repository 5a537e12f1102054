#pragma once

#include "settings/Shortcut.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class ShortcutRecorder;

// The settings window: the capture shortcut with its recorder, opening at login, the running
// version and the coffee link. One is made on the first request and kept; closing it only hides it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    // Shows the window, centred on the display under the pointer when it is elsewhere, and raises it.
    void present();

    // Asked whether a newly recorded combination could be registered; only then is it stored.
    std::function<bool(const Shortcut&)> onShortcut;
    // Told when the recorder starts (true) and stops (false) listening.
    std::function<void(bool)> onRecording;

    ShortcutRecorder* recorder = nullptr;
    QLabel* status = nullptr;
    QCheckBox* loginBox = nullptr;
    QLabel* version = nullptr;
    QPushButton* cafe = nullptr;

    void toggleLogin(bool on);
    void openCafe();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void recorded(const Shortcut& shortcut);
    void showLoginStatus();
    // The ordinary help line under the recorder, naming the default shortcut.
    void showHelp();
    void setStatus(const QString& text, const QColor& color);
};
