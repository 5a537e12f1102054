#include "settingsui/SettingsWindow.h"

#include "KeyPresses.h"
#include "l10n/L10n.h"
#include "platform/ScopedEnv.h"
#include "settings/Prefs.h"
#include "settingsui/ShortcutRecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using KeyPresses::press;

class Settings : public ::testing::Test {
protected:
    Settings() {
        window.onShortcut = [this](const Shortcut& s) {
            asked.push_back(s);
            return answer;
        };
        window.recorder->beep = [] {};
        window.show();
    }

    QString autostartFile() const { return home.path() + QStringLiteral("/autostart/glimmerly.desktop"); }
    QColor statusColor() const { return window.status->palette().color(QPalette::WindowText); }

    void recordCtrlAltK() {
        QTest::mouseClick(window.recorder, Qt::LeftButton);
        press(window.recorder, KEY_K, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    }

    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};
    SettingsWindow window;
    bool answer = true;
    std::vector<Shortcut> asked;
};

const Shortcut ctrlAltK{40, Shortcut::control | Shortcut::option};

}  // namespace

// Points are logical pixels: the window is laid out as designed, a stack hanging 20 points from the
// top-left corner with fixed gaps.
TEST_F(Settings, LaysOutTheStackAsDesigned) {
    EXPECT_EQ(window.size(), QSize(380, 405));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window.windowTitle(), L10n::t(QStringLiteral("Ajustes de Glimmerly")));

    QLabel* title = nullptr;
    QLabel* savingTitle = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == L10n::t(QStringLiteral("Atajo para capturar"))) title = label;
        if (label->text() == L10n::t(QStringLiteral("Guardado"))) savingTitle = label;
    }
    ASSERT_TRUE(title);
    ASSERT_TRUE(savingTitle);
    const auto bottom = [](const QWidget* w) { return w->y() + w->height(); };
    EXPECT_EQ(title->pos(), QPoint(20, 20));
    EXPECT_EQ(window.recorder->geometry(), QRect(20, bottom(title) + 8, 160, 28));
    EXPECT_EQ(window.status->pos(), QPoint(20, bottom(window.recorder) + 8));
    EXPECT_EQ(window.loginBox->pos(), QPoint(20, bottom(window.status) + 16));
    // The saving section: its title, the folder and the name after a label column, the help line
    // and the box.
    EXPECT_EQ(savingTitle->pos(), QPoint(20, bottom(window.loginBox) + 18));
    EXPECT_EQ(window.folderButton->geometry(), QRect(92, bottom(savingTitle) + 8, 268, 28));
    EXPECT_EQ(window.nameField->geometry(), QRect(92, bottom(window.folderButton) + 8, 268, 28));
    EXPECT_EQ(window.saveStatus->pos(), QPoint(20, bottom(window.nameField) + 8));
    EXPECT_EQ(window.askBox->pos(), QPoint(20, bottom(window.saveStatus) + 12));
    EXPECT_EQ(window.version->pos(), QPoint(20, bottom(window.askBox) + 18));
    EXPECT_EQ(window.cafe->x(), window.version->x() + window.version->width() + 14);
    for (const QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(window.status),
                             static_cast<QWidget*>(window.loginBox), static_cast<QWidget*>(window.saveStatus),
                             static_cast<QWidget*>(window.askBox), static_cast<QWidget*>(window.cafe)})
        EXPECT_LE(w->x() + w->width(), 360) << "at most 20 points from the right edge";
    EXPECT_LE(bottom(window.cafe), 405);

    EXPECT_EQ(title->font().pixelSize(), 13);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(window.status->font().pixelSize(), 11);
    EXPECT_EQ(window.version->font().pixelSize(), 10);
    EXPECT_EQ(window.cafe->font().pixelSize(), 11);
    EXPECT_EQ(window.cafe->text(), L10n::t(QStringLiteral("☕ Invítame a un café")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Glimmerly \d+\.\d+\.\d+ · Norvik$)"))
                    .match(window.version->text())
                    .hasMatch())
        << window.version->text().toStdString();
}

