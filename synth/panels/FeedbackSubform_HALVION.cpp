// The feedback path panel.
#include "synth/panels/FeedbackSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

void FeedbackSubform::setUp() {
    ampPanel = findChildPanel<Saturn2Subform>(ampPanelId, Saturn2Subform::className());
    if (ampPanel != nullptr && ampPanel->mainSelector != nullptr)
        ampPanel->mainSelector->setDefaultValue(0.0f);
    onOffSwitch = nullptr;
    routingFader = nullptr;
    sourceLabel = nullptr;
    if (findControlOfType(onOffSwitch, onOffSwitchId))
        listenTo(onOffSwitch);
    else
        traceMissing(onOffSwitchId, "on/off switch");
    if (findControlOfType(routingFader, routingFaderId)) {
        listenTo(routingFader);
        routingFader->setTabIndex(idNumber(ParameterId::feedbackFilterRouting));
    } else {
        traceMissing(routingFaderId, "routing fader");
    }
    if (findControlOfType(sourceLabel, sourceLabelId))
        sourceLabel->setText(feedbackSourceLabels[0]);
    else
        traceMissing(sourceLabelId, "source label");
    setInstrument(instrument);
}

bool FeedbackSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    if (id == routingFaderId && routingFader != nullptr) {
        if (instrument != nullptr)
            instrument->setParameterFromEditor(idNumber(ParameterId::feedbackFilterRouting),
                                               routingFader->value());
        return true;
    }
    if (id == onOffSwitchId && onOffSwitch != nullptr) {
        if (instrument != nullptr)
            setParameterAsOneEdit(idNumber(ParameterId::feedbackOn), onOffSwitch->value == 0 ? 1.0f : 0.0f);
        return true;
    }
    return false;
}

void FeedbackSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    if (ampPanel == nullptr) return;
    ampPanel->setInstrument(value);
    if (value != nullptr) ampPanel->attachSaturn(&value->engine->feedbackAmpSlot());
}

void FeedbackSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        const HalvionAudio& engine = *instrument->engine;
        if ((flags & refreshSettings) != 0) {
            if (onOffSwitch != nullptr) onOffSwitch->setValue(engine.feedbackOff() ? 1 : 0);
            const int32_t tap = engine.feedbackPositionSelected();
            if (sourceLabel != nullptr && tap >= HalvionAudio::feedbackPositionFirst &&
                tap <= HalvionAudio::feedbackPositionLast)
                sourceLabel->setText(feedbackSourceLabels[static_cast<size_t>(tap + 1)]);
        }
        if ((flags & refreshParameters) != 0 && routingFader != nullptr) {
            routingFader->setValue(instrument->parameterValue(idNumber(ParameterId::feedbackFilterRouting)));
            if (flags == refreshEverything) routingFader->invalidate(0);
        }
    }
    if (ampPanel != nullptr) ampPanel->refresh(flags);
}

} // namespace OV::HALVION
