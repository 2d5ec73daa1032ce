// The Saturn slot panels: main control, peak marks, knob rings and fader bars.
// The instrument's header comes before Qt's: the modules it includes name members "slots", which Qt
// defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/FaderSaturnIndicator_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <algorithm>

namespace OV::HALVION {

// Explicit instantiation: the template's members are compiled here for this one class.
template class PeakSelector<SaturnPeakSelectorSubform>;

namespace {

// The fader bars' second colour: that of a muted source.
constexpr uint32_t mirrorGrey = 0xFFB3B4BD;

// Entries left out are 0, which set-up takes as "no such control". The single source label limits
// the panel to one shown sub-slot, even for a slot that has more.
constexpr SaturnLayout saturn1Layout{.mainControl = 3,
                                     .sourceLabels = {19},
                                     .amountKnobs = {5},
                                     .lowPeaks = {4},
                                     .highPeaks = {15},
                                     .arcA = {7},
                                     .arcB = {10},
                                     .arcC = {11},
                                     .amountBars = {40},
                                     .amountTracks = {44},
                                     .veil = 43};
// The middle mode switch is 0 because the second sub-slot is also the last one here: its switch
// stands at index 2, where `applyModeSwitch` expects the last sub-slot's. The ids belong to one
// form only, so 11 is a B ring here and a C ring in the layout above.
constexpr SaturnLayout saturn2Layout{.mainControl = 3,
                                     .sourceLabels = {19, 20},
                                     .amountKnobs = {5, 2},
                                     .modeSwitches = {16, 0, 17},
                                     .lowPeaks = {4, 13},
                                     .highPeaks = {15, 22},
                                     .arcA = {7, 8},
                                     .arcB = {10, 11},
                                     .arcC = {12, 14},
                                     .amountBars = {40, 41},
                                     .amountTracks = {44, 45},
                                     .veil = 43};
constexpr SaturnLayout saturn3Layout{.mainControl = 3,
                                     .sourceLabels = {19, 20, 21},
                                     .amountKnobs = {5, 2, 1},
                                     .modeSwitches = {16, 17, 18},
                                     .lowPeaks = {4, 13, 14},
                                     .highPeaks = {15, 22, 23},
                                     .arcA = {7, 8, 9},
                                     .arcB = {10, 11, 12},
                                     .arcC = {24, 25, 26},
                                     .amountBars = {40, 41, 42},
                                     .amountTracks = {44, 45, 46},
                                     .veil = 43};
// Has fader indicators in place of rings. No veil is named, so `showWithoutFunction` has no effect
// on this panel.
constexpr SaturnLayout faderLayout{.mainControl = 4,
                                   .sourceLabels = {19, 20},
                                   .amountKnobs = {5, 3},
                                   .modeSwitches = {16, 0, 17},
                                   .lowPeaks = {9, 13},
                                   .highPeaks = {15, 22},
                                   .indicators = {7, 8},
                                   .amountBars = {40, 41},
                                   .amountTracks = {44, 45}};
// With `mainIsPopupAnchor` off the base finds no anchor, so a right press on the main control does
// not open the slot's menu. The amount knob still opens the modulator menu.
constexpr SaturnLayout faderOrLayout{.mainControl = 4,
                                     .mainIsPopupAnchor = false,
                                     .sourceLabels = {19},
                                     .amountKnobs = {5},
                                     .lowPeaks = {9},
                                     .highPeaks = {15},
                                     .indicators = {7},
                                     .amountBars = {40},
                                     .amountTracks = {44}};
constexpr SaturnLayout orLayout{.mainControl = 3,
                                .sourceLabels = {19},
                                .amountKnobs = {5},
                                .lowPeaks = {9},
                                .highPeaks = {15},
                                .indicators = {7},
                                .horizontalIndicators = true,
                                .amountBars = {40},
                                .amountTracks = {44}};

// Per sub-slot: envelope, motion, macro, key group, muted.
constexpr int32_t ringPictures[15] = {59, 60, 61, 62, 47, 63, 64, 65, 66, 49, 67, 68, 69, 70, 51};
// Indexed as sub-slot * 5 + kind, so sub-slot 1 with a macro reads entry 7, picture 65. Only the
// first five entries, those of sub-slot 0, differ from `ringPictures`.
constexpr int32_t smallRingPictures[15] = {141, 142, 143, 144, 104, 63, 64, 65, 66, 49, 67, 68, 69, 70, 51};

} // namespace

// ---- main control -------------------------------------------------------------------------------------

void SaturnSelectorBaseSubform::setUp() {
    SaturnBaseSubform::setUp();
    mainSelector = nullptr;
    if (!findControlOfType(mainSelector, layout.mainControl))
        traceMissing(layout.mainControl, "main control");
    // Repeated in `attachSaturn`, so the tab index is set whichever comes first, the form's set-up
    // or the attachment. The same holds for the binding below.
    if (mainSelector != nullptr && slotKey) mainSelector->setTabIndex(slot.parameterId);
    bindMainSelector();
}

// Called again whenever the control or the slot may have changed. Without a valid parameter id the
// control passed is null, and `macro1` merely fills the argument.
void SaturnSelectorBaseSubform::bindMainSelector() {
    const int32_t id = parameterId();
    attachControl(mainAttachment, isParameterId(id) ? mainSelector : nullptr,
                  isParameterId(id) ? HALVION::parameterId(id) : ParameterId::macro1);
}

// Taken from the copy in `slot`, so it is as recent as the last attachment or refresh. While
// detached it is -1, which callers use as "not bound".
int32_t SaturnSelectorBaseSubform::parameterId() const {
    return slotKey ? slot.parameterId : -1;
}

void SaturnSelectorBaseSubform::attachSaturn(std::optional<ModulationSlotKey> key) {
    // The base has to run first: it fills `slot`, from which the tab index and the binding take
    // the parameter number.
    SaturnBaseSubform::attachSaturn(key);
    if (mainSelector != nullptr && key) mainSelector->setTabIndex(slot.parameterId);
    bindMainSelector();
}

// The slot menu's reset writes this value, so a panel with a main control goes back to that
// control's default and not to the base's 0.5.
float SaturnSelectorBaseSubform::defaultValue() const {
    return mainSelector != nullptr ? mainSelector->defaultValue() : SaturnBaseSubform::defaultValue();
}

void SaturnSelectorBaseSubform::refresh(uint32_t flags) {
    SaturnBaseSubform::refresh(flags);
    // Runs even when the base stopped early for want of a slot.
    refreshAttachments(flags);
}

// ---- peak marks and fader bars --------------------------------------------------------------------------

SaturnPeakSelectorSubform::SaturnPeakSelectorSubform(const SaturnLayout& controls,
                                                     const int32_t (&peakPictures)[5])
    : SaturnSelectorBaseSubform(controls), PeakSelector<SaturnPeakSelectorSubform>(this) {
    // Low and high marks start with the same five pictures, one per `SourceKind` with the muted
    // one last. The array reference in the signature makes the compiler insist on exactly five.
    std::copy(std::begin(peakPictures), std::end(peakPictures), lowPictures);
    std::copy(std::begin(peakPictures), std::end(peakPictures), highPictures);
}

void SaturnPeakSelectorSubform::setUp() {
    SaturnSelectorBaseSubform::setUp();
    for (int32_t i = 0; i < maxSubSlots; ++i) {
        lowPeakLabels[i] = nullptr;
        highPeakLabels[i] = nullptr;
        indicators[i] = nullptr;
        if (layout.lowPeaks[i] != 0 && !findControlOfType(lowPeakLabels[i], layout.lowPeaks[i]))
            traceMissing(layout.lowPeaks[i], "low peak mark");
        if (layout.highPeaks[i] != 0 && !findControlOfType(highPeakLabels[i], layout.highPeaks[i]))
            traceMissing(layout.highPeaks[i], "high peak mark");
        // Unlit until a modulation takes the value out of the range.
        if (lowPeakLabels[i] != nullptr) lowPeakLabels[i]->setVisible(false);
        if (highPeakLabels[i] != nullptr) highPeakLabels[i]->setVisible(false);
        if (layout.indicators[i] != 0) {
            if (findControlOfType(indicators[i], layout.indicators[i])) {
                // The bar only displays, so it is disabled and takes no input.
                indicators[i]->setEnabled(false);
                indicators[i]->setMirrorColour(mirrorGrey);
                indicators[i]->setHorizontal(layout.horizontalIndicators);
            } else {
                traceMissing(layout.indicators[i], "FaderSaturnIndicator");
            }
        }
    }
}

// Works in passes after the base has refilled `slot`: mark pictures, mark visibility, bar base,
// then bar amounts. A change of parameter values alone runs just the second and third, so moving
// the main control does not set pictures and colours again.
void SaturnPeakSelectorSubform::refresh(uint32_t flags) {
    SaturnSelectorBaseSubform::refresh(flags);
    if (!slotKey) return;
    const int32_t count = shownSubSlots();
    const bool bound = parameterId() != -1 && instrument != nullptr;
    if ((flags & refreshModulation) != 0) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t source = slot.subSlots[i].source;
            // The marks must be hidden here, because the visibility pass below skips sub-slots
            // without a source and would leave an old mark lit.
            if (source == -1) {
                if (lowPeakLabels[i] != nullptr) lowPeakLabels[i]->setVisible(false);
                if (highPeakLabels[i] != nullptr) highPeakLabels[i]->setVisible(false);
                continue;
            }
            // Muting overrides the source's kind. A kind of -1 has no picture, so the mark keeps
            // the one it had.
            const int32_t kind = slot.subSlots[i].muted ? mutedKind : kindOf(source);
            if (kind < 0) continue;
            if (lowPeakLabels[i] != nullptr)
                lowPeakLabels[i]->setPictureId(static_cast<uint32_t>(lowPictures[kind]));
            if (highPeakLabels[i] != nullptr)
                highPeakLabels[i]->setPictureId(static_cast<uint32_t>(highPictures[kind]));
        }
    }
    if ((flags & (refreshModulation | refreshParameters)) != 0 && bound) {
        const float b = slot.baseValue;
        for (int32_t i = 0; i < count; ++i) {
            if (slot.subSlots[i].source == -1) continue;
            // A base of 0.8 with an amount of 0.3 reaches 1.1 and lights the high mark; an amount
            // of -0.9 reaches -0.1 and lights the low one. Landing exactly on 0 or 1 lights
            // neither. Only this end is tested, also for a source that swings both ways, and a
            // muted source counts like an active one.
            const float reach = b + slot.subSlots[i].amount;
            if (lowPeakLabels[i] != nullptr) lowPeakLabels[i]->setVisible(reach < 0.0f);
            if (highPeakLabels[i] != nullptr) highPeakLabels[i]->setVisible(reach > 1.0f);
        }
    }
    if ((flags & refreshParameters) != 0 && bound) {
        const float b = instrument->parameterValue(parameterId());
        // Goes through all indicators and not just the shown sub-slots, as they share one base
        // value.
        for (FaderSaturnIndicator* indicator : indicators)
            if (indicator != nullptr) indicator->setBase(b);
    }
    if ((flags & refreshModulation) == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        FaderSaturnIndicator* indicator = indicators[i];
        if (indicator == nullptr) continue;
        const ModulationSlotState::SubSlot& sub = slot.subSlots[i];
        const int32_t source = sub.source;
        if (source == -1) {
            indicator->setAmount(0.0f);
            indicator->setBipolar(false);
            continue;
        }
        const bool muted = sub.muted;
        // A muted source keeps its colour but gets length 0, and further down it is not drawn as
        // bipolar either.
        indicator->setAmount(muted ? 0.0f : sub.amount);
        // A source the panel does not accept reads as none here (the base takes it off the slot).
        if (source >= 8 && source <= 12 && sourceSwitches[i] != nullptr)
            sourceSwitches[i]->setFontId(envelopeFont);
        indicator->setColour(sub.colour);
        indicator->setBipolar(!muted && instrument != nullptr && instrument->isLfoSource(source));
    }
}

