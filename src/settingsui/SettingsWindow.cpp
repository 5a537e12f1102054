#include "settingsui/SettingsWindow.h"

#include "l10n/L10n.h"
#include "settings/Prefs.h"
#include "settingsui/ShortcutRecorder.h"
#include "ui/OpenAddress.h"

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Sizes in points (logical pixels), as the window was designed.
constexpr QSize contentSize{380, 405};
constexpr int margin = 20;
constexpr int stackSpacing = 8;
constexpr int afterStatus = 16;
constexpr int afterLogin = 18;
constexpr int afterSaveStatus = 12;
constexpr int afterAsk = 18;
// The saving rows: a label column, then the folder's button and the name's line filling the rest.
constexpr int labelWidth = 64;
constexpr int rowSpacing = 8;
constexpr int rowHeight = 28;
// What the folder's button has for its text, inside its frame.
constexpr int folderTextWidth = contentSize.width() - 2 * margin - labelWidth - rowSpacing - 24;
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

    auto* savingTitle = new QLabel(L10n::t(QStringLiteral("Guardado")), this);
    savingTitle->setFont(systemFont(titlePt, QFont::DemiBold));
    const auto row = [this](const QString& label, QWidget* field) {
        auto* line = new QHBoxLayout;
        line->setSpacing(rowSpacing);
        auto* name = new QLabel(label, this);
        name->setFont(systemFont(statusPt));
        name->setFixedWidth(labelWidth);
        name->setBuddy(field);
        field->setFixedHeight(rowHeight);
        line->addWidget(name);
        line->addWidget(field, 1);
        return line;
    };
    folderButton = new QPushButton(this);
    folderButton->setFont(systemFont(statusPt));
    connect(folderButton, &QPushButton::clicked, this, &SettingsWindow::openFolderChooser);
    nameField = new QLineEdit(this);
    nameField->setFont(systemFont(statusPt));
    nameField->setPlaceholderText(Prefs::defaultNamePattern());
    nameField->setAccessibleName(L10n::t(QStringLiteral("Nombre")));
    connect(nameField, &QLineEdit::textEdited, this, &SettingsWindow::showPatternStatus);
    connect(nameField, &QLineEdit::editingFinished, this, &SettingsWindow::storeNamePattern);
    saveStatus = new QLabel(this);
    saveStatus->setFont(systemFont(statusPt));
    saveStatus->setWordWrap(true);
    askBox = new QCheckBox(L10n::t(QStringLiteral("Guardar sin preguntar")), this);
    connect(askBox, &QCheckBox::clicked, this, &SettingsWindow::toggleAsking);
    showSaving();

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
    stack->addWidget(savingTitle, 0, Qt::AlignLeft);
    stack->addSpacing(stackSpacing);
    stack->addLayout(row(L10n::t(QStringLiteral("Carpeta")), folderButton));
    stack->addSpacing(stackSpacing);
    stack->addLayout(row(L10n::t(QStringLiteral("Nombre")), nameField));
    stack->addSpacing(stackSpacing);
    stack->addWidget(saveStatus);
    stack->addSpacing(afterSaveStatus);
    stack->addWidget(askBox, 0, Qt::AlignLeft);
    stack->addSpacing(afterAsk);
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

void SettingsWindow::offerNoShortcut(const QString& command) {
    desktopBinding = command;
    recorder->setEnabled(false);
    showHelp();
}

void SettingsWindow::showHelp() {
    if (!desktopBinding.isEmpty()) {
        setStatus(L10n::t(QStringLiteral("Este escritorio no ofrece atajos globales a las aplicaciones. Enlaza «%@» en "
                                         "sus propios atajos de teclado."))
                      .replace(QStringLiteral("%@"), desktopBinding),
                  textShade(*this, 0.5));
        return;
    }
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
    if (!event->spontaneous()) showSaving();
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

void SettingsWindow::showSaving() {
    const QString folder = Prefs::saveFolder();
    folderButton->setToolTip(QDir::toNativeSeparators(folder));
    // The end of a long path names the folder; its start is the same for most.
    folderButton->setText(
        folderButton->fontMetrics().elidedText(QDir::toNativeSeparators(folder), Qt::ElideLeft, folderTextWidth));
    const QString pattern = Prefs::namePattern();
    nameField->setText(pattern == Prefs::defaultNamePattern() ? QString() : pattern);
    showPatternStatus(nameField->text());
    const QSignalBlocker quiet(askBox);
    askBox->setChecked(Prefs::saveWithoutAsking());
}

void SettingsWindow::showPatternStatus(const QString& pattern) {
    if (const std::optional<QString> problem = Prefs::namePatternProblem(pattern))
        setSaveStatus(*problem, refusalRed);
    else
        setSaveStatus(L10n::t(QStringLiteral("%Y-%m-%d es la fecha, %H.%M.%S la hora y %n un número para los nombres "
                                             "que ya existen.")),
                      textShade(*this, 0.5));
}

void SettingsWindow::setSaveStatus(const QString& text, const QColor& color) {
    saveStatus->setText(text);
    setTextColor(*saveStatus, color);
}

QFileDialog* SettingsWindow::openFolderChooser() {
    auto* chooser = new QFileDialog(this, L10n::t(QStringLiteral("Carpeta")), Prefs::saveFolder());
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QFileDialog::fileSelected, this, &SettingsWindow::chooseFolder);
    chooser->open();
    return chooser;
}

void SettingsWindow::chooseFolder(const QString& folder) {
    if (const std::optional<QString> failure = Prefs::setSaveFolder(folder))
        setSaveStatus(
            L10n::t(QStringLiteral("No se pudo guardar el ajuste: %@")).replace(QStringLiteral("%@"), *failure),
            refusalRed);
    else
        showSaving();
}

// A pattern that cannot be used stays in the line, in red, and is not stored: the one in force is
// what was stored before.
void SettingsWindow::storeNamePattern() {
    const QString pattern = nameField->text().trimmed();
    if (Prefs::namePatternProblem(pattern)) return showPatternStatus(pattern);
    if (const std::optional<QString> failure = Prefs::setNamePattern(pattern))
        return setSaveStatus(
            L10n::t(QStringLiteral("No se pudo guardar el ajuste: %@")).replace(QStringLiteral("%@"), *failure),
            refusalRed);
    showSaving();
}

void SettingsWindow::toggleAsking(bool on) {
    if (const std::optional<QString> failure = Prefs::setSaveWithoutAsking(on))
        setSaveStatus(
            L10n::t(QStringLiteral("No se pudo guardar el ajuste: %@")).replace(QStringLiteral("%@"), *failure),
            refusalRed);
    const QSignalBlocker quiet(askBox);
    askBox->setChecked(Prefs::saveWithoutAsking());
}

void SettingsWindow::openCafe() { OpenAddress::open(L10n::cafe(), this); }
