#include "platform/ReduceMotion.h"

#include "platform/HostBackend.h"
#include "platform/XdgPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace ReduceMotion {

namespace {

// gsettings answers in a few milliseconds; a hung D-Bus session must not hold up the capture.
constexpr int kGsettingsTimeoutMs = 1000;

const QStringList gsettingsArguments{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                     QStringLiteral("enable-animations")};

std::optional<bool> fromGnome() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, gsettingsArguments);
    if (!process.waitForFinished(kGsettingsTimeoutMs)) {
        process.kill();
        process.waitForFinished(kGsettingsTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return fromGsettingsOutput(QString::fromUtf8(process.readAllStandardOutput()));
}

// What the desktop asks for where GNOME's answer is not used: KDE's file on a KDE session.
std::optional<bool> fromKdeSession() {
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper().contains(QLatin1String("KDE"))) return std::nullopt;
    return fromKdeGlobals(XdgPaths::configHome());
}

// GNOME's answer, else a kdeglobals left by KDE programs, else not reduced.
bool withGnomeAnswer(std::optional<bool> gnome) {
    if (gnome) return *gnome;
    return fromKdeGlobals(XdgPaths::configHome()).value_or(false);
}

std::optional<bool> latest;
void readEnded(QProcess* process);
QProcess* reading = nullptr;  // the background gsettings, while it runs
bool readAgain = false;       // refresh() was called while it ran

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
    // KDE's own file first on a KDE session, where gsettings, if installed, only knows GNOME's
    // default; elsewhere GNOME's key, then a kdeglobals left by KDE programs.
    if (const auto kde = fromKdeSession()) return *kde;
    return withGnomeAnswer(fromGnome());
}

bool current() {
    if (!latest) latest = enabled();
    return *latest;
}

namespace {

// The read has ended, answered or not; one asked for meanwhile starts now. The process goes at the
// next turn of the event loop: what it has queued until then (its time limit) must not reach the
// read that follows it.
void readEnded(QProcess* process) {
    process->deleteLater();
    if (reading != process) return;
    reading = nullptr;
    if (std::exchange(readAgain, false)) refresh();
}

}  // namespace

void refresh() {
    if (reading) {
        readAgain = true;
        return;
    }
    if (HostBackend::nullServices()) {
        latest = false;
        return;
    }
    if (const auto kde = fromKdeSession()) {
        latest = *kde;
        return;
    }
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty()) {
        latest = withGnomeAnswer(std::nullopt);
        return;
    }
    auto* process = new QProcess;
    reading = process;
    QObject::connect(process, &QProcess::finished, process, [process](int code, QProcess::ExitStatus status) {
        const bool answered = status == QProcess::NormalExit && code == 0;
        latest = withGnomeAnswer(answered ? fromGsettingsOutput(QString::fromUtf8(process->readAllStandardOutput()))
                                          : std::nullopt);
        readEnded(process);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) readEnded(process);
    });
    // A hung D-Bus session: the read is given up, and the next refresh tries again.
    QTimer::singleShot(kGsettingsTimeoutMs, process, [process] { process->kill(); });
    process->start(tool, gsettingsArguments);
}

}  // namespace ReduceMotion
