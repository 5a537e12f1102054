#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// A capture that waits ("Capture in 3 s", `glimmerly --capture --delay S`): one wait at a time,
// counted down in whole seconds, which a newer request replaces and a capture that starts ends.
class DelayedCapture : public QObject {
public:
    explicit DelayedCapture(QObject* parent = nullptr);

    // Starts the wait, or starts it again from these seconds when one is under way.
    void start(double seconds);
    // Ends the wait without a capture; nothing when none is under way.
    void cancel();
    bool waiting() const { return timer.isActive(); }

    // When the wait is over.
    std::function<void()> onTime;
    // The whole seconds left (rounded up) each time they change, and nothing once the wait has
    // ended, whether by its time or cancelled.
    std::function<void(std::optional<int>)> onCount;

    // The tray icon's tooltip while it waits.
    static QString toolTip(int secondsLeft);
    // What a launch hands the agent for a capture after `seconds`, and its reading there: any
    // process of the user may write to the agent, so the seconds are checked as --delay's are.
    static QByteArray request(double seconds);
    static bool isRequest(const QByteArray& command);
    static std::optional<double> fromRequest(const QByteArray& command);

private:
    void tick();
    void end();

    QTimer timer;
    QDeadlineTimer deadline;
    int shown = -1;  // the seconds last counted
};