TEST_F(Settings, TheHelpLineNamesTheDefaultInThisHostsWords) {
    const QString help = window.status->text();
    EXPECT_TRUE(help.contains(QStringLiteral("Shift+Super+X"))) << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("⌘")));
    EXPECT_FALSE(help.contains(QStringLiteral("Ctrl")));
}

// Where the desktop offers no global shortcuts, the recorder stays off and the line under it keeps
// saying where to bind the capture command, each time the window is shown again.
TEST_F(Settings, WithoutShortcutsOfTheDesktopTheLineNamesTheCommandToBind) {
    window.offerNoShortcut(QStringLiteral("/opt/Glimmerly/bin/glimmerly --capture"));
    const QString advice = L10n::t(QStringLiteral("Este escritorio no ofrece atajos globales a las aplicaciones. "
                                                  "Enlaza «%@» en sus propios atajos de teclado."))
                               .replace(QStringLiteral("%@"), QStringLiteral("/opt/Glimmerly/bin/glimmerly --capture"));
    for (const char* when : {"at once", "shown again"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(window.status->text(), advice);
        EXPECT_FALSE(window.recorder->isEnabled());
        recordCtrlAltK();
        EXPECT_TRUE(asked.empty()) << "the recorder took a combination";
        EXPECT_EQ(window.status->text(), advice);
        window.hide();
        window.present();
    }
}

TEST_F(Settings, TheRecorderStartsWithTheStoredShortcut) {
    EXPECT_EQ(Prefs::setShortcut(ctrlAltK), std::nullopt);
    SettingsWindow fresh;
    EXPECT_EQ(fresh.recorder->shortcut, ctrlAltK);
    EXPECT_EQ(fresh.recorder->text(), ctrlAltK.display());
}

TEST_F(Settings, AnAcceptedShortcutIsStoredAndShownInGrey) {
    recordCtrlAltK();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], ctrlAltK);
    EXPECT_EQ(Prefs::shortcut(), ctrlAltK);
    EXPECT_EQ(window.status->text(),
              L10n::t(QStringLiteral("Guardado: %@")).replace(QStringLiteral("%@"), QStringLiteral("Ctrl+Alt+K")));
    EXPECT_NE(statusColor().rgb(), QColor(255, 59, 48).rgb());
}

TEST_F(Settings, ARefusedShortcutIsNotStoredAndShownInRed) {
    answer = false;
    recordCtrlAltK();
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/Glimmerly/Glimmerly.ini")));
    EXPECT_EQ(window.status->text(), L10n::t(QStringLiteral("Ese atajo lo usa otra app. Prueba otro.")));
    EXPECT_EQ(statusColor(), QColor(255, 59, 48));
    EXPECT_EQ(window.recorder->text(), ctrlAltK.display()) << "the recorder shows what was pressed";
}

