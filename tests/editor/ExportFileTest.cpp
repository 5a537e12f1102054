#include "editor/ExportFile.h"

#include "editor/Saving.h"
#include "l10n/L10n.h"
#include "settings/Prefs.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// The name the save dialog proposes unless the user set a pattern: the localized word, a space, the
// local date and time with dots between the time fields (colons are awkward in file names), ".png".
TEST(ExportFileTest, DefaultNameUsesDotsBetweenTheTimeFields) {
    const QDateTime when(QDate(2025, 3, 7), QTime(9, 41, 5));
    EXPECT_EQ(Saving::fileName(Prefs::defaultNamePattern(), when, 1), L10n::t("Captura") + " 2025-03-07 09.41.05.png");
}

TEST(ExportFileTest, WritesTheWholeFileOrReportsWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Captura.png");
    EXPECT_EQ(ExportFile::writeFile(path, "first"), std::nullopt);
    EXPECT_EQ(ExportFile::writeFile(path, "second"), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");

    // A folder nobody may create files in; root ignores permission bits, procfs refuses everyone.
    std::vector<QString> refused{"/proc/Captura.png", dir.filePath("missing/Captura.png")};
    QTemporaryDir readOnly;
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (geteuid() != 0) refused.push_back(readOnly.filePath("Captura.png"));
    for (const QString& target : refused) {
        const std::optional<QString> reason = ExportFile::writeFile(target, "png");
        ASSERT_TRUE(reason.has_value()) << target.toStdString();
        EXPECT_FALSE(reason->isEmpty()) << target.toStdString();
        EXPECT_FALSE(QFile::exists(target));
    }
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ExportFileTest, SaveDialogOffersItsFormatsAndReportsTheChosenFile) {
    QTemporaryDir dir;
    QWidget overlay;
    std::vector<QString> chosen;
    QFileDialog* dialog = ExportFile::openSaveDialog(&overlay, dir.path(), "Captura 2025-03-07 09.41.05.png",
                                                     [&](const QString& path) { chosen.push_back(path); });
    EXPECT_TRUE(dialog->isVisible()) << "open() shows it without blocking";
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // WebP comes from Qt's image-format plugins, which the project installs.
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"PNG (*.png)", "JPEG (*.jpg *.jpeg)", "WebP (*.webp)"}));
    EXPECT_EQ(dialog->defaultSuffix(), "png");
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::BypassWindowManagerHint) << "a window the manager frames";
    ASSERT_TRUE(dialog->findChild<QLineEdit*>("fileNameEdit"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->completer(), nullptr);
    EXPECT_EQ(dialog->selectedFiles().value(0), dir.filePath("Captura 2025-03-07 09.41.05.png"));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], dir.filePath("Captura 2025-03-07 09.41.05.png"));

    chosen.clear();
    ExportFile::openSaveDialog(&overlay, dir.path(), "x.png", [&](const QString& p) { chosen.push_back(p); })->reject();
    EXPECT_TRUE(chosen.empty()) << "cancel reports nothing";
}

// Choosing a filter changes the extension of the name to that format's; a name without a known
// extension gets the chosen filter's.
TEST(ExportFileTest, SaveDialogNamesTheFileInTheChosenFormat) {
    QTemporaryDir dir;
    QWidget overlay;
    std::vector<QString> chosen;
    const auto open = [&] {
        return ExportFile::openSaveDialog(&overlay, dir.path(), "Captura.png",
                                          [&](const QString& p) { chosen.push_back(p); });
    };
    const auto chooseFilter = [](QFileDialog* dialog, int index) {
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(types);
        types->setCurrentIndex(index);
        emit types->activated(index);
    };
    QFileDialog* dialog = open();
    chooseFilter(dialog, 1);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "Captura.jpg");
    static_cast<QDialog*>(dialog)->accept();
    dialog = open();
    chooseFilter(dialog, 2);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("notes.v2");
    static_cast<QDialog*>(dialog)->accept();
    dialog = open();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("b.JPEG");
    chooseFilter(dialog, 0);
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(QStringList(chosen.begin(), chosen.end()).join(' ').toStdString(),
              QStringList({dir.filePath("Captura.jpg"), dir.filePath("notes.v2.webp"), dir.filePath("b.png")})
                  .join(' ')
                  .toStdString());
}

// The typed name as it stands, quotes included; an existing file only after Yes to the question,
// which shows above the overlays like the dialog.
TEST(ExportFileTest, SaveDialogTakesTheTypedNameAndAsksBeforeReplacing) {
    QTemporaryDir dir;
    QWidget overlay;
    std::vector<QString> chosen;
    const auto open = [&] {
        return ExportFile::openSaveDialog(&overlay, dir.path(), "x.png",
                                          [&](const QString& p) { chosen.push_back(p); });
    };
    QFileDialog* dialog = open();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("a\"b");
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_EQ(chosen, std::vector<QString>{dir.filePath("a\"b.png")}) << "the suffix is added, the quote kept";

    chosen.clear();
    QFile existing(dir.filePath("old.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        dialog = open();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("old.png");
        static_cast<QDialog*>(dialog)->accept();
        QMessageBox* question = dialog->findChild<QMessageBox*>();
        ASSERT_TRUE(question) << "no replace question";
        EXPECT_FALSE(question->windowFlags() & Qt::BypassWindowManagerHint) << "a window the manager frames";
        EXPECT_TRUE(question->text().contains("old.png"));
        EXPECT_TRUE(chosen.empty());
        question->button(answer)->click();
        EXPECT_EQ(dialog->isVisible(), answer == QMessageBox::No) << "No keeps the dialog for another name";
        if (answer == QMessageBox::No) dialog->reject();
    }
    EXPECT_EQ(chosen, std::vector<QString>{dir.filePath("old.png")});
}

TEST(ExportFileTest, FailureAlertNamesTheFileAndTheReasonAboveTheOverlay) {
    QWidget overlay;
    QMessageBox* box = ExportFile::showSaveFailure(&overlay, "/proc/Captura.png", "Permission denied");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), L10n::t("No se pudo guardar la captura"));
    EXPECT_TRUE(box->informativeText().startsWith("/proc/Captura.png: Permission denied\n\n"));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    box->close();
}

TEST(ExportFileTest, PrintFitsOnePageCentredAndNeverEnlarges) {
    const QSizeF page(800, 1000);  // at 96 dots per inch: the desktop's own size
    EXPECT_EQ(ExportFile::printTarget({200, 100}, page, 96), QRectF(300, 450, 200, 100));
    EXPECT_EQ(ExportFile::printTarget({200, 100}, page, 192), QRectF(200, 400, 400, 200));
    EXPECT_EQ(ExportFile::printTarget({1600, 1000}, page, 96), QRectF(0, 250, 800, 500));
    EXPECT_EQ(ExportFile::printTarget({400, 4000}, page, 96), QRectF(350, 0, 100, 1000));
}

TEST(ExportFileTest, PrintsOnePage) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    QImage image(4000, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(ExportFile::printTo(printer, image));
    QFile pdf(dir.filePath("out.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 1);
}
