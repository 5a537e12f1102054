#pragma once

// Whether the desktop opens Glimmerly when the user logs in. The status is read from the host every
// time, never remembered; a change the host refuses is not reported (the next read shows the truth).
namespace LoginItem {

bool enabled();
void setEnabled(bool on);

}  // namespace LoginItem
