// The plain error box.
#include "app/common/ShowErrorText.h"

#include "gp/MessageBox_GP.h"

namespace OV {

int32_t showErrorText(const char* text) {
    return GP::showMessageBox(text != nullptr ? text : "", 0, GP::kAnswerOk, 0, nullptr);
}

} // namespace OV
