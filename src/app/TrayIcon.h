#pragma once

#include <QColor>
#include <QIcon>

// The status icon: a camera viewfinder drawn for Glimmerly, as a single-colour symbolic icon in the
// given colour (the panel's text colour as far as the theme tells it).
namespace TrayIcon {

QIcon make(const QColor& color);

}  // namespace TrayIcon
