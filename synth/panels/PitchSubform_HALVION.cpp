// The pitch page.
#include "synth/panels/PitchSubform_HALVION.h"

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <utility>

namespace OV::HALVION {

// Ties the pitch page's controls to the editor views in both directions. setUp looks up the
// controls and child panels and keeps pointers to them; a lookup can fail, so the later methods
// test each pointer before use. A changed control arrives in onControlEvent and leaves as a
// command to the views, while refresh carries the views' play settings back into the controls and
// then passes its flags on to the child panels. The knob panels are bound to their modulation
// slots in setInstrument, which setUp calls last.
void PitchSubform::setUp() {
    const auto findSwitch = [this](ZGL::SwitchControl*& out, int32_t id) {
        if (findControlOfType(out, id))
            listenTo(out);
        else
            traceMissing(id, "Switch");
    };
    monoSwitch = nullptr;
    if (!findControlOfType(monoSwitch, monoId)) traceMissing(monoId, "Switch");
    attachLitSwitch(monoAttachment, monoSwitch, ParameterId::vibratoMonoOn);
    findSwitch(equalSwitch, equalId);
    findSwitch(rateSwitch, rateId);
    findSwitch(restartSwitch, restartId);
    // The pairs hold the addresses of the member pointers, so the lookup through *out fills bendUp
    // and bendDown themselves.
    for (auto [out, id] : {std::pair{&bendUp, bendUpId}, std::pair{&bendDown, bendDownId}}) {
        if (findControlOfType(*out, id))
            listenTo(*out);
        else
            traceMissing(id, PitchValueControl::typeName());
    }
    vibratoRatePanel = findChildPanel<Saturn1Subform>(vibratoRateId, Saturn1Subform::className());
    vibratoDepthPanel = findChildPanel<Saturn1Subform>(vibratoDepthId, Saturn1Subform::className());
    glideTimePanel = findChildPanel<Saturn1Subform>(glideTimeId, Saturn1Subform::className());
    for (Saturn1Subform* knob : {vibratoRatePanel, vibratoDepthPanel, glideTimePanel})
        if (knob != nullptr) knob->allowInternalAD = true;
    // A panel can exist without its main selector, so both are tested. The rate knob is given no
    // default here, unlike depth and glide time.
    if (vibratoDepthPanel != nullptr && vibratoDepthPanel->mainSelector != nullptr)
        vibratoDepthPanel->mainSelector->setDefaultValue(0.0f);
    if (glideTimePanel != nullptr && glideTimePanel->mainSelector != nullptr)
        glideTimePanel->mainSelector->setDefaultValue(0.5f);
    envelopePanel = findChildPanel<ADShapeSubform>(envelopeId, ADShapeSubform::className());
    if (envelopePanel != nullptr && !envelopePanel->graphShown()) envelopePanel->showGraph();
    for (int32_t i = 0; i < 4; ++i) {
        if (findControlOfType(phases[i], phaseIds[i]))
            listenTo(phases[i]);
        else
            traceMissing(phaseIds[i], "Selector");
    }
    // Runs setInstrument again with the instrument already stored: a call made before the lookups
    // above found null panels and skipped them, so their slots are attached now.
    setInstrument(instrument);
}

void PitchSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // Done before the null test below, so the envelope panel points at its envelope even without
    // an instrument. The comparison avoids setting the same index again when this method runs
    // repeatedly.
    if (envelopePanel != nullptr && envelopePanel->adIndex() != pitchEnvelopeIndex)
        envelopePanel->setADIndex(pitchEnvelopeIndex);
    if (value == nullptr) return;
    if (vibratoRatePanel != nullptr)
        vibratoRatePanel->attachSaturn(ModulationSlotKey::of(ParameterId::vibratoRate));
    if (vibratoDepthPanel != nullptr)
        vibratoDepthPanel->attachSaturn(ModulationSlotKey::of(ParameterId::vibratoDepth));
    if (glideTimePanel != nullptr)
        glideTimePanel->attachSaturn(ModulationSlotKey::of(ParameterId::glideTime));
}

