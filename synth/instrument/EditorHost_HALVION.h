// The editor as the instrument sees it: it answers the window that owns the instrument's file dialogs.
// Main thread.
#pragma once

#include <cstdint>

namespace OV::UIA {
class WindowBase;
}

namespace OV::HALVION {

class EditorHost {
public:
    // The window for the arguments, whose meaning is the editor's; null when it has none.
    virtual OV::UIA::WindowBase* dialogParentWindow(int32_t a, int32_t b, int32_t c) = 0;

protected:
    ~EditorHost() = default;
};

} // namespace OV::HALVION
