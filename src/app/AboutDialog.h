#pragma once

#include "l10n/L10n.h"

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;

// What the about dialog says, in one language: the description, the website's host with its link,
// the legal notice and the coffee link, and the rights line.
struct AboutTexts {
    QString title;
    QString description;
    QString host;  // empty when the address has none
    QUrl web;
    QString legalText;
    QUrl legal;
    QString coffeeText;
    QUrl coffee;
    QString rights;
    QString close;

    // The interface language's texts and addresses.
    static AboutTexts current();
    // Any language's, for a website at base (an absolute address ending in "/").
    static AboutTexts forLanguage(Lang lang, const QUrl& base);
};

// The about dialog: Glimmerly's name and version, a short description and three links to the
// website, which open in the browser. Not modal; closed with its button or Escape.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const AboutTexts& texts, QWidget* parent = nullptr);

    // Centres the dialog on the display under the pointer (the primary display when none is).
    void centreUnderPointer();

    // The labels, for tests: the description, the host and legal links, and the coffee link.
    QLabel* descriptionLabel = nullptr;
    QLabel* linksLabel = nullptr;
    QLabel* coffeeLabel = nullptr;
};
