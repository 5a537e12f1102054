// The about dialog in each of the six languages: its texts, its links and where it opens.
#include "app/AboutDialog.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Expected {
    Lang lang;
    const char* title;
    const char* description;  // its first line
    const char* legal;
    const char* legalPath;
    const char* coffee;
};

const Expected languages[] = {
    {Lang::es, "Acerca de Glimmerly", "Capturas de pantalla rápidas.", "Aviso legal", "/aviso-legal",
     "☕ Invítame a un café"},
    {Lang::en, "About Glimmerly", "Quick screenshots.", "Legal notice", "/en/aviso-legal", "☕ Buy me a coffee"},
    {Lang::it, "Informazioni su Glimmerly", "Screenshot al volo.", "Note legali", "/it/aviso-legal",
     "☕ Offrimi un caffè"},
    {Lang::fr, "À propos de Glimmerly", "Des captures d'écran rapides.", "Mentions légales", "/fr/aviso-legal",
     "☕ Offre-moi un café"},
    {Lang::de, "Über Glimmerly", "Schnelle Bildschirmfotos.", "Impressum", "/de/aviso-legal",
     "☕ Spendier mir einen Kaffee"},
    {Lang::pt, "Sobre o Glimmerly", "Capturas de tela rápidas.", "Aviso legal", "/pt/aviso-legal",
     "☕ Me pague um café"},
};

}  // namespace

TEST(AboutDialogTest, EveryLanguageShowsItsTextsAndLinks) {
    const QUrl base(QStringLiteral("https://glimmerly.example/"));
    for (const Expected& e : languages) {
        const std::string which = L10n::code(e.lang).toStdString();
        AboutDialog dialog(AboutTexts::forLanguage(e.lang, base));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(e.title)) << which;
        EXPECT_TRUE(dialog.descriptionLabel->text().startsWith(QString::fromUtf8(e.description))) << which;
        EXPECT_TRUE(dialog.descriptionLabel->text().contains(u'\n')) << which;  // two lines
        const QString links = dialog.linksLabel->text();
        EXPECT_TRUE(links.contains(QStringLiteral(">glimmerly.example</a>"))) << which << links.toStdString();
        EXPECT_TRUE(links.contains(QString::fromUtf8(e.legal).toHtmlEscaped() + QStringLiteral("</a>"))) << which;
        EXPECT_TRUE(links.contains(QStringLiteral("href=\"https://glimmerly.example") + e.legalPath + u'"'))
            << which << links.toStdString();
        EXPECT_TRUE(links.contains(QStringLiteral("·")));
        const QString coffee = dialog.coffeeLabel->text();
        EXPECT_TRUE(coffee.contains(QString::fromUtf8(e.coffee).toHtmlEscaped())) << which << coffee.toStdString();
        EXPECT_TRUE(coffee.contains(QStringLiteral("href=\"https://glimmerly.example/cafe\""))) << which;
        for (QLabel* label : {dialog.linksLabel, dialog.coffeeLabel})
            EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
    }
}

// A link goes to the desktop's browser; the offscreen platform of the tests has none, so the
// address comes back in an alert (whose buttons close it).
TEST(AboutDialogTest, ALinkWithoutABrowserShowsItsAddress) {
    AboutDialog dialog(AboutTexts::forLanguage(Lang::en, QUrl(QStringLiteral("https://glimmerly.example/"))));
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->informativeText();
                box->reject();
            }
    });
    emit dialog.coffeeLabel->linkActivated(QStringLiteral("https://glimmerly.example/cafe"));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("https://glimmerly.example/cafe"))) << shown.toStdString();
}

TEST(AboutDialogTest, AnAddressWithoutAHostShowsOnlyTheLegalNotice) {
    AboutDialog dialog(AboutTexts::forLanguage(Lang::en, QUrl(QStringLiteral("file:///srv/web/"))));
    EXPECT_FALSE(dialog.linksLabel->text().contains(QStringLiteral("·")));
    EXPECT_TRUE(dialog.linksLabel->text().contains(QStringLiteral("Legal notice</a>")));
}
