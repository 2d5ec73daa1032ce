// The macro panels: one macro's knob, name and number (with a pick switch in the main form's panel), the
// main form's eight macros with the key-group pick switches, and the wide panels of the macro row and the
// compact view with a MIDI-controller menu per macro and "SAVE MIDI". A knob shows the used picture while
// its macro modulates something. A right click on a macro opens its controls menu. Main thread.
#pragma once

#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class ButtonMenuControl;
class LabelControl;
class SelectorControl;
class SwitchControl;
class TextEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

// One macro: knob 1 on the macro's parameter, name 2, number 3 and, where the form has it, pick switch 4.
class MacroSelectorSubform : public FormBase {
public:
    static const char* className() { return "MacroSelectorSubform"; }
    static ZGL::Form* create() { return new MacroSelectorSubform; }
    static constexpr int32_t knobId = 1;
    static constexpr int32_t nameId = 2;
    static constexpr int32_t numberId = 3;
    static constexpr int32_t pickId = 4;
    // Macros 1-8 are modulation sources 13-20.
    static constexpr int32_t firstMacroSource = 13;

    // The macro 0-7: the knob's parameter and the number shown.
    void setMacroIndex(int32_t index);
    // The knob's picture for a macro in use or free.
    void showUsed(bool used);

    // The name edit names the macro; the knob edits the macro's parameter through its attachment.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // A left press on the pick switch picks the macro; with a source picked, any press only clears it.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // The name on refreshParameterInfo, the knob on refreshParameters.
    void refresh(uint32_t flags) override;

    int32_t macroIndex = 0;
    int32_t usedPicture = -1;
    int32_t freePicture = -1;
    ZGL::SelectorControl* knob = nullptr;
    ZGL::TextEditControl* nameEdit = nullptr;
    ZGL::LabelControl* numberLabel = nullptr;
    ZGL::SwitchControl* pickSwitch = nullptr;
    ParameterAttachment knobAttachment;

protected:
    void setUp() override;
};

// Eight macros in sub-form controls, their controls menu and the "SAVE MIDI" switch.
class MacroControlBaseSubform : public FormBase {
public:
    static constexpr int32_t macroCount = 8;
    static constexpr int32_t childIds[macroCount] = {1, 2, 3, 4, 5, 7, 8, 9};

    MacroControlBaseSubform(int32_t saveMidiId, int32_t usedPicture, int32_t freePicture)
        : saveMidiId(saveMidiId), usedPicture(usedPicture), freePicture(freePicture) {}

    void setInstrument(HalvionInstrument* value) override;
    // "SAVE MIDI" writes the controller map when it was modified.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Outside the compact view, a right press or double-click on a macro opens its controls menu.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // 0x10 the knobs' pictures and pick switches by the macros in use; then every macro's refresh.
    void refresh(uint32_t flags) override;

    const int32_t saveMidiId;
    const int32_t usedPicture;
    const int32_t freePicture;
    MacroSelectorSubform* macros[macroCount] = {};
    ZGL::SwitchControl* saveMidiSwitch = nullptr;
    ControlsMenu controlsMenu;

protected:
    void setUp() override;
    bool popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) override;
};

// The main form's macros, with the key-group pick switches K, V, R and A (sources 21-24).
class MacroControlSubform : public MacroControlBaseSubform {
public:
    static constexpr int32_t formId = 48;
    static const char* className() { return "MacroControlSubform"; }
    static ZGL::Form* create() { return new MacroControlSubform; }
    static constexpr int32_t keyGroupCount = 4;
    static constexpr int32_t keyGroupPickIds[keyGroupCount] = {19, 21, 23, 22};
    static constexpr int32_t firstKeyGroupSource = 21;
    // The switches beside the picks, whose changes do nothing.
    static constexpr int32_t sideSwitchIds[4] = {12, 13, 14, 15};
    static constexpr uint32_t refreshPicked = refreshModulationPage | refreshPickedSource;

    MacroControlSubform() : MacroControlBaseSubform(24, 100, 229) {}

    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // Also 0x2020: the picked key-group source's switch.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* keyGroupPicks[keyGroupCount] = {};
    ZGL::SwitchControl* sideSwitches[4] = {};

protected:
    void setUp() override;
};

// The wide macro panels: per macro a menu of the 128 MIDI controllers.
class MacroControlWideSubform : public MacroControlBaseSubform {
public:
    static constexpr int32_t formId = 57;
    static constexpr int32_t compactFormId = 68;
    static const char* className() { return "MacroControlWideSubform"; }
    static const char* compactClassName() { return "CVXMacroControlSubform"; }
    static ZGL::Form* create() { return new MacroControlWideSubform; }
    static ZGL::Form* createCompact() { return new MacroControlWideSubform(150, 175, true); }
    static constexpr int32_t menuIds[macroCount] = {6, 11, 12, 13, 14, 15, 23, 24};
    // Entry 0 "N.A.", a separator, then controller k at entry k + 2.
    static constexpr int32_t firstControllerEntry = 2;
    static constexpr int32_t menuHeight = 400;

    // The macro row's pictures unless told the compact view's.
    MacroControlWideSubform() : MacroControlWideSubform(248, 261) {}
    // The compact view's menus are too narrow for any controller's short name (52 px of text against 73 for
    // "33.Modn Wheel"): they show the controller's number alone, and their hints its long name.
    MacroControlWideSubform(int32_t used, int32_t free, bool numbersOnly = false)
        : MacroControlBaseSubform(26, used, free), numbersOnly(numbersOnly) {}

    // A chosen controller is assigned to the macro, "N.A." removes the macro's controller.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Also 0x80000: each menu shows its macro's controller.
    void refresh(uint32_t flags) override;

    ZGL::ButtonMenuControl* menus[macroCount] = {};
    const bool numbersOnly;
    // The menus' hints as their form gives them.
    std::string menuHints[macroCount];
    // The controller menus' face in their forms.
    static constexpr uint32_t controllerMenuFont = 4;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
