// The modulation oscillator's panel: its on/off switch, its pitch panel, the routing rows that send it
// to oscillators 1-3 for ring modulation, phase and wavetable position and to filter 1 or 2 for filter
// FM, and the modulation knob of one chosen target. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class OscPitchSubform;
class Saturn;
class Saturn2Subform;

class ModulationSubform : public FormBase {
public:
    static constexpr int32_t formId = 14;
    static const char* className() { return "ModulationSubform"; }
    static ZGL::Form* create() { return new ModulationSubform; }

    // Control ids of the form.
    static constexpr int32_t targetPanelId = 7;
    static constexpr int32_t pitchPanelId = 8;
    static constexpr int32_t targetLabelId = 9;
    static constexpr int32_t onSwitchId = 15;
    // The routing rows in the engine's target order: ring modulation, phase, position, filter FM.
    static constexpr int32_t rows = 4;
    static constexpr int32_t targetSelectorIds[rows] = {4, 5, 6, 13};
    // Per row the off switch, then the switch of oscillator (filter) 1, 2 and 3; 0 where the row has
    // none (filter FM has two filters).
    static constexpr int32_t routingIds[rows][4] = {
        {26, 23, 24, 38}, {22, 27, 28, 39}, {30, 31, 32, 40}, {34, 35, 36, 0}};
    // The routed targets a row offers: oscillators 1-3, filters 1-2.
    static constexpr int32_t rowSteps[rows] = {3, 3, 3, 2};
    // targetLabel's text by selected target.
    static constexpr const char* targetNames[rows] = {"RM", "Phase", "Position", "FM of Filter"};
    // Refresh bits: the engine settings (switches) and the selected target.

    // The routing row's parameter id.
    static int32_t rowParameter(int32_t row);

    // Stores the instrument; the pitch panel gets it with the oscillator's pitch slot, the target panel
    // with the selected target's slot.
    void setInstrument(HalvionInstrument* value) override;
    // The target selectors (the editor views' page command); the rest to the default listener (the
    // on/off and routing switches write through their attachments).
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // The selected target on 0x2000, the switches on 0x8; then the pitch and target panels.
    void refresh(uint32_t flags) override;

    // The engine's selected target 0-3; 0 without an instrument.
    int32_t selectedTarget() const;

    OscPitchSubform* pitchSubform = nullptr;
    Saturn2Subform* targetSubform = nullptr;
    ZGL::LabelControl* targetLabel = nullptr;
    ZGL::SwitchControl* onSwitch = nullptr;
    ZGL::SwitchControl* targetSelectors[rows] = {};
    ZGL::SwitchControl* routingSwitches[rows][4] = {};
    ParameterAttachment onAttachment;
    // Each routing switch writes its place in its row (modOscRoutingToValue); a routed one also brings
    // its row's knob up.
    ParameterAttachment routingAttachments[rows][4];

protected:
    void setUp() override;

private:
    std::optional<ModulationSlotKey> targetSaturn(int32_t target) const;
    void attachTarget();
    void refreshSwitches();
};

} // namespace OV::HALVION
