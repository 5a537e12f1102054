#include "settings/Prefs.h"

#include "platform/LoginItem.h"
#include "platform/ScopedEnv.h"
#include "settings/DefaultsKeys.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrefsTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.path().toUtf8()};

    QString storeFile() const { return home.path() + QStringLiteral("/Glimmerly/Glimmerly.ini"); }

    QByteArray readStore() const {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Stores a value of any type under "shortcut", as another program or a hand edit would.
    void storeRaw(const QVariant& value) const { SettingsStore::open()->setValue(DefaultsKeys::shortcut, value); }

    // The reason a write gives, empty when it gives none.
    static std::string reason(const std::optional<QString>& failure) {
        return failure.value_or(QString()).toStdString();
    }

    void writeStoreText(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Glimmerly")));
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

}  // namespace

TEST_F(PrefsTest, TheStoreLivesInTheConfigHome) {
    EXPECT_EQ(SettingsStore::filePath(), storeFile());
    EXPECT_EQ(SettingsStore::open()->fileName(), storeFile());
}

TEST_F(PrefsTest, FirstLaunchGivesTheDefault) {
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
    EXPECT_FALSE(QFile::exists(storeFile()));
}

TEST_F(PrefsTest, AWrittenShortcutReadsBackAsJsonBytes) {
    const Shortcut shortcut{12, Shortcut::control | Shortcut::option};
    EXPECT_EQ(Prefs::setShortcut(shortcut), std::nullopt);
    EXPECT_EQ(Prefs::shortcut(), shortcut);
    EXPECT_TRUE(readStore().contains(R"x(shortcut="@ByteArray({\"keyCode\":12,\"modifiers\":786432})")x"))
        << readStore().constData();
    const QVariant stored = SettingsStore::open()->value(DefaultsKeys::shortcut);
    EXPECT_EQ(stored.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(stored.toByteArray(), shortcut.toJson());
}

TEST_F(PrefsTest, AChangeByAnotherWriterIsSeenAtTheNextRead) {
    EXPECT_EQ(Prefs::setShortcut({12, Shortcut::command}), std::nullopt);
    writeStoreText(R"x([General]
shortcut="@ByteArray({\"keyCode\":0,\"modifiers\":262144})"
)x");
    EXPECT_EQ(Prefs::shortcut(), (Shortcut{0, Shortcut::control}));
    QFile::remove(storeFile());
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
}

TEST_F(PrefsTest, DamagedValuesReadAsTheDefaultAndStayInPlace) {
    const QVariant cases[] = {
        QStringLiteral(R"({"keyCode":12,"modifiers":0})"),
        QStringList{QStringLiteral("12"), QStringLiteral("0")},
        12,
        true,
        QByteArray(),
        QByteArray("not json"),
        QByteArray(R"([12,0])"),
        QByteArray(R"({"keyCode":12})"),
        QByteArray(R"({"keyCode":"12","modifiers":0})"),
        QByteArray(R"({"keyCode":4294967296,"modifiers":0})"),
        QByteArray(R"({"keyCode":-12,"modifiers":0})"),
        QByteArray(R"({"keyCode":12.5,"modifiers":0})"),
        QByteArray(R"({"keyCode":12,"modifiers":-1})"),
    };
    for (const QVariant& value : cases) {
        storeRaw(value);
        const QByteArray before = readStore();
        EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut()) << before.constData();
        EXPECT_EQ(readStore(), before);
    }
}

TEST_F(PrefsTest, HandWrittenTextsReadAsTheDefault) {
    const QByteArray cases[] = {
        "shortcut=hello",
        R"(shortcut={"keyCode":12,"modifiers":0})",
        "shortcut=@ByteArray(not json)",
        "shortcut=",
    };
    for (const QByteArray& line : cases) {
        writeStoreText("[General]\n" + line + "\n");
        EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut()) << line.constData();
        EXPECT_EQ(readStore(), "[General]\n" + line + "\n");
    }
}

// Decodable, but a combination the recorder would refuse: registered, it would take a key from
// every application on the desktop.
TEST_F(PrefsTest, UnsafeShortcutsReadAsTheDefaultAndStayInPlace) {
    const QByteArray cases[] = {
        R"({"keyCode":0,"modifiers":0})",         // the plain A key
        R"({"keyCode":36,"modifiers":0})",        // plain Return
        R"({"keyCode":125,"modifiers":0})",       // plain down arrow
        R"({"keyCode":0,"modifiers":65536})",     // Caps Lock only
        R"({"keyCode":0,"modifiers":8388608})",   // the Fn bit only
        R"({"keyCode":0,"modifiers":6356992})",   // Caps Lock, numeric pad and help bits, no modifier
        R"({"keyCode":52,"modifiers":1179648})",  // a key code no key of this host carries
        R"({"keyCode":4000,"modifiers":1179648})", R"({"keyCode":127,"modifiers":0})",
    };
    for (const QByteArray& json : cases) {
        storeRaw(json);
        const QByteArray before = readStore();
        EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut()) << json.constData();
        EXPECT_EQ(readStore(), before);
    }
}

TEST_F(PrefsTest, FunctionKeysNeedNoModifierAndStrayBitsAreKept) {
    const Shortcut cases[] = {
        {96, 0},                           // F5
        {122, 0},                          // F1
        {115, 0},                          // Home
        {0, Shortcut::control},            // Ctrl+A
        {7, Shortcut::command | 0x10000},  // Super+X stored with Caps Lock
    };
    for (const Shortcut& shortcut : cases) {
        EXPECT_EQ(Prefs::setShortcut(shortcut), std::nullopt);
        EXPECT_EQ(Prefs::shortcut(), shortcut) << shortcut.toJson().constData();
    }
}

TEST_F(PrefsTest, AWriteReplacesADamagedValue) {
    storeRaw(QByteArray("not json"));
    EXPECT_EQ(Prefs::setShortcut({12, Shortcut::command}), std::nullopt);
    EXPECT_EQ(Prefs::shortcut(), (Shortcut{12, Shortcut::command}));
}

// Qt reports a file it could not parse until the next write; that write is not a failure.
TEST_F(PrefsTest, AWriteOverADamagedFileSucceeds) {
    writeStoreText("[General\nshortcut\n");
    EXPECT_EQ(reason(Prefs::setShortcut({12, Shortcut::command})), "");
    EXPECT_EQ(Prefs::shortcut(), (Shortcut{12, Shortcut::command}));
}

// Root writes through a read-only folder, so the store is made unwritable in ways that stop root too:
// its folder taken by a plain file, and a configuration home under /proc.
TEST_F(PrefsTest, AWriteThatDoesNotReachTheStoreSaysWhy) {
    QFile blocker(home.path() + QStringLiteral("/Glimmerly"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const std::string blocked = std::strerror(ENOTDIR);
    EXPECT_EQ(reason(Prefs::setShortcut({12, Shortcut::command})), blocked);
    EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
    EXPECT_EQ(reason(Prefs::setShapeTipCount(3)), blocked);
    EXPECT_EQ(Prefs::shapeTipCount(), 0);

    const ScopedEnv proc("XDG_CONFIG_HOME", "/proc/self");
    const std::string failure = reason(Prefs::setShortcut({12, Shortcut::command}));
    EXPECT_NE(failure, "") << "reported";
    EXPECT_NE(failure, SettingsStore::filePath().toStdString()) << "a reason of the system, not only the file's name";
}

// A pipe at the store's path would hold every read in its open (the alarm ends a test that hangs so);
// a file far larger than any store would be read whole at every access. Either is moved aside, the
// defaults hold, and the next write makes a store of its own.
TEST_F(PrefsTest, AStoreThatIsNoPlainFileOfSettingsIsMovedAside) {
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Glimmerly")));
    const auto pipe = [&] { ASSERT_EQ(mkfifo(QFile::encodeName(storeFile()).constData(), 0600), 0); };
    const auto huge = [&] {
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(8 << 20));
    };
    for (const auto& make : {std::function<void()>(pipe), std::function<void()>(huge)}) {
        QFile::remove(storeFile() + QStringLiteral(".apartado"));
        make();
        alarm(10);
        EXPECT_EQ(Prefs::shortcut(), Shortcut::defaultShortcut());
        alarm(0);
        EXPECT_TRUE(QFileInfo::exists(storeFile() + QStringLiteral(".apartado"))) << "kept for the user";
        EXPECT_EQ(reason(Prefs::setShortcut({12, Shortcut::command})), "");
        EXPECT_EQ(Prefs::shortcut(), (Shortcut{12, Shortcut::command}));
        EXPECT_TRUE(QFileInfo(storeFile()).isFile());
        QFile::remove(storeFile());
    }
}

TEST_F(PrefsTest, OtherKeysShareTheStore) {
    SettingsStore::open()->setValue(DefaultsKeys::shapeTipCount, 3);
    EXPECT_EQ(Prefs::setShortcut({12, Shortcut::command}), std::nullopt);
    const auto store = SettingsStore::open();
    EXPECT_EQ(store->value(DefaultsKeys::shapeTipCount).toInt(), 3);
    EXPECT_EQ(Prefs::shortcut(), (Shortcut{12, Shortcut::command}));
}

TEST_F(PrefsTest, LaunchAtLoginIsTheAutostartEntry) {
    EXPECT_FALSE(Prefs::launchAtLogin());
    EXPECT_EQ(Prefs::setLaunchAtLogin(true), std::nullopt);
    EXPECT_TRUE(Prefs::launchAtLogin());
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/autostart/glimmerly.desktop")));
    EXPECT_EQ(Prefs::setLaunchAtLogin(false), std::nullopt);
    EXPECT_FALSE(Prefs::launchAtLogin());
}

// The saving settings as a user or a hand edit may leave them: a folder from the home folder, a
// pattern that would reach into other folders or says nothing giving way to the default.
TEST_F(PrefsTest, SavingSettingsReadAsAUserMeansThem) {
    EXPECT_EQ(Prefs::saveFolder(), Prefs::defaultSaveFolder());
    EXPECT_EQ(Prefs::namePattern(), Prefs::defaultNamePattern());
    EXPECT_FALSE(Prefs::saveWithoutAsking());
    EXPECT_EQ(Prefs::lastSaveFolder(), QString());

    const struct {
        const char* stored;
        QString read;
    } folders[] = {
        {"/tmp/shots/", "/tmp/shots"},
        {"~/Shots", QDir::homePath() + "/Shots"},
        {"Shots/../Other", QDir::homePath() + "/Other"},
        {"", Prefs::defaultSaveFolder()},
    };
    for (const auto& f : folders) {
        ASSERT_EQ(Prefs::setSaveFolder(f.stored), std::nullopt);
        EXPECT_EQ(Prefs::saveFolder(), f.read) << f.stored;
    }

    const struct {
        const char* stored;
        bool refused;
    } patterns[] = {{"shot-%n.png", false}, {"../up-%n.png", true}, {"a/b.png", true}, {"a..b.png", false}};
    for (const auto& p : patterns) {
        SettingsStore::open()->setValue(DefaultsKeys::namePattern, QString::fromUtf8(p.stored));
        EXPECT_EQ(Prefs::namePattern(), p.refused ? Prefs::defaultNamePattern() : QString::fromUtf8(p.stored))
            << p.stored;
        EXPECT_EQ(Prefs::namePatternProblem(p.stored).has_value(), p.refused) << p.stored;
    }
    ASSERT_EQ(Prefs::setNamePattern(""), std::nullopt);
    EXPECT_FALSE(SettingsStore::open()->contains(DefaultsKeys::namePattern)) << "an empty pattern stores none";
}
