// The framework's modal dialog: a window whose whole content the framework draws and handles, run
// modally inside createImpl until end, the close box (flags bit 0) or Escape (flags bit 1) ends it.
// Main thread.
#pragma once

#include "framework/Window_UIA.h"

#include <cstdint>

namespace OV::UIA {

class Dialog : public Window {
public:
    // Bit 0: the close box (or Alt+F4) may end the dialog; bit 1: Escape may.
    static constexpr uint32_t closeEnds = 0x1;
    static constexpr uint32_t cancelEnds = 0x2;

    // Runs the dialog modally; true once it has ended, false at once when it could not be made. Without
    // an owner (or when the owner's window is gone) the first top-level framework window that is not a
    // pop-up owns it; framework timers and posted events keep running meanwhile, and a dialog opened
    // from one of its handlers runs as well.
    bool createImpl(const WindowCreationInfo& info);
    // Ends a running dialog; nothing without implementation.
    void end();
    // What Escape typed into the dialog's own window does, for Escape typed into one of its child windows:
    // asks 1000014 and ends the dialog when the answer allows it.
    void cancel();
    // 1000012 (close) and 1000014 (cancel) are answered from the flags; everything else is the default.
    bool onEvent(uint32_t id, EventData* data) override;

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    int32_t result() const { return result_; }
    void setResult(int32_t result) { result_ = result; }

private:
    uint32_t flags_ = closeEnds | cancelEnds;
    int32_t result_ = -1;
};

} // namespace OV::UIA
