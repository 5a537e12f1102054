#include "update/Background.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>

namespace Background {
namespace {

QList<QPointer<QThread>>& running() {
    static QList<QPointer<QThread>> threads;
    return threads;
}

void stopAllAtQuit() {
    static bool connected = false;
    if (connected) return;
    connected = true;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        for (const QPointer<QThread>& thread : running())
            if (thread) thread->requestInterruption();
        // A thread that ends now would be deleted from the event loop, which has stopped: the
        // deletions still due at the application's end take it instead.
        for (const QPointer<QThread>& thread : running())
            if (thread) {
                thread->wait();
                thread->deleteLater();
            }
        running().clear();
    });
}

}  // namespace

QThread* start(std::function<void()> work) {
    stopAllAtQuit();
    QThread* thread = QThread::create(std::move(work));
    running().append(thread);
    QObject::connect(thread, &QThread::finished, qApp, [thread] {
        running().removeAll(thread);
        thread->deleteLater();
    });
    thread->start();
    return thread;
}

bool stopRequested() { return QThread::currentThread()->isInterruptionRequested(); }

void onMain(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

}  // namespace Background
