// The message box and its hook.
#include "gp/MessageBox_GP.h"

#include "gp/LibraryState_GP.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace OV::GP {

namespace {

// Without a window system the box goes to stderr, and its default button answers it: there is nobody to
// press another one.
int32_t stderrMessageBox(const MessageBoxRequest& request) {
    std::string line;
    line.reserve(request.caption.size() + request.text.size() + 3);
    line.append(request.caption).append(": ").append(request.text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return request.buttons[static_cast<size_t>(request.defaultIndex)];
}

std::atomic<MessageBoxHook> currentHook{&stderrMessageBox};

// The box as the hook is asked to show it.
MessageBoxRequest describeMessageBox(std::string_view text, int32_t buttons, int32_t defaultButton,
                                     int32_t icon, const char* caption) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption != nullptr ? std::string_view(caption) : std::string_view(applicationName);
    // The second and third buttons become the default only when asked for by their own answer code.
    int32_t second = -1;
    int32_t third = -1;
    switch (buttons) {
    case 1:
        request.buttons = {kAnswerOk, kAnswerCancel, 0};
        request.buttonCount = 2;
        second = kAnswerCancel;
        break;
    case 2:
        request.buttons = {kAnswerYes, kAnswerNo, 0};
        request.buttonCount = 2;
        second = kAnswerNo;
        break;
    case 3:
        request.buttons = {kAnswerYes, kAnswerNo, kAnswerCancel};
        request.buttonCount = 3;
        second = kAnswerNo;
        third = kAnswerCancel;
        break;
    case 4:
        request.buttons = {kAnswerRetry, kAnswerCancel, 0};
        request.buttonCount = 2;
        second = kAnswerCancel;
        break;
    case 5:
        request.buttons = {kAnswerAbort, kAnswerRetry, kAnswerIgnore};
        request.buttonCount = 3;
        second = kAnswerRetry;
        third = kAnswerIgnore;
        break;
    default:
        request.buttons = {kAnswerOk, 0, 0};
        request.buttonCount = 1;
        break;
    }
    if (second >= 0 && defaultButton == second)
        request.defaultIndex = 1;
    else if (third >= 0 && defaultButton == third)
        request.defaultIndex = 2;
    request.icon = icon >= 1 && icon <= 4 ? icon : 0;
    return request;
}

} // namespace

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook previous = currentHook.exchange(hook != nullptr ? hook : &stderrMessageBox);
    return previous == &stderrMessageBox ? nullptr : previous;
}

int32_t showMessageBox(std::string_view text, int32_t buttons, int32_t defaultButton, int32_t icon,
                       const char* caption) {
    const MessageBoxRequest request = describeMessageBox(text, buttons, defaultButton, icon, caption);
    const int32_t answer = currentHook.load()(request);
    return answer >= kAnswerOk && answer <= kAnswerIgnore ? answer : kAnswerOk;
}

} // namespace OV::GP
