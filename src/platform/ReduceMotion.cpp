#include "platform/ReduceMotion.h"

#include "platform/HostBackend.h"
#include "platform/XdgPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace ReduceMotion {

namespace {

// gsettings answers in a few milliseconds; a hung D-Bus session must not hold up the capture.
constexpr int kGsettingsTimeoutMs = 1000;

std::optional<bool> fromGnome() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("enable-animations")});
    if (!process.waitForFinished(kGsettingsTimeoutMs)) {
        process.kill();
        process.waitForFinished(kGsettingsTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return fromGsettingsOutput(QString::fromUtf8(process.readAllStandardOutput()));
}

}  // namespace

std::optional<bool> fromKdeGlobals(const QString& configHome) {
    const QString path = configHome + QStringLiteral("/kdeglobals");
    if (!QFileInfo::exists(path)) return std::nullopt;
    const QSettings file(path, QSettings::IniFormat);
    const QVariant factor = file.value(QStringLiteral("KDE/AnimationDurationFactor"));
    if (!factor.isValid()) return std::nullopt;
    bool ok = false;
    const double value = factor.toString().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value == 0.0;
}

std::optional<bool> fromGsettingsOutput(const QString& output) {
    const QString word = output.trimmed();
    if (word == QLatin1String("false")) return true;
    if (word == QLatin1String("true")) return false;
    return std::nullopt;
}

bool enabled() {
    if (HostBackend::nullServices()) return false;
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    // KDE's own file first on a KDE session, where gsettings, if installed, only knows GNOME's
    // default; elsewhere GNOME's key, then a kdeglobals left by KDE programs.
    if (desktop.contains(QLatin1String("KDE"))) {
        if (const auto kde = fromKdeGlobals(XdgPaths::configHome())) return *kde;
    }
    if (const auto gnome = fromGnome()) return *gnome;
    return fromKdeGlobals(XdgPaths::configHome()).value_or(false);
}

}  // namespace ReduceMotion
