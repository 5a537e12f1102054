// Every text the program shows must have a row in the string tables. This scans the sources for
// L10n::t() calls with a literal key and checks each key against the tables, so that new code which
// shows a text without adding its row fails here instead of showing Spanish to everyone.
#include "l10n/L10n.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString unescape(QStringView literal) {
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'u' && i + 4 < literal.size()) {
            out += QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            out += next;  // \" \\ \'
    }
    return out;
}

// The literal keys passed to L10n::t(): a plain literal, u"..." (with or without _s), or one wrapped
// in QStringLiteral, QString::fromUtf8 or QLatin1String; adjacent literals are joined as the compiler
// joins them.
QStringList literalKeys(const QString& source) {
    static const QRegularExpression call(
        QStringLiteral(R"re(L10n::t\(\s*(?:(?:QStringLiteral|QString::fromUtf8|QLatin1String|QStringView)\(\s*)?)re"
                       R"re(((?:(?:u8|u|L)?"(?:[^"\\]|\\.)*"\s*)+))re"));
    static const QRegularExpression piece(QStringLiteral(R"re((?:u8|u|L)?"((?:[^"\\]|\\.)*)")re"));
    QStringList keys;
    for (auto calls = call.globalMatch(source); calls.hasNext();) {
        QString key;
        for (auto pieces = piece.globalMatch(calls.next().captured(1)); pieces.hasNext();)
            key += unescape(pieces.next().captured(1));
        keys << key;
    }
    return keys;
}

TEST(TextKeysInSourceTest, ScannerFindsEveryFormOfLiteralKey) {
    const QString source = QStringLiteral(R"src(
        label->setText(L10n::t(QStringLiteral("Lápiz")));
        box.setText(L10n::t(
            QStringLiteral("Capturas de pantalla rápidas.\nTus capturas no salen de tu ordenador.")));
        const QString a = L10n::t(u"Copiar  ⌘C · Intro"_s) + u"  ⌘Z"_s;
        const QString b = L10n::t("Dice \"hola\"");
        const QString c = L10n::t(QString::fromUtf8("Una " "frase"));
        const QString d = L10n::t(key);
        const QString e = L10n::translate(Lang::en, QStringLiteral("No es una llamada a t"));
    )src");
    EXPECT_EQ(literalKeys(source),
              QStringList({QStringLiteral("Lápiz"),
                           QStringLiteral("Capturas de pantalla rápidas.\nTus capturas no salen de tu ordenador."),
                           QStringLiteral("Copiar  ⌘C · Intro"), QStringLiteral("Dice \"hola\""),
                           QStringLiteral("Una frase")}));
}

TEST(TextKeysInSourceTest, EveryLiteralKeyInTheSourcesHasATableRow) {
    const QString root = QStringLiteral(GLIMMERLY_SOURCE_DIR);
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/l10n/L10n.h"))) << "no sources at " << GLIMMERLY_SOURCE_DIR;
    const L10n::Texts& english = L10n::table().at(Lang::en);
    const L10n::Texts& englishExtra = L10n::extra().at(Lang::en);
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        for (const QString& key : literalKeys(QString::fromUtf8(file.readAll())))
            EXPECT_TRUE(english.contains(key) || englishExtra.contains(key))
                << "\"" << key.toStdString() << "\" in " << path.toStdString() << " has no row in the tables";
    }
}

}  // namespace
