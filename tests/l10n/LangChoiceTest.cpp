#include "l10n/L10n.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    const char* name;
    QString forced;
    QStringList preferred;
    Lang expected;
};

TEST(LangChoiceTest, ForcedCodeThenPreferredLanguagesThenEnglish) {
    const ChoiceCase cases[] = {
        {"forced de wins over the system", "de", {"fr-FR", "en-US"}, Lang::de},
        {"forced es", "es", {"en-GB"}, Lang::es},
        {"forced code is case-sensitive", "DE", {"fr-FR"}, Lang::fr},
        {"unknown forced code is ignored", "xx", {"it-IT"}, Lang::it},
        {"forced region form is ignored", "es-ES", {"pt-PT"}, Lang::pt},
        {"empty forced code", "", {"de-DE"}, Lang::de},
        {"first matching language wins", "", {"ja-JP", "fr-CA", "en-US"}, Lang::fr},
        {"no matching language", "", {"ja-JP", "zh-Hans"}, Lang::en},
        {"upper-case identifier", "", {"PT-br"}, Lang::pt},
        {"underscore form", "", {"en_US"}, Lang::en},
        {"British English", "", {"en-GB"}, Lang::en},
        {"bare code", "", {"it"}, Lang::it},
        {"C locale", "", {"C"}, Lang::en},
        {"one-letter identifier", "", {"e"}, Lang::en},
        {"empty list", "", {}, Lang::en},
        {"Spanish from the system", "", {"es-419"}, Lang::es},
    };
    for (const ChoiceCase& c : cases) EXPECT_EQ(L10n::chooseLang(c.forced, c.preferred), c.expected) << c.name;
}

TEST(LangChoiceTest, CodesConvertOnlyByExactEquality) {
    for (Lang language : {Lang::es, Lang::en, Lang::it, Lang::fr, Lang::de, Lang::pt})
        EXPECT_EQ(L10n::langFromCode(L10n::code(language)), language);
    for (const char* text : {"EN", "En", "en-GB", " en", "", "e", "eng"})
        EXPECT_EQ(L10n::langFromCode(QString::fromUtf8(text)), std::nullopt) << text;
}

struct ProcessCase {
    QStringList environment;
    QString expectedCode;
};

// Starts the probe program with only the listed language variables set and returns what it chose.
QStringList probe(const QStringList& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GLIMMERLY_IDIOMA", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        env.remove(QString::fromLatin1(name));
    for (const QString& assignment : environment)
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GLIMMERLY_L10N_PROBE), {});
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(u' ');
}

TEST(LangChoiceTest, ProcessFollowsTheEnvironment) {
    const ProcessCase cases[] = {
        {{"GLIMMERLY_IDIOMA=de", "LANG=fr_FR.UTF-8"}, "de"},
        {{"GLIMMERLY_IDIOMA=DE", "LANG=fr_FR.UTF-8"}, "fr"},
        {{"GLIMMERLY_IDIOMA=xx", "LANGUAGE=ja:pt_BR"}, "pt"},
        {{"LANGUAGE=ja_JP:fr_CA:en_US"}, "fr"},
        {{"LC_MESSAGES=it_IT.UTF-8", "LANG=de_DE.UTF-8"}, "it"},
        {{"LC_ALL=pt_PT.UTF-8", "LANG=de_DE.UTF-8"}, "pt"},
        {{"LANG=es_ES.UTF-8"}, "es"},
        {{"LC_ALL=C"}, "en"},
        {{}, "en"},
    };
    for (const ProcessCase& c : cases) {
        const QStringList answer = probe(c.environment);
        ASSERT_FALSE(answer.isEmpty()) << "the probe did not run: " << GLIMMERLY_L10N_PROBE;
        EXPECT_EQ(answer.first(), c.expectedCode) << c.environment.join(u' ').toStdString();
    }
}

TEST(LangChoiceTest, ProcessValuesMatchTheChosenLanguage) {
    const QString base = QStringLiteral(GLIMMERLY_WEB_BASE);
    EXPECT_EQ(probe({"GLIMMERLY_IDIOMA=de"}),
              QStringList({"de", base + "de/", base + "de/aviso-legal", base + "cafe", "Schließen"}));
    EXPECT_EQ(probe({"GLIMMERLY_IDIOMA=es"}), QStringList({"es", base, base + "aviso-legal", base + "cafe", "Cerrar"}));
}

}  // namespace
