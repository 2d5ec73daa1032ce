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
    // The default is set on the selector inside the child panel, so both the panel and its
    // selector must exist.
    if (ampPanel != nullptr && ampPanel->mainSelector != nullptr)
        ampPanel->mainSelector->setDefaultValue(0.0f);
    sourceLabel = nullptr;
    findAndAttach(onOffAttachment, onOffSwitch, onOffSwitchId, ParameterId::feedbackOn, "on/off switch");
    findAndAttach(routingAttachment, routingFader, routingFaderId, ParameterId::feedbackFilterRouting,
                  "routing fader");
    // Index 0 is the text "off". It stays until a settings refresh brings a tap within range.
    if (findControlOfType(sourceLabel, sourceLabelId))
        sourceLabel->setText(feedbackSourceLabels[0]);
    else
        traceMissing(sourceLabelId, "source label");
    // Repeated here because the knob panel was not yet known if the instrument was set before
    // setUp.
    setInstrument(instrument);
}

void FeedbackSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    // With a null instrument no slot is attached, and the panel is left with the one it had.
    if (ampPanel != nullptr && value != nullptr)
        ampPanel->attachSaturn(ModulationSlotKey::of(ParameterId::feedbackAmp));
}

void FeedbackSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        if ((flags & refreshSettings) != 0) {
            const SectionStates shown = views()->sectionStates();
            if (onOffSwitch != nullptr) onOffSwitch->setValue(shown.feedbackOff ? 1 : 0);
            const int32_t tap = shown.feedbackPosition;
            // The range test protects the table index. Tap -1 gives index 0, "off", and tap 2
            // gives index 3, "pre A". The 1 is added before the cast to an unsigned type, so -1
            // doesn't wrap.
            if (sourceLabel != nullptr && tap >= SectionStates::feedbackPositionFirst &&
                tap <= SectionStates::feedbackPositionLast)
                sourceLabel->setText(feedbackSourceLabels[static_cast<size_t>(tap + 1)]);
        }
        // The fader is refreshed only with an instrument, while the child panels below get their
        // refresh either way.
        routingAttachment.refresh(flags);
    }
    refreshChildPanels(flags);
}

} // namespace OV::HALVION
