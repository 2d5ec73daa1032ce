// The bypass path panel.
#include "synth/panels/BypassSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

void BypassSubform::setUp() {
    modulationPanel =
        findChildPanel<ModulationOnlySubform>(modulationPanelId, ModulationOnlySubform::className());
    gainFader = nullptr;
    onOffSwitch = nullptr;
    if (findControlOfType(gainFader, gainFaderId)) {
        listenTo(gainFader);
        gainFader->setTabIndex(idNumber(ParameterId::bypassGain));
    } else {
        traceMissing(gainFaderId, "gain fader");
    }
    if (findControlOfType(onOffSwitch, onOffSwitchId))
        listenTo(onOffSwitch);
    else
        traceMissing(onOffSwitchId, "on/off switch");
    setInstrument(instrument);
}

bool BypassSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    if (id == gainFaderId && gainFader != nullptr) {
        if (instrument != nullptr)
            instrument->setParameterFromEditor(idNumber(ParameterId::bypassGain), gainFader->value());
        return true;
    }
    if (id == onOffSwitchId && onOffSwitch != nullptr) {
        setParameterAsOneEdit(idNumber(ParameterId::bypassOn), onOffSwitch->value == 0 ? 1.0f : 0.0f);
        return true;
    }
    return false;
}

void BypassSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (modulationPanel == nullptr) return;
    modulationPanel->setInstrument(value);
    if (value != nullptr) modulationPanel->attachSaturn(&value->engine->bypassGainSlot());
}

void BypassSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        const bool full = flags == refreshEverything;
        if ((flags & refreshParameters) != 0 && gainFader != nullptr) {
            gainFader->setValue(instrument->parameterValue(idNumber(ParameterId::bypassGain)));
            if (full) gainFader->invalidate(0);
        }
        if (((flags & refreshSettings) != 0 || full) && onOffSwitch != nullptr)
            onOffSwitch->setValue(instrument->engine->bypassSwitchedOff() ? 1 : 0);
    }
    if (modulationPanel != nullptr) modulationPanel->refresh(flags);
}

} // namespace OV::HALVION
