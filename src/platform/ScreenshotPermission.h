#pragma once

#include <QString>

// What the desktop's permission store (org.freedesktop.impl.portal.PermissionStore, the
// xdg-desktop-portal's memory of the user's answers) keeps on screenshots by programs outside a
// sandbox, such as Glimmerly. GNOME's Screenshot portal asks "Allow Applications to Take
// Screenshots?" once, keeps the answer there for every such program, and refuses at once while a
// "no" is kept; other portals may never ask and keep nothing.
namespace ScreenshotPermission {

enum class Stored {
    allowed,
    refused,
    nothing,  // never asked, or the answer forgotten: the desktop may ask
    unknown,  // no permission store on this bus, or it did not answer
};

Stored lookup();
// Forgets the kept answer, so that the desktop asks the user again on the next request; false with
// the store's reason when it could not.
bool forget(QString* problem);

}  // namespace ScreenshotPermission
