// The modulation oscillator's panel.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/instrument/ParameterValueTexts_HALVION.h"
#include "synth/panels/ModulationSubform_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/RoutingValues_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

namespace {

// Shows where the modulation oscillator is routed and lets one of four targets take the shared
// modulation knob. A target selector, or a routing switch other than a row's off switch, stores
// the row as the page in the editor views. A refresh with the page bit reads that page back,
// attaches the target panel to its slot and marks its selector, while the settings bit repaints
// the routing switches. The row order is shared by this table, the slot table in targetSaturn and
// the id tables of the class, so they must change together.
constexpr ParameterId rowParameters[ModulationSubform::rows] = {
    ParameterId::modOscRingModOsc, ParameterId::modOscPhaseOsc, ParameterId::modOscPositionOsc,
    ParameterId::modOscFilterFmOsc};

} // namespace

int32_t ModulationSubform::rowParameter(int32_t row) {
    return row >= 0 && row < rows ? idNumber(rowParameters[row]) : -1;
}

int32_t ModulationSubform::selectedTarget() const {
    if (instrument == nullptr) return 0;
    const int32_t page = views()->sectionStates().modOscillatorPage;
    // A stored page outside 0-3 falls back to row 0, so callers can index the four-row tables with
    // the result.
    return page >= 0 && page < rows ? page : 0;
}

std::optional<ModulationSlotKey> ModulationSubform::targetSaturn(int32_t target) const {
    if (instrument == nullptr) return std::nullopt;
    // These parameters name the modulation slots of the knob; rowParameters holds the ones that
    // choose which oscillator or filter a row feeds.
    constexpr ParameterId targets[rows] = {ParameterId::modOscRingMod, ParameterId::modOscPhase,
                                           ParameterId::modOscPosition, ParameterId::modOscFilterFm};
    if (target < 0 || target >= rows) return std::nullopt;
    return ModulationSlotKey::of(targets[target]);
}

void ModulationSubform::setUp() {
    pitchSubform = findChildPanel<OscPitchSubform>(pitchPanelId, OscPitchSubform::className());
    targetSubform = findChildPanel<Saturn2Subform>(targetPanelId, Saturn2Subform::className());
    if (targetSubform != nullptr && targetSubform->mainSelector != nullptr)
        targetSubform->mainSelector->setDefaultValue(0.0f);
    targetLabel = nullptr;
    if (!findControlOfType(targetLabel, targetLabelId)) traceMissing(targetLabelId, "Label");
    findAndAttach(onAttachment, onSwitch, onSwitchId, ParameterId::modOscOn, "Switch");
    // The switch's hint and controls menu name the oscillator's on parameter.
    if (onSwitch != nullptr) onSwitch->setTabIndex(idNumber(ParameterId::modOscOn));
    for (int32_t r = 0; r < rows; ++r) {
        targetSelectors[r] = nullptr;
        if (findControlOfType(targetSelectors[r], targetSelectorIds[r]))
            listenTo(targetSelectors[r]);
        else
            traceMissing(targetSelectorIds[r], "Switch");
        for (int32_t d = 0; d < 4; ++d) {
            ZGL::SwitchControl*& s = routingSwitches[r][d];
            s = nullptr;
            // Id 0 marks a place without a switch, the fourth of the filter FM row. Its pointer
            // stays null, which is why later loops test each switch.
            if (routingIds[r][d] == 0) continue;
            if (!findControlOfType(s, routingIds[r][d])) {
                traceMissing(routingIds[r][d], "Switch");
                continue;
            }
            s->setToggle(false);
            ParameterAttachment& attachment = routingAttachments[r][d];
            // Place d is 0 for off and 1 upwards for the targets, and rowSteps gives the number of
            // targets the value is scaled for: 3, or 2 for filter FM.
            attachChoiceSwitch(attachment, s, rowParameters[r], modOscRoutingToValue(d, rowSteps[r]));
            // The switch's hint and controls menu name its row's parameter.
            s->setTabIndex(rowParameter(r));
            // Switching a row off leaves the knob alone.
            if (d > 0) attachment.onEdited([this, r] { views()->setModOscillatorPage(r); });
        }
    }
    // Comes last because it hands slots to the child panels found above.
    setInstrument(instrument);
}

void ModulationSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    if (pitchSubform != nullptr)
        pitchSubform->attachSaturn(
            value != nullptr ? std::optional(ModulationSlotKey::of(ParameterId::modOscPitch)) : std::nullopt);
    attachTarget();
}

void ModulationSubform::attachTarget() {
    if (targetSubform != nullptr) targetSubform->attachSaturn(targetSaturn(selectedTarget()));
}

bool ModulationSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed || instrument == nullptr)
        return ControlListenerBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    for (int32_t r = 0; r < rows; ++r) {
        if (id == targetSelectorIds[r]) {
            // Just stores the page; the label, the selectors and the target panel follow in
            // refresh.
            views()->setModOscillatorPage(r);
            return true;
        }
    }
    return ControlListenerBase::onControlEvent(controlId, eventId, data);
}

void ModulationSubform::refreshSwitches() {
    const SectionStates shown = views()->sectionStates();
    if (onSwitch != nullptr) onSwitch->setValue(shown.modOscillatorOff ? 1 : 0);
    // All switches are cleared first, since the last loop sets just the one that applies in each
    // row.
    for (auto& row : routingSwitches)
        for (ZGL::SwitchControl* s : row)
            if (s != nullptr) s->setValue(0);
    bool fmTaken[2] = {};
    for (int32_t n = 0; n < 2; ++n) {
        fmTaken[n] = !filterTakesNoFm(shown.filterType[n]);
        // Place 0 is the off switch, so filter n sits at n + 1.
        if (ZGL::SwitchControl* s = routingSwitches[3][n + 1]) s->setEnabled(fmTaken[n]);
    }
    for (int32_t r = 0; r < rows; ++r) {
        int32_t target = shown.modOscillatorTarget[r];
        // The stored target is -1 for off and counts from 0 otherwise. The range check must come
        // before fmTaken is indexed, as that array has two entries: a 2 in the filter FM row
        // becomes -1 here.
        if (target < -1 || target >= rowSteps[r]) target = -1;
        // A filter that cannot take FM shows the row as off.
        if (r == 3 && target >= 0 && !fmTaken[target]) target = -1;
        // Adding 1 turns the target into the switch's place: -1 gives the off switch at 0, target
        // 2 the switch at 3.
        if (ZGL::SwitchControl* s = routingSwitches[r][target + 1]) s->setValue(1);
    }
}

void ModulationSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        if ((flags & refreshModulationPage) != 0) {
            const int32_t target = selectedTarget();
            if (targetLabel != nullptr) targetLabel->setText(targetNames[target]);
            attachTarget();
            for (int32_t r = 0; r < rows; ++r)
                if (targetSelectors[r] != nullptr) targetSelectors[r]->setValue(r == target ? 1 : 0);
            // The target panel may have just been given another slot, so the child panels also get
            // the parameter bit and reload their values.
            flags |= refreshParameters;
        }
        if ((flags & refreshSettings) != 0) refreshSwitches();
    }
    // Runs after the target is attached, with the widened flags, and also when there is no
    // instrument.
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
