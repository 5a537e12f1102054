#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <functional>

// For the Wayland desktops' tests, which run without an X session of their own: asks the condition
// every `stepMs` until it holds (true) or `timeoutMs` have passed (false).
inline bool pollUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs = 50) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QThread::msleep(stepMs);
    }
    return true;
}
