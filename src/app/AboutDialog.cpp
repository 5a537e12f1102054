#include "app/AboutDialog.h"

#include "app/TrayIcon.h"
#include "ui/OpenAddress.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Sizes in points: the name, the texts, and the small gap above the coffee link.
constexpr int nameSize = 15;
constexpr int textSize = 11;
constexpr int iconSize = 64;
// The year and the publisher of the rights line.
constexpr const char* rightsLine = "© 2026 Norvik";

QString lookup(Lang lang, const char* key) {
    return L10n::lookup(L10n::extra(), L10n::table(), lang, QString::fromUtf8(key));
}

// The menu item's text without its closing ellipsis, as the dialog's title.
QString titleFrom(QString item) {
    while (item.endsWith(u'…') || item.endsWith(u' ')) item.chop(1);
    return item;
}

QString link(const QUrl& url, const QString& text) {
    return QStringLiteral("<a href=\"%1\" style=\"font-weight:500\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

QLabel* centred(const QString& text, int size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(size);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    return label;
}

}  // namespace

AboutTexts AboutTexts::forLanguage(Lang lang, const QUrl& base) {
    AboutTexts texts;
    texts.title = titleFrom(lookup(lang, "Acerca de Glimmerly…"));
    texts.description = lookup(lang, "Capturas de pantalla rápidas.\nTus capturas no salen de tu ordenador.");
    texts.web = L10n::webFor(lang, base);
    texts.host = texts.web.host();
    texts.legalText = lookup(lang, "Aviso legal");
    texts.legal = L10n::legalFor(lang, base);
    texts.coffeeText = lookup(lang, "☕ Invítame a un café");
    texts.coffee = L10n::cafeFor(base);
    texts.rights = QString::fromUtf8(rightsLine);
    texts.close = lookup(lang, "Cerrar");
    return texts;
}

AboutTexts AboutTexts::current() {
    AboutTexts texts;
    texts.title = titleFrom(L10n::t(QStringLiteral("Acerca de Glimmerly…")));
    texts.description =
        L10n::t(QStringLiteral("Capturas de pantalla rápidas.\nTus capturas no salen de tu ordenador."));
    texts.web = L10n::web();
    texts.host = texts.web.host();
    texts.legalText = L10n::t(QStringLiteral("Aviso legal"));
    texts.legal = L10n::legal();
    texts.coffeeText = L10n::t(QStringLiteral("☕ Invítame a un café"));
    texts.coffee = L10n::cafe();
    texts.rights = QString::fromUtf8(rightsLine);
    texts.close = L10n::t(QStringLiteral("Cerrar"));
    return texts;
}

AboutDialog::AboutDialog(const AboutTexts& texts, QWidget* parent) : QDialog(parent) {
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 18);
    layout->setSpacing(4);

    auto* icon = new QLabel(this);
    icon->setPixmap(TrayIcon::make().pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addWidget(centred(QStringLiteral("Glimmerly"), nameSize, QFont::Bold, this));
    layout->addWidget(centred(QStringLiteral(GLIMMERLY_VERSION), textSize, QFont::Normal, this));
    layout->addSpacing(8);

    descriptionLabel = centred(texts.description, textSize, QFont::Normal, this);
    QPalette secondary = descriptionLabel->palette();
    secondary.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    descriptionLabel->setPalette(secondary);
    layout->addWidget(descriptionLabel);
    layout->addSpacing(8);

    const QString dot = QStringLiteral("&nbsp;&nbsp;&nbsp;·&nbsp;&nbsp;&nbsp;");
    linksLabel = centred((texts.host.isEmpty() ? QString() : link(texts.web, texts.host) + dot)
                             + link(texts.legal, texts.legalText),
                         textSize, QFont::Normal, this);
    layout->addWidget(linksLabel);
    layout->addSpacing(6);
    coffeeLabel = centred(link(texts.coffee, texts.coffeeText), textSize, QFont::Normal, this);
    layout->addWidget(coffeeLabel);
    for (QLabel* label : {linksLabel, coffeeLabel}) {
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(label, &QLabel::linkActivated, this,
                [this](const QString& address) { OpenAddress::open(QUrl(address), this); });
    }
    layout->addSpacing(8);
    QLabel* rights = centred(texts.rights, textSize - 1, QFont::Normal, this);
    rights->setPalette(secondary);
    layout->addWidget(rights);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(texts.close, QDialogButtonBox::RejectRole);
    close->setDefault(true);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::centreUnderPointer() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    adjustSize();
    if (screen) move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}