// ---- knob rings -------------------------------------------------------------------------------------------

SaturnKnobBaseSubform::SaturnKnobBaseSubform(const SaturnLayout& controls, const int32_t (&pictures)[15])
    : SaturnPeakSelectorSubform(controls, knobPeakPictures) {
    // The table holds five kinds for each of three sub-slots; `refresh` relies on that layout when
    // it computes the index.
    std::copy(std::begin(pictures), std::end(pictures), knobPictures);
}

void SaturnKnobBaseSubform::setUp() {
    SaturnPeakSelectorSubform::setUp();
    // Looks up one ring. The pointer is nulled first, so an id of 0 or a missing control leaves
    // null, which `refresh` tests for. Rings are disabled because they only display.
    const auto find = [this](ZGL::SelectorControl*& arc, int32_t id) {
        arc = nullptr;
        if (id == 0) return;
        if (findControlOfType(arc, id))
            arc->setEnabled(false);
        else
            traceMissing(id, "ring");
    };
    for (int32_t i = 0; i < maxSubSlots; ++i) {
        find(arcA[i], layout.arcA[i]);
        find(arcB[i], layout.arcB[i]);
        find(arcC[i], layout.arcC[i]);
    }
}

// The first pass chooses pictures and decides whether the third ring shows; the second sets the
// ring values. The second also runs on a change of parameter values alone, since the rings start
// from the base value.
void SaturnKnobBaseSubform::refresh(uint32_t flags) {
    SaturnPeakSelectorSubform::refresh(flags);
    if (!slotKey) return;
    const int32_t count = shownSubSlots();
    if ((flags & refreshModulation) != 0) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t source = slot.subSlots[i].source;
            bool bipolar = false;
            // Both rings are set to 0 here because the value pass skips sub-slots without a
            // source.
            if (source == -1) {
                if (arcA[i] != nullptr) arcA[i]->setValue(0.0f);
                if (arcB[i] != nullptr) arcB[i]->setValue(0.0f);
            } else {
                const int32_t kind = slot.subSlots[i].muted ? mutedKind : kindOf(source);
                if (kind >= 0 && arcA[i] != nullptr)
                    arcA[i]->setPictureId(static_cast<uint32_t>(knobPictures[i * 5 + kind]));
                // A muted LFO has the muted kind and so fails the first test: it is drawn
                // one-sided, without the third ring.
                bipolar = kind == motionKind && instrument != nullptr && instrument->isLfoSource(source);
            }
            // The third ring's visibility doubles as the stored "bipolar" state. The value pass
            // reads it back, also on refreshes where this pass did not run.
            if (arcC[i] != nullptr) arcC[i]->setVisible(bipolar);
        }
    }
    if ((flags & (refreshModulation | refreshParameters)) == 0) return;
    const float b = slot.baseValue;
    for (int32_t i = 0; i < count; ++i) {
        if (slot.subSlots[i].source == -1 || arcA[i] == nullptr || arcB[i] == nullptr) continue;
        const float a = slot.subSlots[i].amount;
        // The names fit a positive amount; with a negative one `hi` is the lower end. A base of
        // 0.9 and an amount of 0.3 give `hi` 1.0, clamped from 1.2, and `lo` 0.6.
        const float hi = std::clamp(b + a, 0.0f, 1.0f);
        const float lo = std::clamp(b - a, 0.0f, 1.0f);
        if (arcC[i] != nullptr && arcC[i]->visible) {
            // With base 0.5 and amount 0.3, ring A goes to 0.8, B to 0.2 and C to 0.5. With -0.3,
            // A goes to 0.5, B to 0.2 and C to 0.8. B thus holds the lower end in both cases,
            // while A and C swap roles. The layers swap with them: the ring at the base value gets
            // 2, the one at the upper end 1.
            if (a >= 0.0f) {
                arcA[i]->setValue(hi);
                arcB[i]->setValue(lo);
                arcC[i]->setValue(b);
                arcC[i]->setLayer(2);
                arcA[i]->setLayer(1);
            } else {
                arcA[i]->setValue(b);
                arcB[i]->setValue(hi);
                arcC[i]->setValue(lo);
                arcC[i]->setLayer(1);
                arcA[i]->setLayer(2);
            }
        } else if (a >= 0.0f) {
            // One-sided: A takes the upper end and B the lower. Base 0.5 with amount 0.3 gives 0.8
            // and 0.5, with -0.3 it gives 0.5 and 0.2.
            arcA[i]->setValue(hi);
            arcB[i]->setValue(b);
        } else {
            arcA[i]->setValue(b);
            arcB[i]->setValue(hi);
        }
    }
}

