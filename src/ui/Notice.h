#pragma once

#include <QString>

#include <functional>

class QSystemTrayIcon;

// A short word to the user outside any window, with one action: the desktop's notification
// service where there is one, since only there can the action be offered as such (a tray icon's
// message over StatusNotifierItem is itself a notification, but Qt sends it without actions);
// otherwise the tray icon's own message, a click on which chooses the action; otherwise the log
// alone says it.
namespace Notice {

// The agent's tray icon; nothing before the agent has one (and in tests).
void setTrayIcon(QSystemTrayIcon* icon);

void show(const QString& title, const QString& text, const QString& actionLabel, const std::function<void()>& action);

}  // namespace Notice
