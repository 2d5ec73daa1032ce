// The synthesizer's main form: the fifteen panel areas of the full editor (oscillators, filters and their
// mix, effects, amplifier, inserts, noise, feedback, modulation oscillator, the centre with its tab bar, the
// macros), shown on the synthesizer page. A top-level form of the editor's form manager: it hands its
// children the instrument and what their resources cannot say, passes the refresh flags down and ends a
// drag-to-assign of a modulation source. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>

namespace OV::HALVION {

class StackSelectorSubform;

class HalvionMainForm : public FormBase {
public:
    static constexpr int32_t formId = 53;
    // The children's sub-form controls, in the order of `children`.
    enum Child : int32_t {
        oscillator1,
        oscillator2,
        oscillator3,
        filters,
        effects,
        amplifier,
        insert1,
        insert2,
        noise,
        feedback,
        modulationOscillator,
        filterMix,
        centre,
        tabBar,
        macros,
        childCount
    };
    struct ChildControl {
        int32_t controlId;
        const char* className;
    };
    static constexpr ChildControl childControls[childCount] = {
        {12, "WTOscSubform"},       {14, "WTOscSubform"},
        {13, "WTOscSubform"},       {15, "FiltersSubform"},
        {16, "FXSubform"},          {18, "AmpSubform"},
        {28, "InsertSubform"},      {29, "InsertSubform"},
        {30, "NoiseSubform"},       {31, "FeedbackSubform"},
        {32, "ModulationSubform"},  {36, "Mix2F1Subform"},
        {33, "CenterSubform"},      {35, "StackSelectorSubform"},
        {34, "MacroControlSubform"}};
    // In the oscillator and insert panels: the on/off switch and the routing fader.
    static constexpr int32_t onOffSwitchId = 12;
    static constexpr int32_t routingFaderId = 1;
    static constexpr std::array<ParameterId, 3> oscillatorRoutingParameters = {
        ParameterId::osc1FilterRouting, ParameterId::osc2FilterRouting, ParameterId::osc3FilterRouting};

    // Stores the instrument; an open form passes it to its children.
    void setInstrument(HalvionInstrument* value) override;
    // The flags unchanged to the children: filters, effects, amplifier, inserts, noise, feedback,
    // modulation oscillator, filter mix, oscillators 1 to 3, centre, tab bar, macros.
    void refresh(uint32_t flags) override;
    // While a modulation source is picked: a right press or double-click clears it and then takes the
    // normal route; a left one takes the normal route and then, unless Shift is held or a slot cleared
    // it already, clears it and is handled. Everything else takes the normal route.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // The main form listens to no controls.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // The child panels, null where a control shows no panel class (yet).
    FormBase* children[childCount] = {};
    StackSelectorSubform* stackSelector = nullptr;

protected:
    void setUp() override;

private:
    void passInstrument();
};

} // namespace OV::HALVION
