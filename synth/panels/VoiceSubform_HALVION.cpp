// The voicing page.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "synth/params/EngineRanges_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <algorithm>
#include <tuple>

namespace OV::HALVION {

namespace {

// The parameters of the three spreads' crossfades, whose slots also keep the spread ranges.
constexpr ParameterId crossfadeParameters[3] = {
    ParameterId::unisonPitchCrossfade, ParameterId::unisonPositionCrossfade, ParameterId::unisonPanCrossfade};
// The on/off parameters of the same three spreads.
constexpr ParameterId spreadParameters[3] = {
    ParameterId::unisonoSpreadPitchOn, ParameterId::unisonoSpreadPositionOn, ParameterId::unisonoSpreadPanOn};

// Used by refresh to leave a voice count field alone while its edit depth is not zero, so an
// update does not overwrite an entry in progress. A missing field counts as not being edited.
bool isEditing(const ZGL::Control* field) {
    return field != nullptr && field->editDepth != 0;
}

} // namespace

// Two kinds of controls are set up here. Voice counts, mode switches and spread switches are
// attached to parameters; range fields and the two pan switches are listened to instead, and their
// changes arrive in onControlEvent. A control added to the second kind needs a case there.
void VoiceSubform::setUp() {
    const auto find = [this](auto*& out, int32_t id, const char* what) { findAndListen(out, id, what); };
    for (auto [out, attachment, id, parameter] :
         {std::tuple{&maxVoicesField, &maxVoicesAttachment, maxVoicesId, ParameterId::maxVoices},
          std::tuple{&unisonVoicesField, &unisonVoicesAttachment, unisonVoicesId, ParameterId::unisono}}) {
        *out = nullptr;
        if (!findControlOfType(*out, id)) traceMissing(id, "ValueEdit");
        attachCountField(*attachment, *out, parameter, voiceCountToValue);
    }
    for (size_t i = 0; i < 3; ++i) {
        // Three choices share one parameter, spaced evenly over 0 to 1: switch 0 stands for 0.0,
        // switch 1 for 0.5 and switch 2 for 1.0. In refresh the same index i is compared with the
        // mode number.
        const float choice = static_cast<float>(i) * 0.5f;
        for (auto [out, attachment, id, parameter] :
             {std::tuple{&voiceModeSwitches[i], &voiceModeAttachments[i], voiceModeIds[i],
                         ParameterId::voiceMode},
              std::tuple{&triggerModeSwitches[i], &triggerModeAttachments[i], triggerModeIds[i],
                         ParameterId::triggerMode}}) {
            *out = nullptr;
            if (!findControlOfType(*out, id)) traceMissing(id, "Switch");
            attachChoiceSwitch(*attachment, *out, parameter, choice);
        }
        spreadSwitches[i] = nullptr;
        if (!findControlOfType(spreadSwitches[i], spreadSwitchIds[i]))
            traceMissing(spreadSwitchIds[i], "Switch");
        attachToggleSwitch(spreadAttachments[i], spreadSwitches[i], spreadParameters[i]);
        if (spreadSwitches[i] != nullptr) spreadSwitches[i]->setToggle(false);
    }
    find(pitchStart, pitchStartId, PitchValueControl::typeName());
    find(pitchEnd, pitchEndId, PitchValueControl::typeName());
    find(positionStart, positionStartId, "ValueEdit");
    find(positionEnd, positionEndId, "ValueEdit");
    find(centeredSwitch, centeredId, "Switch");
    find(chordSwitch, chordId, "Switch");
    if (maxVoicesField != nullptr) {
        maxVoicesField->setMinimum(ZGL::Value(1, ZGL::Value::IntType));
        maxVoicesField->setMaximum(ZGL::Value(EngineRanges::unisonCountLast, ZGL::Value::IntType));
    }
    // Only the lower limit is fixed here. The upper one depends on the current maximum voice count
    // and is set in refresh.
    if (unisonVoicesField != nullptr) unisonVoicesField->setMinimum(ZGL::Value(1, ZGL::Value::IntType));
    for (size_t k = 0; k < 3; ++k) {
        crossfadePanels[k] = findChildPanel<SaturnOrSubform>(crossfadeIds[k], SaturnOrSubform::className());
        if (crossfadePanels[k] == nullptr) continue;
        if (crossfadePanels[k]->mainSelector != nullptr)
            crossfadePanels[k]->mainSelector->setDefaultValue(crossfadeDefaults[k]);
    }
    legatoTrillerLabel = nullptr;
    legatoLabel = nullptr;
    if (!findControlOfType(legatoTrillerLabel, legatoTrillerLabelId))
        traceMissing(legatoTrillerLabelId, "Label");
    if (findControlOfType(legatoLabel, legatoLabelId))
        legatoLabel->setFontId(enabledFont);
    else
        traceMissing(legatoLabelId, "Label");
    // Comes last because setInstrument attaches the crossfade panels, which have to be found by
    // then.
    setInstrument(instrument);
}

// Each crossfade panel is attached to the modulation slot of its own parameter, with index k
// pairing the two arrays. Panels not found yet are skipped, and setUp calls this again at its end.
// With a null instrument the base is told, but the panels' attachments are left as they are.
void VoiceSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    if (value == nullptr) return;
    for (size_t k = 0; k < 3; ++k)
        if (crossfadePanels[k] != nullptr)
            crossfadePanels[k]->attachSaturn(ModulationSlotKey::of(crossfadeParameters[k]));
}

