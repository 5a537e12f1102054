#pragma once

#include "text/TextReader.h"
#include "toolbar/BarButton.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

class OverlayView;

// Copy Text: the text in the capture's own pixels under the selection (the marks drawn over it do
// not hide it) goes to the clipboard as plain text and the capture ends, as a copy does. The
// recognition runs on a thread of its own while the editor stays usable; the toolbar button's
// symbol turns meanwhile, and Escape cancels. Nothing recognised: a beep and a short notice over
// the selection, and the editor stays.
class TextCopy : public QObject {
    Q_OBJECT
public:
    explicit TextCopy(OverlayView& view);
    // A reading under way is cancelled and waited for: the recogniser looks at the cancel between
    // words, so this takes a moment at most.
    ~TextCopy() override;

    // The button whose symbol turns while the text is read.
    void setButton(BarButton* button) { shown = button; }
    bool reading() const { return worker.joinable(); }
    // Starts reading the selection; beeps without one, and does nothing while a reading runs.
    void start();
    void cancel();
    // The notice over the selection while it shows ("No text found"), for tests.
    QLabel* notice() const { return shownNotice; }

private:
    void finished(unsigned job, const TextReader::Reading& reading);
    void stopTurning();
    void showNotice(const QString& text);

    OverlayView& view;
    std::thread worker;
    unsigned jobs = 0;  // the readings started, so that a cancelled one's late answer is known
    std::shared_ptr<std::atomic<bool>> cancelled;
    QPointer<BarButton> shown;
    QTimer turning;
    QTimer noticeTimer;
    QPointer<QLabel> shownNotice;
};