// ---- the concrete panels
// ------------------------------------------------------------------------------------

Saturn1Subform::Saturn1Subform() : SaturnKnobBaseSubform(saturn1Layout, smallRingPictures) {}
Saturn2Subform::Saturn2Subform() : SaturnKnobBaseSubform(saturn2Layout, ringPictures) {}
Saturn3Subform::Saturn3Subform() : SaturnKnobBaseSubform(saturn3Layout, ringPictures) {}
// This panel and the two below derive from the peak class directly, so they have no ring pass;
// their layouts name indicators instead.
SaturnFaderSubform::SaturnFaderSubform() : SaturnPeakSelectorSubform(faderLayout, faderPeakPictures) {}
SaturnFaderOrSubform::SaturnFaderOrSubform() : SaturnPeakSelectorSubform(faderOrLayout, faderPeakPictures) {}
SaturnOrSubform::SaturnOrSubform() : SaturnPeakSelectorSubform(orLayout, faderPeakPictures) {}

void SaturnOrSubform::setUp() {
    // Has to come first, as it finds `mainSelector`; the option below is set by this panel alone.
    SaturnPeakSelectorSubform::setUp();
    if (mainSelector != nullptr) mainSelector->setOption(ZGL::SelectorControl::DoubleClickToDefault);
}

} // namespace OV::HALVION
