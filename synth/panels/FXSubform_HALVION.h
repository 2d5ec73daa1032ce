// The master section of the main form: three tabs (master effect 1, master effect 2, the equalizer),
// each with its on/off switch, the effects' type menus, and four knobs with captions that the shown tab
// binds to its slots; the fourth position is a stack that shows the synced delay's fields in place of
// the knob while the shown effect is "Delay Synced". Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class FXDelayStackSubform;
class Saturn2Subform;
class SaturnBaseSubform;

class FXSubform : public FormBase {
public:
    static constexpr int32_t formId = 6;
    static constexpr int32_t tabSwitchIds[3] = {1, 3, 12};
    static constexpr int32_t tabCaptionIds[3] = {4, 5, 8};
    static constexpr int32_t onOffSwitchIds[3] = {16, 17, 18};
    static constexpr int32_t typeMenuIds[2] = {20, 21};
    static constexpr int32_t captionIds[4] = {11, 13, 14, 15};
    static constexpr int32_t knobIds[3] = {6, 7, 9};
    static constexpr int32_t stackId = 10;
    static constexpr int32_t equalizerTab = 2;
    // The refresh bit of a tab change.
    // The effect type that shows the synced delay's fields.
    static constexpr int32_t delaySyncedType = 12;
    static const char* className() { return "FXSubform"; }
    static ZGL::Form* create() { return new FXSubform; }

    // Shows tab 0-2: the knobs are bound to its slots and a refresh of the tab is asked for. The
    // shown tab again changes nothing.
    void selectPage(int32_t tab);
    int32_t shownTab() const { return tab; }

    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // A left double-click on a type menu opens it like a press.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void setInstrument(HalvionInstrument* value) override;
    // 0x20000: the tabs' look, then everything; 0x8: switches, menus, captions and the stack's page.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* tabSwitches[3] = {};
    ZGL::LabelControl* tabCaptions[3] = {};
    ZGL::SwitchControl* onOffSwitches[3] = {};
    ZGL::ButtonMenuControl* typeMenus[2] = {};
    ZGL::LabelControl* captions[4] = {};
    Saturn2Subform* knobs[3] = {};
    FXDelayStackSubform* stack = nullptr;
    // The effects' and the equalizer's on/off switches.
    ParameterAttachment onOffAttachments[3];
    ParameterAttachment typeAttachments[2];

protected:
    void setUp() override;

private:
    void bindKnobs();
    void showTabLook();
    // The Saturn panel under caption c: the three knobs, then the stack's knob page; null where missing.
    SaturnBaseSubform* knobPanel(int32_t c);
    int32_t tab = 1000;
};

} // namespace OV::HALVION