// Handles changes of the range fields and the pan switches only. Answers false for other events,
// for other controls and while there are no views, and true for its own controls even if the field
// itself is missing.
bool VoiceSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* /*data*/) {
    const auto id = static_cast<int32_t>(controlId);
    EditorViews* shown = views();
    if (eventId != ZGL::ControlEvent::changed || shown == nullptr) return false;
    switch (id) {
    case pitchStartId:
    case pitchEndId:
    case positionStartId:
    case positionEndId: {
        const bool pitch = id == pitchStartId || id == pitchEndId;
        const ZGL::ValueEditControl* field =
            id == pitchStartId      ? static_cast<ZGL::ValueEditControl*>(pitchStart)
            : id == pitchEndId      ? static_cast<ZGL::ValueEditControl*>(pitchEnd)
            : id == positionStartId ? positionStart
                                    : positionEnd;
        if (field == nullptr) return true;
        // The pitch fields show semitones, the position fields percent; the ranges keep octaves and 0-1.
        const float x = pitch ? field->value.toFloat() / 12.0f : field->value.toFloat() * 0.01f;
        // With the units converted, 24 semitones arrive as 2.0 octaves and 25 percent as 0.25.
        // Only the end of the range that was edited is passed on.
        const auto spread = pitch ? EditorViews::SpreadRange::pitch : EditorViews::SpreadRange::position;
        if (id == pitchStartId || id == positionStartId)
            shown->setSpreadRangeStart(spread, x);
        else
            shown->setSpreadRangeEnd(spread, x);
        return true;
    }
    case centeredId:
    case chordId:
        // The two switches form a pair for one setting: "centered" is true for one and false for
        // the other. Both are set at once, so exactly one is lit, also when the user presses the
        // one already lit.
        shown->setUnisonPanCentered(id == centeredId);
        if (centeredSwitch != nullptr) centeredSwitch->setValue(id == centeredId ? 1 : 0);
        if (chordSwitch != nullptr) chordSwitch->setValue(id == chordId ? 1 : 0);
        return true;
    default:
        return false;
    }
}

