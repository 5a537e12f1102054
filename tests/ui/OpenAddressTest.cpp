// An address the desktop cannot open. Qt's offscreen platform, on which these tests run, has no
// browser to hand an address to, as a desktop without one (or without xdg-open) has none.
#include "ui/OpenAddress.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(OpenAddressTest, WithoutABrowserTheAddressIsShownAndCopied) {
    qputenv("GLIMMERLY_IDIOMA", "en");
    const QUrl address(QStringLiteral("https://glimmerly.example/en/legal"));
    QGuiApplication::clipboard()->clear();
    QString shown, title;
    bool selectable = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            shown = box->informativeText();
            title = box->text();
            selectable = box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Copy")) b->click();
        }
    });
    OpenAddress::open(address);
    EXPECT_EQ(title, QStringLiteral("Couldn't open the address"));
    EXPECT_TRUE(shown.endsWith(address.toString())) << shown.toStdString();
    EXPECT_TRUE(selectable);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address.toString());
}