bool PitchSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* /*data*/) {
    EditorViews* shown = views();
    // A false return leaves the event unhandled. Past this point `shown` is non-null and live, so
    // the cases use it without another test.
    if (eventId != ZGL::ControlEvent::changed || shown == nullptr || !shown->viewsLive()) return false;
    const auto id = static_cast<int32_t>(controlId);
    switch (id) {
    case bendUpId:
        if (bendUp != nullptr) shown->setBendRangeUp(bendUp->value.toFloat());
        return true;
    case bendDownId:
        if (bendDown != nullptr) shown->setBendRangeDown(bendDown->value.toFloat());
        return true;
    case equalId:
    case rateId: {
        // Both ids lead to one command: equalId passes true, rateId false. The switches are then
        // forced to 0 and 1, so the pair ends with one on even if the click was on the switch that
        // was already on.
        shown->setGlideTraversalEqual(id == equalId);
        // A radio pair: the chosen one on, the other off.
        ZGL::SwitchControl* chosen = id == equalId ? equalSwitch : rateSwitch;
        ZGL::SwitchControl* other = id == equalId ? rateSwitch : equalSwitch;
        if (other != nullptr) other->setValue(0);
        if (chosen != nullptr) chosen->setValue(1);
        return true;
    }
    case restartId:
        if (restartSwitch != nullptr) shown->setPhaseReset(restartSwitch->value == 1);
        return true;
    default:
        break;
    }
    // The index i links the control id, the selector and the number given to setStartPhase. Id 26
    // gives i = 3, so a selector at 1.0 is sent as 0.99999; id 24 gives i = 1 and 1.0 goes out
    // unchanged.
    for (int32_t i = 0; i < 4; ++i) {
        if (id != phaseIds[i] || phases[i] == nullptr) continue;
        // The modulation oscillator's phase stays below a whole cycle.
        const float phase = phases[i]->value() * (i == 3 ? 0.99999f : 1.0f);
        shown->setStartPhase(i, phase);
        invalidateAll();
        return true;
    }
    return false;
}

void PitchSubform::refresh(uint32_t flags) {
    // Unlike onControlEvent, this needs only that views exist, not that they are live. The
    // settings are read once into a local, so the controls below show one consistent state.
    if ((flags & refreshSettings) != 0 && views() != nullptr) {
        const PlaySettings shown = views()->playSettings();
        const bool equal = shown.glideEqual;
        if (equalSwitch != nullptr) equalSwitch->setValue(equal ? 1 : 0);
        if (rateSwitch != nullptr) rateSwitch->setValue(equal ? 0 : 1);
        const bool restart = shown.phaseReset;
        if (restartSwitch != nullptr) restartSwitch->setValue(restart ? 1 : 0);
        for (int32_t i = 0; i < 4; ++i) {
            ZGL::SelectorControl* phase = phases[i];
            if (phase == nullptr) continue;
            // The phase is written even while restart is off, so the disabled knob still shows the
            // stored value; only its picture and enabled state follow the switch.
            phase->setValue(shown.startPhase[i]);
            phase->setPictureId(restart ? phaseKnobOn : phaseKnobOff);
            phase->setEnabled(restart);
        }
        // showValue does not tell the listeners, so a refreshed bend range does not come back
        // through onControlEvent as a new edit.
        if (bendUp != nullptr) bendUp->showValue(shown.bendUp);
        if (bendDown != nullptr) bendDown->showValue(shown.bendDown);
        if (monoSwitch != nullptr) monoSwitch->setValue(shown.vibratoMono ? 1 : 0);
    }
    // The children get the flags unfiltered, whether or not the settings block ran; a call with no
    // flags reaches none of them.
    if (flags == 0) return;
    for (FormBase* child :
         {static_cast<FormBase*>(envelopePanel), static_cast<FormBase*>(vibratoRatePanel),
          static_cast<FormBase*>(vibratoDepthPanel), static_cast<FormBase*>(glideTimePanel)})
        if (child != nullptr) child->refresh(flags);
}

} // namespace OV::HALVION
