#include "platform/XdgAutostart.h"

#include "platform/FileWriter.h"
#include "platform/LoginItem.h"
#include "platform/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace XdgAutostart {
namespace {

const QString entryGroup = QStringLiteral("[Desktop Entry]");

// The escapes of a desktop entry's string values.
QString escapeValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        // Not an escape of string values: left for the quoting rule of Exec to read.
        default:
            out += u'\\';
            out += value[i];
        }
    }
    return out;
}

bool reservedInQuotes(QChar c) { return c == u'"' || c == u'`' || c == u'$' || c == u'\\'; }

// "%%" is a literal percent sign; any other field code has no place in a program path.
std::optional<QString> expandPercent(const QString& argument) {
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            out += argument[i];
        } else if (i + 1 < argument.size() && argument[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The value of key in the [Desktop Entry] group, as written (escapes not yet undone).
std::optional<QString> rawValue(const QByteArray& entry, const QString& key) {
    bool inGroup = false;
    for (const QByteArray& bytes : entry.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inGroup = line == entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// The installation prefix of the copy at `program`, or nothing for a build tree.
std::optional<QString> installedPrefix(const QString& program) {
    const QFileInfo info(program);
    if (info.fileName() != u"glimmerly" || info.absoluteDir().dirName() != u"bin") return std::nullopt;
    const QString prefix = QDir::cleanPath(info.absolutePath() + QStringLiteral("/.."));
    if (!QFileInfo::exists(prefix + QStringLiteral("/share/applications/app.glimmerly.Glimmerly.desktop")))
        return std::nullopt;
    return prefix;
}

bool inside(const QString& path, const QString& folder) {
    const QString base = QDir::cleanPath(folder);
    return path == base || path.startsWith(base + u'/');
}

}  // namespace

QString launcherFor(const QString& program) {
    if (!installedPrefix(program)) return program;
    // The session that starts the entry at login may not have the folders a shell adds to PATH
    // (~/.local/bin, say), so only a copy outside the home folder is named by its bare name.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("glimmerly"));
    const QString canonical = QFileInfo(program).canonicalFilePath();
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == canonical
        && !inside(canonical, QFileInfo(QDir::homePath()).canonicalFilePath()))
        return QStringLiteral("glimmerly");
    return QFileInfo(program).absoluteFilePath();
}

QString entryPath() { return XdgPaths::configHome() + QStringLiteral("/autostart/glimmerly.desktop"); }

QString quoteExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (reservedInQuotes(c)) quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return escapeValue(quoted).replace(u'%', QStringLiteral("%%"));
}

std::optional<QString> firstExecArgument(const QString& exec) {
    const QString value = unescapeValue(exec);
    QString argument;
    qsizetype i = 0;
    if (value.startsWith(u'"')) {
        for (i = 1; i < value.size() && value[i] != u'"'; ++i) {
            if (value[i] == u'\\') {
                if (i + 1 == value.size() || !reservedInQuotes(value[i + 1])) return std::nullopt;
                ++i;
            }
            argument += value[i];
        }
        if (i == value.size()) return std::nullopt;
    } else {
        for (; i < value.size() && value[i] != u' '; ++i) {
            if (reservedInQuotes(value[i])) return std::nullopt;
            argument += value[i];
        }
    }
    if (argument.isEmpty()) return std::nullopt;
    return expandPercent(argument);
}

QByteArray entryFor(const QString& program) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Glimmerly\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quoteExecArgument(program));
    return text.toUtf8();
}

bool entryEnabled(const QByteArray& entry) {
    if (!rawValue(entry, QStringLiteral("Exec"))) return false;
    const auto isFalse = [&](const QString& key) { return rawValue(entry, key) == u"false"; };
    const auto isTrue = [&](const QString& key) { return rawValue(entry, key) == u"true"; };
    return !isTrue(QStringLiteral("Hidden")) && !isFalse(QStringLiteral("X-GNOME-Autostart-enabled"));
}

}  // namespace XdgAutostart

namespace LoginItem {

bool enabled() {
    QFile file(XdgAutostart::entryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    return XdgAutostart::entryEnabled(file.readAll());
}

std::optional<QString> setEnabled(bool on) {
    const QString path = XdgAutostart::entryPath();
    if (!on) {
        QFile entry(path);
        if (!entry.exists() || entry.remove()) return std::nullopt;
        return entry.errorString();
    }
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty()) return QStringLiteral("the program's own path is unknown");
    std::error_code error;
    std::filesystem::create_directories(QFileInfo(path).absolutePath().toStdString(), error);
    if (error) return QString::fromLocal8Bit(error.message());
    return FileWriter::replace(path, XdgAutostart::entryFor(XdgAutostart::launcherFor(program)),
                               {FileWriter::Target::own, 0644, false});
}

}  // namespace LoginItem
