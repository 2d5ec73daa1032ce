// The program's one modal message box. The box is shown by a hook: the GUI installs its own, tests install
// theirs; without one the box is written to stderr and answered with its default button. Blocks the calling
// thread until answered; may be called from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace OV::GP {

// Button sets (`buttons`): 0 OK, 1 OK and Cancel, 2 Yes and No, 3 Yes, No and Cancel, 4 Retry and Cancel,
// 5 Abort, Retry and Ignore; any other value shows OK.
// Answer codes, also the values of `defaultButton`: 0 OK, 1 Cancel, 2 Yes, 3 No, 4 Abort, 5 Retry, 6 Ignore;
// 7 means no preference.
// Icons: 0 none, 1 error, 2 warning, 3 question, 4 information.
enum MessageBoxAnswer : int32_t {
    kAnswerOk = 0,
    kAnswerCancel = 1,
    kAnswerYes = 2,
    kAnswerNo = 3,
    kAnswerAbort = 4,
    kAnswerRetry = 5,
    kAnswerIgnore = 6,
};

// What a hook is asked to show.
struct MessageBoxRequest {
    std::string_view text;
    std::string_view caption;
    std::array<int32_t, 3> buttons{}; // answer codes of the buttons, left to right
    int32_t buttonCount = 0;
    int32_t defaultIndex = 0; // the button that Enter presses
    int32_t icon = 0;         // 0 to 4
};

// Shows the box and returns the answer code of the button pressed.
using MessageBoxHook = int32_t (*)(const MessageBoxRequest& request);

// Installs the hook; null restores the stderr box. Returns the hook that was installed before.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// Shows the box. A null caption is the application name. An answer that is no answer code gives 0 (OK).
int32_t showMessageBox(std::string_view text, int32_t buttons, int32_t defaultButton, int32_t icon,
                       const char* caption);

} // namespace OV::GP
