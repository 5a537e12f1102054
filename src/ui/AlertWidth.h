#pragma once

class QMessageBox;

// Gives an alert a readable width before it is shown: QMessageBox sizes itself to its texts, which
// leaves a short message in a narrow column and a window narrower than its own title, which the
// window manager then cuts ("Coul… heck"). The box becomes at least wide enough for its title in
// the frame and for lines of a comfortable length.
namespace AlertWidth {

void fit(QMessageBox& box);

}  // namespace AlertWidth
