#include "platform/XdgAutostart.h"

#include "platform/LoginItem.h"
#include "platform/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    LoginItem::setEnabled(true);
    EXPECT_TRUE(LoginItem::enabled());
    const QByteArray entry = readEntry();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Glimmerly\n"));
    EXPECT_EQ(XdgAutostart::firstExecArgument(execOf(entry)), QCoreApplication::applicationFilePath());
    EXPECT_EQ(validatorRemarks(entry), QString());

    LoginItem::setEnabled(false);
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(LoginItem::enabled());
    LoginItem::setEnabled(false);
    EXPECT_FALSE(LoginItem::enabled());
}

TEST_F(XdgAutostartTest, TheStatusIsReadFromTheFileEveryTime) {
    LoginItem::setEnabled(true);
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

    LoginItem::setEnabled(true);
    EXPECT_TRUE(LoginItem::enabled());
}

TEST_F(XdgAutostartTest, AnUnwritableFolderIsSwallowed) {
    QFile blocker(home.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LoginItem::setEnabled(true);
    EXPECT_FALSE(LoginItem::enabled());
    LoginItem::setEnabled(false);
    EXPECT_FALSE(LoginItem::enabled());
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
