// The frame operations that do not depend on the surface: mouse buttons, the keyboard-captured flag, the
// standard cursors, clipboard text, and the translation and handling of window events for the form
// manager. Window frames and the Qt Quick frame derive from it. Main thread.
#pragma once

#include "zgl/Core/src/Forms/Frame_ZGL.h"

namespace OV::ZGL {

class WindowingFrame : public Frame {
public:
    // A manager container with these arguments; then the frame becomes the manager's frame.
    WindowingFrame(ManagerContainer* ownerContainer, FormManager* manager, bool create);
    // The manager forgets its frame.
    ~WindowingFrame() override;

    // The new manager's frame is this one.
    void setFormManager(FormManager* manager, bool owns) override;

    uint32_t currentMouseButtons() override;
    bool isKeyboardCaptured() override;
    void setKeyboardCaptured(bool captured) override;
    const QCursor* standardCursor(int32_t index) override;
    UIA::WindowBase* windowAttaching(void* object) override;
    UIA::WindowBase* windowDetaching() override;
    UIA::WindowBase* windowAsAttached() override { return window(); }
    std::optional<std::string> clipboardText() override;
    void setClipboardText(const std::string& text) override;
    std::optional<uint32_t> translateWindowEvent(uint32_t id) override;
    // 1000003 runs the manager's onFrameSizeChanged; 1000010 and 1000011 are answered for a single
    // resizable form (its minimum and its default size); any other window event goes to the manager's
    // only form when it holds exactly one.
    WindowEventResult handleWindowEvent(uint32_t id, UIA::EventData* data) override;

    // What windowAttaching set.
    void* attachedObject = nullptr;
};

} // namespace OV::ZGL