// The store's folder taken by a plain file stops every writer, root too.
TEST_F(Settings, AShortcutThatCannotBeStoredIsShownInRedWithTheReason) {
    QFile blocker(home.path() + QStringLiteral("/Glimmerly"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    recordCtrlAltK();
    EXPECT_EQ(window.status->text(),
              L10n::t(QStringLiteral("No se pudo guardar el atajo: %@"))
                  .replace(QStringLiteral("%@"), QString::fromLocal8Bit(std::strerror(ENOTDIR))));
    EXPECT_EQ(statusColor(), QColor(255, 59, 48));
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
}

TEST_F(Settings, WithoutADelegateNothingIsStored) {
    window.onShortcut = nullptr;
    recordCtrlAltK();
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
    EXPECT_EQ(statusColor(), QColor(255, 59, 48));
}

TEST_F(Settings, RecordingIsReportedWhateverTheOutcome) {
    std::vector<bool> listening;
    window.onRecording = [&](bool on) { listening.push_back(on); };
    recordCtrlAltK();
    answer = false;
    recordCtrlAltK();
    QTest::mouseClick(window.recorder, Qt::LeftButton);
    press(window.recorder, KEY_ESC, Qt::Key_Escape);
    EXPECT_EQ(listening, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(Settings, TheLoginBoxShowsTheRealStatusAfterEachChange) {
    EXPECT_FALSE(window.loginBox->isChecked());
    window.loginBox->click();
    EXPECT_TRUE(window.loginBox->isChecked());
    EXPECT_TRUE(QFile::exists(autostartFile()));
    window.loginBox->click();
    EXPECT_FALSE(window.loginBox->isChecked());
    EXPECT_FALSE(QFile::exists(autostartFile()));

    // A file where the autostart folder belongs: the desktop refuses the entry, the box stays off.
    ASSERT_TRUE(QDir(home.path()).rmdir(QStringLiteral("autostart")));
    QFile blocker(home.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window.loginBox->click();
    EXPECT_FALSE(window.loginBox->isChecked());
}

TEST_F(Settings, ShowingItAgainReadsTheLoginStatusAfresh) {
    window.hide();
    EXPECT_EQ(Prefs::setLaunchAtLogin(true), std::nullopt);
    window.present();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.loginBox->isChecked());
}

// The saving section shows and stores what the user sets: the folder chosen, a pattern once it is
// typed (the default's own words as the placeholder), and the box.
TEST_F(Settings, TheSavingSectionStoresWhatIsSet) {
    EXPECT_EQ(window.folderButton->toolTip(), Prefs::defaultSaveFolder());
    EXPECT_EQ(window.nameField->text(), QString());
    EXPECT_EQ(window.nameField->placeholderText(), Prefs::defaultNamePattern());
    EXPECT_FALSE(window.askBox->isChecked());

    // The button opens the chooser in the saving folder; the folder chosen there is stored.
    const QString folder = home.path() + QStringLiteral("/Capturas");
    ASSERT_TRUE(QDir().mkpath(folder));
    window.folderButton->click();
    QFileDialog* chooser = window.findChild<QFileDialog*>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->directory().absolutePath(), QDir(Prefs::defaultSaveFolder()).absolutePath());
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    chooser->selectFile(folder);
    static_cast<QDialog*>(chooser)->accept();
    EXPECT_EQ(Prefs::saveFolder(), folder);
    EXPECT_EQ(window.folderButton->toolTip(), folder);

    window.nameField->setFocus();
    QTest::keyClicks(window.nameField, QStringLiteral("shot-%n.webp"));
    QTest::keyClick(window.nameField, Qt::Key_Return);
    EXPECT_EQ(Prefs::namePattern(), QStringLiteral("shot-%n.webp"));

    window.askBox->click();
    EXPECT_TRUE(Prefs::saveWithoutAsking());
    window.askBox->click();
    EXPECT_FALSE(Prefs::saveWithoutAsking());

    // Emptied, the line gives the default back.
    window.nameField->clear();
    QTest::keyClick(window.nameField, Qt::Key_Return);
    EXPECT_EQ(Prefs::namePattern(), Prefs::defaultNamePattern());
}

// A "/" would write outside the folder: it shows in red as it is typed, and is never stored.
TEST_F(Settings, APatternWithASlashIsRefusedInRedAndNotStored) {
    const QString help = window.saveStatus->text();
    window.nameField->setFocus();
    QTest::keyClicks(window.nameField, QStringLiteral("../shot"));
    EXPECT_EQ(window.saveStatus->palette().color(QPalette::WindowText), QColor(255, 59, 48));
    EXPECT_EQ(window.saveStatus->text(), *Prefs::namePatternProblem(QStringLiteral("/")));
    QTest::keyClick(window.nameField, Qt::Key_Return);
    EXPECT_EQ(Prefs::namePattern(), Prefs::defaultNamePattern());
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/Glimmerly/Glimmerly.ini")));

    window.nameField->selectAll();
    QTest::keyClicks(window.nameField, QStringLiteral("shot"));
    EXPECT_EQ(window.saveStatus->text(), help) << "the help line again once the pattern is usable";
    EXPECT_NE(window.saveStatus->palette().color(QPalette::WindowText), QColor(255, 59, 48));
}