// Reads the shown state back from the views in two groups: counts, spreads and ranges on the page
// or settings flag, modes and their dependent controls on the voices flag. Without an instrument
// both groups are skipped, but the crossfade panels are still refreshed.
void VoiceSubform::refresh(uint32_t flags) {
    if (instrument != nullptr) {
        if ((flags & (refreshModulationPage | refreshSettings)) != 0) {
            const PlaySettings shown = views()->playSettings();
            if (maxVoicesField != nullptr && !isEditing(maxVoicesField))
                maxVoicesField->setValue(ZGL::Value(shown.maxVoices, ZGL::Value::IntType), false, 0, nullptr,
                                         true);
            if (unisonVoicesField != nullptr && !isEditing(unisonVoicesField))
                unisonVoicesField->setValue(ZGL::Value(shown.unisonCount, ZGL::Value::IntType), false, 0,
                                            nullptr, true);
            for (size_t i = 0; i < 3; ++i)
                if (spreadSwitches[i] != nullptr) spreadSwitches[i]->setValue(shown.unisonSpread[i] ? 1 : 0);
            // The reverse of the conversion in onControlEvent: a stored 2.0 octaves shows as 24
            // semitones and a stored 0.25 as 25 percent. The two factors have to change together,
            // or a value would shift between entry and display.
            const auto [pitchFrom, pitchTo] = views()->spreadRange(EditorViews::SpreadRange::pitch);
            if (pitchStart != nullptr) pitchStart->showValue(12.0f * pitchFrom);
            if (pitchEnd != nullptr) pitchEnd->showValue(12.0f * pitchTo);
            const auto [positionFrom, positionTo] = views()->spreadRange(EditorViews::SpreadRange::position);
            if (positionStart != nullptr)
                positionStart->setValue(ZGL::Value::fromFloat(100.0f * positionFrom), false, 0, nullptr,
                                        true);
            if (positionEnd != nullptr)
                positionEnd->setValue(ZGL::Value::fromFloat(100.0f * positionTo), false, 0, nullptr, true);
            const bool centered = shown.unisonPanCentered;
            if (centeredSwitch != nullptr) centeredSwitch->setValue(centered ? 1 : 0);
            if (chordSwitch != nullptr) chordSwitch->setValue(centered ? 0 : 1);
        }
        if ((flags & refreshVoices) != 0) {
            const PlaySettings shown = views()->playSettings();
            const int32_t voiceMode = shown.voiceMode;
            const int32_t triggerMode = shown.triggerMode;
            // At most one switch of each row lights, the one whose index equals the mode. A mode
            // outside 0 to 2 would leave its row dark.
            for (size_t i = 0; i < 3; ++i) {
                if (voiceModeSwitches[i] != nullptr)
                    voiceModeSwitches[i]->setValue(voiceMode == static_cast<int32_t>(i) ? 1 : 0);
                if (triggerModeSwitches[i] != nullptr)
                    triggerModeSwitches[i]->setValue(triggerMode == static_cast<int32_t>(i) ? 1 : 0);
            }
            // The third trigger mode can be chosen only when the voice mode is not 0. Its label
            // changes font by the same condition, so the text and the switch agree.
            if (triggerModeSwitches[2] != nullptr) triggerModeSwitches[2]->setEnabled(voiceMode != 0);
            if (legatoTrillerLabel != nullptr)
                legatoTrillerLabel->setFontId(voiceMode == 0 ? disabledFont : enabledFont);
            // Unison voices cannot outnumber the voices available: with a maximum of 8 voices the
            // field stops at 8. The limit is left alone during an edit and catches up at a later
            // voices refresh.
            if (unisonVoicesField != nullptr && !isEditing(unisonVoicesField))
                unisonVoicesField->setMaximum(ZGL::Value(shown.maxVoices, ZGL::Value::IntType));
        }
    }
    // The panels get the flags unchanged and decide for themselves what to redraw.
    for (SaturnOrSubform* panel : crossfadePanels)
        if (panel != nullptr) panel->refresh(flags);
}

} // namespace OV::HALVION
