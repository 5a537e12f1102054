#include "platform/ReduceMotion.h"

#include "platform/HostBackend.h"
#include "platform/XdgPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

// gsettings answers in a few milliseconds; a hung D-Bus session must not hold up the editor.
constexpr int gsettingsTimeoutMs = 1000;

std::optional<bool> fromKdeGlobals() {
    const QString path = XdgPaths::configHome() + QStringLiteral("/kdeglobals");
    if (!QFileInfo::exists(path)) return std::nullopt;
    const QSettings file(path, QSettings::IniFormat);
    bool ok = false;
    const double factor = file.value(QStringLiteral("KDE/AnimationDurationFactor")).toString().toDouble(&ok);
    if (!ok) return std::nullopt;
    return factor == 0.0;
}

std::optional<bool> fromGnome() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("enable-animations")});
    if (!process.waitForFinished(gsettingsTimeoutMs)) {
        process.kill();
        process.waitForFinished(gsettingsTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    const QString word = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (word == QLatin1String("false")) return true;
    if (word == QLatin1String("true")) return false;
    return std::nullopt;
}

}  // namespace

bool ReduceMotion::enabled() {
    if (HostBackend::nullServices()) return false;
    // KDE's own file first on a KDE session, where gsettings, if installed, only knows GNOME's
    // default; elsewhere GNOME's key, then a kdeglobals left by KDE programs.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().contains(QLatin1String("KDE")))
        if (const std::optional<bool> kde = fromKdeGlobals()) return *kde;
    if (const std::optional<bool> gnome = fromGnome()) return *gnome;
    return fromKdeGlobals().value_or(false);
}
