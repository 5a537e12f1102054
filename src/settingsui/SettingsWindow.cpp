#include "settingsui/SettingsWindow.h"

#include "l10n/L10n.h"
#include "settings/Prefs.h"
#include "settingsui/ShortcutRecorder.h"
#include "ui/OpenAddress.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Sizes in points (logical pixels), as the window was designed.
constexpr QSize contentSize{380, 225};
constexpr int margin = 20;
constexpr int stackSpacing = 8;
constexpr int afterStatus = 16;
constexpr int afterLogin = 18;
constexpr int footerSpacing = 14;
constexpr int titlePt = 13;
constexpr int statusPt = 11;
constexpr int versionPt = 10;
constexpr int linkPt = 11;

// The system red of the refusal and failure lines (sRGB 255, 59, 48).
constexpr QColor refusalRed{255, 59, 48};

// Secondary and tertiary label colours: the window's text colour at reduced opacity, so that they
// follow light and dark themes.
QColor textShade(const QWidget& widget, double alpha) {
    QColor color = widget.palette().color(QPalette::WindowText);
    color.setAlphaF(float(alpha));
    return color;
}

QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget.setPalette(palette);
}

}  // namespace

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Titled and closable only: no resizing, no minimising.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(L10n::t(QStringLiteral("Ajustes de Glimmerly")));
    setFixedSize(contentSize);
    build();
}

void SettingsWindow::build() {
    auto* stack = new QVBoxLayout(this);
    // The stack hangs from the top: no bottom margin, the space below stays empty.
    stack->setContentsMargins(margin, margin, margin, 0);
    stack->setSpacing(0);

    auto* title = new QLabel(L10n::t(QStringLiteral("Atajo para capturar")), this);
    title->setFont(systemFont(titlePt, QFont::DemiBold));

    recorder = new ShortcutRecorder(Prefs::shortcut(), this);
    recorder->onChange = [this](const Shortcut& s) { recorded(s); };
    recorder->onRecording = [this](bool on) {
        if (onRecording) onRecording(on);
    };

    status = new QLabel(this);
    status->setFont(systemFont(statusPt));
    // Some languages' refusal is longer than the window is wide.
    status->setWordWrap(true);
    showHelp();

    loginBox = new QCheckBox(L10n::t(QStringLiteral("Abrir Glimmerly al iniciar sesión")), this);
    connect(loginBox, &QCheckBox::clicked, this, &SettingsWindow::toggleLogin);
    showLoginStatus();

    auto* footer = new QHBoxLayout;
    footer->setSpacing(footerSpacing);
    version = new QLabel(QStringLiteral("Glimmerly ") + QStringLiteral(GLIMMERLY_VERSION) + QStringLiteral(" · Norvik"),
                         this);
    version->setFont(systemFont(versionPt));
    setTextColor(*version, textShade(*this, 0.26));
    cafe = new QPushButton(L10n::t(QStringLiteral("☕ Invítame a un café")), this);
    cafe->setFlat(true);
    cafe->setCursor(Qt::PointingHandCursor);
    cafe->setFont(systemFont(linkPt));
    setTextColor(*cafe, palette().color(QPalette::Link));
    connect(cafe, &QPushButton::clicked, this, &SettingsWindow::openCafe);
    footer->addWidget(version);
    footer->addWidget(cafe);

    stack->addWidget(title, 0, Qt::AlignLeft);
    stack->addSpacing(stackSpacing);
    stack->addWidget(recorder, 0, Qt::AlignLeft);
    stack->addSpacing(stackSpacing);
    stack->addWidget(status);
    stack->addSpacing(afterStatus);
    stack->addWidget(loginBox, 0, Qt::AlignLeft);
    stack->addSpacing(afterLogin);
    stack->addLayout(footer);
    footer->setAlignment(Qt::AlignLeft);
    stack->addStretch(1);
}

void SettingsWindow::present() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!isVisible() || this->screen() != screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void SettingsWindow::showHelp() {
    // The default is named in this host's words, as the recorder and the menu show shortcuts.
    setStatus(L10n::t(QStringLiteral("Haz clic y pulsa la combinación. Por defecto ⇧⌘X."))
                  .replace(QStringLiteral("⇧⌘X"), Shortcut::defaultShortcut().display()),
              textShade(*this, 0.5));
}

void SettingsWindow::showEvent(QShowEvent* event) {
    // Opened again, the window shows what is in force, not the outcome of the last recording (a
    // refused combination is not the shortcut), and the entry may have changed while it was hidden
    // (by hand, or by another program).
    if (!event->spontaneous()) {
        recorder->showInForce(Prefs::shortcut());
        showHelp();
    }
    showLoginStatus();
    QWidget::showEvent(event);
}

void SettingsWindow::recorded(const Shortcut& shortcut) {
    if (!onShortcut || !onShortcut(shortcut)) {
        setStatus(L10n::t(QStringLiteral("Ese atajo lo usa otra app. Prueba otro.")), refusalRed);
    } else if (const std::optional<QString> failure = Prefs::setShortcut(shortcut)) {
        setStatus(L10n::t(QStringLiteral("No se pudo guardar el atajo: %@")).replace(QStringLiteral("%@"), *failure),
                  refusalRed);
    } else {
        setStatus(L10n::t(QStringLiteral("Guardado: %@")).replace(QStringLiteral("%@"), shortcut.display()),
                  textShade(*this, 0.5));
    }
}

void SettingsWindow::setStatus(const QString& text, const QColor& color) {
    status->setText(text);
    setTextColor(*status, color);
}

// A refused change needs no words of its own: the box goes back to what the desktop will do.
void SettingsWindow::toggleLogin(bool on) {
    static_cast<void>(Prefs::setLaunchAtLogin(on));
    showLoginStatus();
}

// The box shows what the desktop will do, which is not always what was asked: a refused change
// leaves the entry as it was.
void SettingsWindow::showLoginStatus() {
    const QSignalBlocker quiet(loginBox);
    loginBox->setChecked(Prefs::launchAtLogin());
}

void SettingsWindow::openCafe() { OpenAddress::open(L10n::cafe(), this); }
