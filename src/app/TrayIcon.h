#pragma once

#include <QIcon>
#include <QString>

// The status icon: the glimmer in its viewfinder, drawn in two tones (a dark outline around a white
// core) so that it keeps its contrast on light and dark panels alike.
namespace TrayIcon {

// The icon's name in the desktop's icon theme (installed in hicolor/scalable/status).
QString themeName();

// The icon under themeName(), so that StatusNotifierItem hosts look it up in their own theme; its
// pixels (for XEmbed trays, and for hosts without the name) come from the theme when it has the
// name and from our own drawing otherwise.
QIcon make();

}  // namespace TrayIcon
