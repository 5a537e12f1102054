#include "update/ProgressPanel.h"

#include "l10n/L10n.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The bar's resolution: tenths of a percent.
constexpr int barSteps = 1000;

}  // namespace

ProgressPanel::ProgressPanel(const QString& version, std::function<void()> cancel)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), bar(new QProgressBar(this)), onCancel(std::move(cancel)) {
    setWindowTitle(QStringLiteral("Glimmerly"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* label =
        new QLabel(L10n::t(QStringLiteral("Descargando Glimmerly %@…")).replace(QStringLiteral("%@"), version), this);
    bar->setRange(0, 0);  // until the server says how large the download is
    bar->setTextVisible(false);
    auto* cancelButton = new QPushButton(L10n::t(QStringLiteral("Cancelar")), this);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    setFixedWidth(300);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ProgressPanel::setProgress(qint64 received, qint64 total) {
    if (total <= 0) {
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, barSteps);
    bar->setValue(static_cast<int>(std::min(received, total) * barSteps / total));
}

void ProgressPanel::dismiss() {
    dismissed = true;
    close();
}

void ProgressPanel::closeEvent(QCloseEvent* event) {
    if (!dismissed && onCancel) onCancel();
    dismissed = true;
    event->accept();
}
