#include "app/ShortcutAdvice.h"

#include "l10n/L10n.h"
#include "platform/StateFolder.h"
#include "platform/XdgAutostart.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace ShortcutAdvice {

namespace {

QString markerFile() { return StateFolder::file(QStringLiteral("aviso-atajo-escritorio")); }

}  // namespace

Desktop desktopOf(const QString& currentDesktop) {
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString n = name.trimmed().toLower();
        if (n == QLatin1String("gnome") || n == QLatin1String("gnome-classic") || n == QLatin1String("ubuntu"))
            return Desktop::gnome;
        if (n == QLatin1String("kde")) return Desktop::kde;
        if (n == QLatin1String("sway")) return Desktop::sway;
    }
    return Desktop::other;
}

QString captureCommand(const QString& program) {
    QString launcher = XdgAutostart::launcherFor(program);
    // Only what a shell reads as one plain word stays unquoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:@%=-]+$"));
    if (!plain.match(launcher).hasMatch()) launcher = u'\'' + launcher.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    return launcher + QStringLiteral(" --capture");
}

QString howTo(Desktop desktop, const QString& command) {
    switch (desktop) {
    case Desktop::gnome:
        return L10n::t(QStringLiteral("En Ajustes → Teclado → Ver y personalizar atajos → Atajos personalizados → +, "
                                      "ponle un atajo a esta orden:"));
    case Desktop::kde:
        return L10n::t(QStringLiteral("En Preferencias del sistema → Atajos → Añadir nuevo → Orden o script…, "
                                      "ponle un atajo a esta orden:"));
    case Desktop::sway:
        return L10n::t(QStringLiteral("Añade «bindsym $mod+Shift+x exec %@» a ~/.config/sway/config y recarga con "
                                      "swaymsg reload. La orden:"))
            .replace(QStringLiteral("%@"), command);
    case Desktop::other:
        break;
    }
    return L10n::t(QStringLiteral("En los ajustes de teclado de tu escritorio, ponle un atajo a esta orden:"));
}

// The offer is made here rather than by QClipboard::setText, so that it is this function's: Qt 6.4's
// Wayland clipboard never deletes what it was given, which the leak checker is told by this name.
void offerCommand(const QString& command) {
    auto* offer = new QMimeData;
    offer->setText(command);
    QGuiApplication::clipboard()->setMimeData(offer);
}

QString logLine(const QString& command) {
    return QStringLiteral("atajo: este escritorio no ofrece atajos globales a las aplicaciones; enlaza \"") + command
           + QStringLiteral("\" en sus propios atajos de teclado");
}

bool shownBefore() { return !StateFolder::check() && QFileInfo(markerFile()).isFile(); }

void markShown() {
    if (StateFolder::prepare()) return;
    QFile marker(markerFile());
    // Written once and never read: its presence is all it says.
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) marker.write("1\n");
}

}  // namespace ShortcutAdvice
