// The program's message box as a QMessageBox: the hook that start-up installs once the QApplication exists.
// The box runs on the GUI thread; a call from another thread waits there for the answer.
#pragma once

#include "gp/MessageBox_GP.h"

namespace OV::PLATFORM {

// Shows the request as a modal QMessageBox (its text also goes to stderr) and answers the button pressed;
// a box with one button that comes while another window runs modal answers it at once and shows once no
// window runs modal any more;
// closing the box answers Cancel when the box has it, else its default button. Without a QApplication
// the box goes to stderr only and the default button answers.
int32_t showQtMessageBox(const GP::MessageBoxRequest& request);
// Makes showQtMessageBox the hook of GP::showMessageBox; false, changing nothing, without a QApplication.
bool installQtMessageBox();

} // namespace OV::PLATFORM
