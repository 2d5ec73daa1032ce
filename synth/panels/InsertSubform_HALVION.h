// One insert effect of the main form (the form holds two): on/off switch, type menu and the two knobs
// (Saturn slot panels) with their captions by type. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class Saturn2Subform;

class InsertSubform : public FormBase {
public:
    static constexpr int32_t formId = 11;
    static constexpr int32_t onOffSwitchId = 12;
    static constexpr int32_t typeMenuId = 20;
    static constexpr int32_t firstKnobId = 6;
    static constexpr int32_t secondKnobId = 11;
    static constexpr int32_t firstCaptionId = 8;
    static constexpr int32_t secondCaptionId = 17;
    // The background of insert 1 and of insert 2.
    static constexpr uint32_t backgroundPictures[2] = {11, 12};
    static const char* className() { return "InsertSubform"; }
    static ZGL::Form* create() { return new InsertSubform; }

    // 0 or 1: the insert's background, and the knobs attached to its slots.
    void setInsertIndex(int32_t index);
    int32_t insertIndex() const { return insert; }

    // The switch writes the insert's on/off (handled); a chosen type is written (not handled).
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Stores the instrument, gives it to both knob panels and attaches the insert's slots to them.
    void setInstrument(HalvionInstrument* value) override;
    // 0x8: the switch, the menu and the captions from the sections' states; always the two knob panels.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* onOffSwitch = nullptr;
    ZGL::ButtonMenuControl* typeMenu = nullptr;
    ZGL::LabelControl* captions[2] = {};
    Saturn2Subform* knobs[2] = {};

protected:
    void setUp() override;

private:
    void attachSlots();
    int32_t insert = 0;
    // The switch writes the insert's on/off.
    ParameterAttachment onOffAttachment;
};

} // namespace OV::HALVION
