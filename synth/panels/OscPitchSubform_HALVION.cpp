// The oscillator pitch panel.
// The instrument's header comes before Qt's: the modules it includes name members "slots", which Qt
// defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/FaderSaturnIndicator_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <algorithm>
#include <iterator>

namespace OV::HALVION {

// Shows a slot's pitch in semitones and draws up to two modulation rows around it. The parameter
// runs from 0 to 1 with 0.5 as zero semitones, and 128 semitones span the whole range, for the
// pitch and the amounts alike. Attaching a slot and setting up the form can come in either order,
// and both lead to giveParameterId, which binds the read-out and step buttons to the slot's
// parameter. Amount edits go to the slot instead. A refresh runs the base first, then draws the
// rows, the pitch and last the peak marks, which need base and amount together.
template class PeakSelector<OscPitchSubform>;

namespace {

// In the pairs that set-up reads by row, the position is the row: bar 9 belongs with marks 10 and
// 15, bar 8 with marks 13 and 24.
constexpr SaturnLayout pitchLayout{.mainControl = OscPitchSubform::readoutId,
                                   .sourceLabels = {22, 23},
                                   .amountKnobs = {6, 3},
                                   .modeSwitches = {16, 0, 20},
                                   .lowPeaks = {10, 13},
                                   .highPeaks = {15, 24},
                                   .indicators = {9, 8},
                                   .horizontalIndicators = true};

// Position k here, in stepSizes, in stepButtons and in stepAttachments means the same button, so a
// change of order must be made in all of them.
constexpr int32_t stepButtonIds[4] = {OscPitchSubform::semitoneUpId, OscPitchSubform::semitoneDownId,
                                      OscPitchSubform::centUpId, OscPitchSubform::centDownId};
constexpr float stepSizes[4] = {pitchSemitoneStep, -pitchSemitoneStep, pitchCentStep, -pitchCentStep};

// Holds only until the first refreshRow, which gives the bar its sub-slot's colour.
constexpr uint32_t barColour = 0xFF00A1FF;
constexpr uint32_t mirrorGrey = 0xFFB3B4BD;

} // namespace

OscPitchSubform::OscPitchSubform() : SaturnBaseSubform(pitchLayout), PeakSelector<OscPitchSubform>(this) {
    // Both ends of a bar use the same five pictures; refresh indexes them by the source's kind.
    std::copy(std::begin(peakPictures), std::end(peakPictures), lowPictures);
    std::copy(std::begin(peakPictures), std::end(peakPictures), highPictures);
}

int32_t OscPitchSubform::parameterId() const {
    // The slot's content counts only once a key is attached, hence the test before reading it.
    return slotKey ? slot.parameterId : -1;
}

void OscPitchSubform::attachSaturn(std::optional<ModulationSlotKey> key) {
    SaturnBaseSubform::attachSaturn(key);
    // Before the form is open its controls have not been looked up; set-up makes this call itself
    // at its end.
    if (isOpen) giveParameterId();
}

void OscPitchSubform::giveParameterId() {
    if (!slotKey) return;
    const int32_t id = parameterId();
    if (readout != nullptr) readout->setTabIndex(id);
    for (ZGL::SwitchControl* button : stepButtons)
        if (button != nullptr) button->setTabIndex(id);
    // A slot without a parameter leaves the controls unbound: they write nothing.
    const bool bound = isParameterId(id);
    // macro1 only fills the argument when the slot has no parameter. The controls passed are null
    // in that case, so macro1 is never edited from here.
    const ParameterId parameter = bound ? OV::HALVION::parameterId(id) : ParameterId::macro1;
    attachNumberField(readoutAttachment, bound ? readout : nullptr, parameter, semitonesToPitchValue);
    for (int32_t k = 0; k < 4; ++k)
        attachStepButton(stepAttachments[k], bound ? stepButtons[k] : nullptr, parameter, stepSizes[k]);
}

void OscPitchSubform::setUp() {
    SaturnBaseSubform::setUp();
    if (!findControlOfType(caption, captionId)) traceMissing(captionId, "Label");
    if (findControlOfType(readout, readoutId)) {
        readout->octaveSteps = true;
    } else {
        traceMissing(readoutId, PitchValueControl::typeName());
    }
    listenTo(caption);
    for (int32_t r = 0; r < 2; ++r) {
        PitchValueControl*& amount = amountReadouts[r];
        if (findControlOfType(amount, amountReadoutIds[r])) {
            listenTo(amount);
            // Hidden until refreshRow finds a source in this row.
            amount->setVisible(false);
            amount->setEnabled(false);
            amount->octaveSteps = true;
        } else {
            traceMissing(amountReadoutIds[r], PitchValueControl::typeName());
        }
        indicators[r] = nullptr;
        if (findControlOfType(indicators[r], layout.indicators[r])) {
            indicators[r]->setHorizontal(true);
            // The bar starts from the middle, zero semitones, until a refresh passes the
            // parameter's value.
            indicators[r]->setBase(0.5f);
            indicators[r]->setColour(barColour);
            indicators[r]->setMirrorColour(mirrorGrey);
            indicators[r]->setEnabled(false);
        } else {
            traceMissing(layout.indicators[r], FaderSaturnIndicator::typeName());
        }
        lowPeakLabels[r] = nullptr;
        highPeakLabels[r] = nullptr;
        if (!findControlOfType(lowPeakLabels[r], layout.lowPeaks[r]))
            traceMissing(layout.lowPeaks[r], "Label");
        if (!findControlOfType(highPeakLabels[r], layout.highPeaks[r]))
            traceMissing(layout.highPeaks[r], "Label");
        if (lowPeakLabels[r] != nullptr) lowPeakLabels[r]->setVisible(false);
        if (highPeakLabels[r] != nullptr) highPeakLabels[r]->setVisible(false);
    }
    for (int32_t k = 0; k < 4; ++k) {
        ZGL::SwitchControl*& button = stepButtons[k];
        if (!findControlOfType(button, stepButtonIds[k])) {
            traceMissing(stepButtonIds[k], "Switch");
            continue;
        }
        // A fast double-click steps twice.
        button->setDoubleClickAsPress(true);
    }
    // Has to follow the lookups above, because it binds whatever pointers they left.
    giveParameterId();
}

bool OscPitchSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed)
        return SaturnBaseSubform::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    for (int32_t r = 0; r < 2; ++r) {
        if (id == amountReadoutIds[r] && amountReadouts[r] != nullptr) {
            // The inverse of refreshRow's scaling: 12 semitones become an amount of 0.09375.
            // Returning true keeps the base from handling the change too.
            editSlot(ModulationEdit::amountOf(r, amountReadouts[r]->value.toFloat() / 128.0f));
            return true;
        }
    }
    return SaturnBaseSubform::onControlEvent(controlId, eventId, data);
}

