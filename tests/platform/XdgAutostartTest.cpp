#include "platform/XdgAutostart.h"

#include "platform/LoginItem.h"
#include "platform/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class XdgAutostartTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};

    QString entryFile() const { return home.path() + QStringLiteral("/autostart/glimmerly.desktop"); }

    void writeEntry(const QByteArray& text) const {
        QDir().mkpath(home.path() + QStringLiteral("/autostart"));
        QFile file(entryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray readEntry() const {
        QFile file(entryFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString execOf(const QByteArray& entry) {
        for (const QByteArray& line : entry.split('\n'))
            if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
        return {};
    }

    // desktop-file-validate's verdict on an entry: empty when it accepts it without a remark.
    QString validatorRemarks(const QByteArray& entry) const {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (tool.isEmpty())
            return QStringLiteral("desktop-file-validate is missing (Debian package desktop-file-utils)");
        const QString path = home.path() + QStringLiteral("/checked.desktop");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size())
            return QStringLiteral("cannot write ") + path;
        file.close();
        QProcess validator;
        validator.start(tool, {path});
        validator.waitForFinished();
        const QString output = QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
        if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(validator.exitCode()).arg(output);
        return output.trimmed();
    }
};

// Paths a user can really have, each with a character that the Exec rules treat specially.
const char16_t* const awkwardPaths[] = {
    u"/usr/bin/glimmerly",          u"/opt/My Apps/glimmerly",    u"/home/ana/\"quoted\"/glimmerly",
    u"/home/ana/`tick`/glimmerly",  u"/home/ana/$HOME/glimmerly", u"/home/ana/back\\slash/glimmerly",
    u"/home/ana/100%/glimmerly %f", u"/home/ana/it's/glimmerly",  u"/home/ana/Imágenes/glimmerly",
    u"/home/ana/a;b=c#d/glimmerly",
};

}  // namespace

TEST_F(XdgAutostartTest, TheEntryLivesInTheConfigHome) {
    EXPECT_EQ(XdgAutostart::entryPath(), entryFile());
    const ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(XdgAutostart::entryPath(), QDir::homePath() + QStringLiteral("/.config/autostart/glimmerly.desktop"));
    const ScopedEnv unset("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(XdgAutostart::entryPath(), QDir::homePath() + QStringLiteral("/.config/autostart/glimmerly.desktop"));
}

TEST_F(XdgAutostartTest, EnablingWritesAnEntryForThisProgramAndDisablingRemovesIt) {
    EXPECT_FALSE(LoginItem::enabled());
    EXPECT_EQ(LoginItem::setEnabled(true), std::nullopt);
    EXPECT_TRUE(LoginItem::enabled());
    const QByteArray entry = readEntry();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Glimmerly\n"));
    EXPECT_EQ(XdgAutostart::firstExecArgument(execOf(entry)), QCoreApplication::applicationFilePath());
    EXPECT_EQ(validatorRemarks(entry), QString());

    EXPECT_EQ(LoginItem::setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(LoginItem::enabled());
    EXPECT_EQ(LoginItem::setEnabled(false), std::nullopt);
    EXPECT_FALSE(LoginItem::enabled());
}

TEST_F(XdgAutostartTest, TheStatusIsReadFromTheFileEveryTime) {
    EXPECT_EQ(LoginItem::setEnabled(true), std::nullopt);
    QFile::remove(entryFile());
    EXPECT_FALSE(LoginItem::enabled());

    const QByteArray base = "[Desktop Entry]\nType=Application\nName=Glimmerly\nExec=glimmerly\n";
    writeEntry(base);
    EXPECT_TRUE(LoginItem::enabled());
    writeEntry(base + "Hidden=true\n");
    EXPECT_FALSE(LoginItem::enabled());
    writeEntry(base + "Hidden = false\n");
    EXPECT_TRUE(LoginItem::enabled());
    writeEntry(base + "X-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(LoginItem::enabled());
    writeEntry("[Other Group]\nExec=glimmerly\n");
    EXPECT_FALSE(LoginItem::enabled());
    writeEntry("[Desktop Entry]\nExec=glimmerly\n[Desktop Action x]\nHidden=true\n");
    EXPECT_TRUE(LoginItem::enabled());
    writeEntry("");
    EXPECT_FALSE(LoginItem::enabled());

    EXPECT_EQ(LoginItem::setEnabled(true), std::nullopt);
    EXPECT_TRUE(LoginItem::enabled());
}

TEST_F(XdgAutostartTest, AChangeThatCannotBeMadeSaysWhy) {
    QFile blocker(home.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::optional<QString> refused = LoginItem::setEnabled(true);
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->isEmpty());
    EXPECT_FALSE(LoginItem::enabled());
    EXPECT_EQ(LoginItem::setEnabled(false), std::nullopt) << "no entry: nothing to remove";

    // Nor where no one may make a folder, root included.
    const ScopedEnv elsewhere("XDG_CONFIG_HOME", "/proc/self");
    EXPECT_NE(LoginItem::setEnabled(true), std::nullopt);
}

TEST(XdgAutostartQuotingTest, ReservedCharactersAreEscapedTwice) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/usr/bin/glimmerly", u"\"/usr/bin/glimmerly\""},
        {u"/opt/My Apps/glimmerly", u"\"/opt/My Apps/glimmerly\""},
        {u"/a\"b", u"\"/a\\\\\"b\""},
        {u"/a`b", u"\"/a\\\\`b\""},
        {u"/a$b", u"\"/a\\\\$b\""},
        {u"/a\\b", u"\"/a\\\\\\\\b\""},
        {u"/a%b", u"\"/a%%b\""},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(XdgAutostart::quoteExecArgument(QString::fromUtf16(path)), QString::fromUtf16(exec));
}

TEST_F(XdgAutostartTest, AwkwardPathsRoundTripAndPassTheValidator) {
    for (const char16_t* raw : awkwardPaths) {
        const QString path = QString::fromUtf16(raw);
        const QByteArray entry = XdgAutostart::entryFor(path);
        EXPECT_EQ(XdgAutostart::firstExecArgument(execOf(entry)), path);
        EXPECT_EQ(validatorRemarks(entry), QString()) << entry.constData();
    }
}

TEST(XdgAutostartQuotingTest, ExecValuesWrittenByOthersAreRead) {
    const std::pair<const char16_t*, std::optional<QString>> cases[] = {
        {u"glimmerly", QStringLiteral("glimmerly")},
        {u"/usr/bin/glimmerly --capture", QStringLiteral("/usr/bin/glimmerly")},
        {u"\"/opt/a b/glimmerly\" %U", QStringLiteral("/opt/a b/glimmerly")},
        {u"/opt/a\\sb", QStringLiteral("/opt/a")},
        {u"\"/a\\$b\"", QStringLiteral("/a$b")},
        {u"\"unterminated", std::nullopt},
        {u"\"/a\\qb\"", std::nullopt},
        {u"/a$b", std::nullopt},
        {u"%f", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& [exec, program] : cases)
        EXPECT_EQ(XdgAutostart::firstExecArgument(QString::fromUtf16(exec)), program)
            << QString::fromUtf16(exec).toStdString();
}

namespace {

// A file tree that holds copies of glimmerly the way a build, a system install and a bundle lay
// them out, and a home folder.
class XdgAutostartLauncherTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    ScopedEnv homeVariable{"HOME", (root.path() + QStringLiteral("/home/ana")).toUtf8()};

    // <prefix>/bin/glimmerly, with the installed desktop entry beside it when installed.
    QString copyAt(const QString& prefix, bool installed) const {
        const QString dir = root.path() + prefix;
        QDir().mkpath(dir + QStringLiteral("/bin"));
        QFile program(dir + QStringLiteral("/bin/glimmerly"));
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        program.setPermissions(program.permissions() | QFile::ExeOwner | QFile::ExeUser);
        if (installed) {
            QDir().mkpath(dir + QStringLiteral("/share/applications"));
            QFile entry(dir + QStringLiteral("/share/applications/app.glimmerly.Glimmerly.desktop"));
            EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
        }
        return program.fileName();
    }
};

}  // namespace

TEST_F(XdgAutostartLauncherTest, InstalledCopiesAreNamedSoThatTheEntrySurvivesUpdates) {
    const QString build = copyAt(QStringLiteral("/src/glimmerly/build"), false);
    const QString system = copyAt(QStringLiteral("/usr"), true);
    const QString other = copyAt(QStringLiteral("/opt/My Apps"), true);
    const QString bundle = copyAt(QStringLiteral("/home/ana/.local/opt/Glimmerly"), true);
    const auto path = [&](std::initializer_list<QString> programs) {
        QStringList dirs;
        for (const QString& p : programs) dirs << QFileInfo(p).absolutePath();
        return (dirs.join(u':') + QStringLiteral(":/nonexistent")).toUtf8();
    };
    struct Case {
        const char* what;
        QString program;
        QByteArray path;
        QString launcher;
    };
    const Case cases[] = {
        {"a build tree names itself", build, path({build}), build},
        {"a system install on PATH is named by its name", system, path({system}), QStringLiteral("glimmerly")},
        {"a system install off PATH names itself", system, path({}), system},
        {"another glimmerly first on PATH", system, path({other, system}), system},
        {"another prefix on PATH", other, path({other}), QStringLiteral("glimmerly")},
        {"the bundle, even on PATH", bundle, path({bundle}), bundle},
        {"the bundle off PATH", bundle, path({}), bundle},
    };
    for (const Case& c : cases) {
        const ScopedEnv pathVariable("PATH", c.path);
        EXPECT_EQ(XdgAutostart::launcherFor(c.program), c.launcher) << c.what;
    }
}

// The template installed for administrators is the entry the program writes for a system install.
TEST(XdgAutostartTemplateTest, TheInstalledTemplateIsTheProgramsOwnEntry) {
    QFile file(QStringLiteral(GLIMMERLY_SOURCE_DIR "/data/glimmerly-autostart.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(file.readAll(), XdgAutostart::entryFor(QStringLiteral("glimmerly")));
}
