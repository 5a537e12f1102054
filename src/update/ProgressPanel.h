#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

// The small window shown while a new version downloads: what is happening, how much has arrived
// (a moving bar when the server does not say the size) and a button that cancels. Closing the
// window cancels too.
class ProgressPanel : public QWidget {
    Q_OBJECT
public:
    ProgressPanel(const QString& version, std::function<void()> cancel);

    void setProgress(qint64 received, qint64 total);
    // Closes the panel without cancelling anything.
    void dismiss();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* bar;
    std::function<void()> onCancel;
    bool dismissed = false;
};