void OscPitchSubform::refreshRow(int32_t r) {
    // Pitch slots take no internal attack/decay envelope: the base draws one as none and takes it off.
    const ModulationSlotState::SubSlot& sub = slot.subSlots[r];
    const int32_t source = sub.source;
    // Only the second row can be fixed. A mode other than 0 hides its amount read-out, while its
    // bar and selector still follow the amount.
    const bool fixed = r == 1 && slot.subSlots[1].mode != 0;
    const bool muted = sub.muted;
    // A sub-slot without a source is drawn as zero, whatever amount it still holds.
    const float x = source == -1 ? 0.0f : sub.amount;
    if (FaderSaturnIndicator* bar = indicators[r]) {
        bar->setAmount(x);
        bar->setColour(sub.colour);
        bar->setBipolar(source != -1 && !muted && instrument != nullptr && instrument->isLfoSource(source));
    }
    if (amountSelectors[r] != nullptr) amountSelectors[r]->setValue(x);
    if (PitchValueControl* amount = amountReadouts[r]) {
        const bool shown = source != -1 && !fixed;
        amount->setVisible(shown);
        amount->setEnabled(shown);
        if (shown) {
            amount->setFontId(muted ? mutedAmountFont : amountFont);
            amount->showValue(x * 128.0f);
        }
    }
}

void OscPitchSubform::refresh(uint32_t flags) {
    SaturnBaseSubform::refresh(flags);
    // The base has refreshed by now; without a parameter there is no pitch to show and no range
    // for the peak marks.
    if (!slotKey || parameterId() == -1) return;
    // The row arrays hold two entries, so a larger count must not reach the loops below.
    const int32_t count = std::min(shownSubSlots(), 2);
    bool anySource = false;
    if ((flags & refreshModulation) != 0) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t source = slot.subSlots[i].source;
            if (source == -1) {
                // The last loop skips rows without a source, so a mark left from a removed source
                // would stay visible if it were not hidden here.
                if (lowPeakLabels[i] != nullptr) lowPeakLabels[i]->setVisible(false);
                if (highPeakLabels[i] != nullptr) highPeakLabels[i]->setVisible(false);
                continue;
            }
            anySource = true;
            const int32_t kind = slot.subSlots[i].muted ? mutedKind : kindOf(source);
            // A negative kind has no picture and must not index the arrays; the marks keep the
            // picture they had.
            if (kind < 0) continue;
            if (lowPeakLabels[i] != nullptr)
                lowPeakLabels[i]->setPictureId(static_cast<uint32_t>(lowPictures[kind]));
            if (highPeakLabels[i] != nullptr)
                highPeakLabels[i]->setPictureId(static_cast<uint32_t>(highPictures[kind]));
        }
        for (int32_t r = 0; r < count; ++r)
            refreshRow(r);
        // With no source in any row and no parameter change asked for, the pitch and the marks
        // need no further work.
        if (!anySource && (flags & refreshParameters) == 0) return;
    } else if ((flags & refreshParameters) == 0) {
        return;
    }
    if (instrument != nullptr) {
        const float v = instrument->parameterValue(parameterId());
        // A value of 0.5 shows 0 and 0.59375 shows 12. The bars take the raw value as their base,
        // since they work in the parameter's own range.
        if (readout != nullptr) readout->showValue((v - 0.5f) * 128.0f);
        for (FaderSaturnIndicator* bar : indicators)
            if (bar != nullptr) bar->setBase(v);
    }
    const float b = slot.baseValue;
    for (int32_t j = 0; j < count; ++j) {
        if (slot.subSlots[j].source == -1) continue;
        // A mark shows only when the modulated value leaves the range: a base of 0.875 with an
        // amount of 0.25 reaches 1.125 and lights the high mark, while exactly 1.0 does not.
        const float reach = b + slot.subSlots[j].amount;
        if (lowPeakLabels[j] != nullptr) lowPeakLabels[j]->setVisible(reach < 0.0f);
        if (highPeakLabels[j] != nullptr) highPeakLabels[j]->setVisible(reach > 1.0f);
    }
}

} // namespace OV::HALVION
