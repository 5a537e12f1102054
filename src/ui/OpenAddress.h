#pragma once

#include <QUrl>

class QWidget;

// Opens a web address in the desktop's browser. Where the desktop has nothing to open it with (no
// browser, no xdg-open), an alert shows the address, selectable and with a button that copies it,
// so that the user can still take it to a browser.
namespace OpenAddress {

void open(const QUrl& url, QWidget* parent = nullptr);

}  // namespace OpenAddress
