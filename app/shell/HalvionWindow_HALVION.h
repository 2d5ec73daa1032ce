// The program's main window: a standalone frame that hosts the synthesizer's editor, sized to it, opened
// where it was last closed (centred on the primary screen's available area on the first start) and
// remembering its place in the registry when it closes. Positions are Qt's device-independent
// coordinates. Main thread.
#pragma once

#include "abFramework/Editor/EditorWindow_AB.h"
#include "framework/Window_UIA.h"

#include <array>
#include <cstdint>

namespace OV::AB {
class IInstrument;
}

namespace OV::ZGL {
class FormManager;
}

namespace OV::HALVION {

class HalvionEditor;

class HalvionWindow : public AB::EditorWindow<UIA::StandaloneWindow> {
public:
    // The stored position's registry values; both 0xFFFFFFFF (the default) when none is stored.
    static constexpr const char* xValue = "MainWindowX";
    static constexpr const char* yValue = "MainWindowY";
    static constexpr uint32_t noPosition = 0xFFFFFFFFu;

    explicit HalvionWindow(AB::IInstrument* instrument);
    ~HalvionWindow() override;

    // Places the record at the stored or centred position and creates the native window.
    bool create(const UIA::WindowCreationInfo& info);
    // Null when there is no editor.
    ZGL::FormManager* formManager() const;
    HalvionEditor* halvionEditor() const;

    bool onEvent(uint32_t id, UIA::EventData* data) override;

    // Where a window of that size opens: the stored position brought onto a screen, else centred.
    static UIA::Point placement(UIA::Size size);
    // A window that does not fit its screen's work area takes the largest view size that fits, and a
    // window partly off the work area moves onto it.
    void keepOnWorkArea();
    // The largest of the editor's view sizes at which the content (its size at view size `now`) with
    // what the frame adds fits the work area; the smallest when none does.
    static int32_t largestFittingViewSize(UIA::Size content, int32_t now, UIA::Size frame, UIA::Size work);

private:
    bool fitting_ = false;
};

} // namespace OV::HALVION
