// The global page.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Random_DSP.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "synth/params/SectionLayout_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace OV::HALVION {

namespace {

using Section = GlobalSubform::Section;
using SectionCopy = GlobalSubform::SectionCopy;

// Copies, pastes and randomises the parameters of four sound sections and edits the tune, tempo,
// sync, quality and hold settings. onControlEvent picks the action from the control id once live()
// has passed. copySection fills the section's entry in copies and pasteSection replays it part by
// part, while randomise draws new values around the current ones, in a window as wide as the
// section's amount field says. Pasting and randomising mark the views for refresh and then tell
// the host of all parameters. refresh brings the play settings back to the controls.
constexpr Section allSections[] = {GlobalSubform::osc, GlobalSubform::filter, GlobalSubform::insertFx,
                                   GlobalSubform::masterFx};

// randomise takes the result as a fraction of a window, or as a whole normalized value, so its
// range bounds what a random edit can write.
float unitDraw() {
    return OV::DSP::ProjectRandom::unit();
}

// The copies store this many entries for each slot, even one that uses fewer, so sub-slot k of
// slot s is found at s * subSlotCount + k.
constexpr int32_t subSlotCount = ModulationSlotState::maxSubSlots;

} // namespace

// The cast needs Section and SoundSection to number the sections alike.
const SectionLayout& GlobalSubform::layout(Section section) {
    return sectionLayout(static_cast<SoundSection>(section));
}

// These slots are the ones the keep-pitch option spares, and their modulation amounts are drawn
// within half the usual range.
bool GlobalSubform::isPitchSlot(ParameterId id) {
    return id == ParameterId::osc1Pitch || id == ParameterId::osc2Pitch || id == ParameterId::osc3Pitch ||
           id == ParameterId::modOscPitch;
}

// Packs a sub-slot's source into the low 16 bits and its mode into the bits above. Source 3 with
// mode 2 gives 0x00020003. No source (-1) has a word of its own, which sourceOfWord turns back
// into -1.
uint32_t GlobalSubform::routingWord(int32_t source, int32_t mode) {
    const uint32_t low = source == -1 ? noSourceWord : static_cast<uint16_t>(static_cast<int16_t>(source));
    return low | (static_cast<uint32_t>(mode) << 16);
}

// The low half is read as a signed 16-bit number, so a source must fit that range to survive the
// round trip.
int32_t GlobalSubform::sourceOfWord(uint32_t word) {
    const uint32_t low = word & 0xFFFFu;
    return low == noSourceWord ? -1 : static_cast<int16_t>(static_cast<uint16_t>(low));
}

// The shift is unsigned and drops the source: 0x00020003 gives mode 2.
int32_t GlobalSubform::modeOfWord(uint32_t word) {
    return static_cast<int32_t>(word >> 16);
}

GlobalSubform::GlobalSubform() = default;
GlobalSubform::~GlobalSubform() = default;

// Runs at each opening from closed. It may come after setInstrument, so its last step hands the
// stored instrument out again, once the controls menu is attached.
void GlobalSubform::setUp() {
    const auto find = [this](auto*& out, int32_t id, const char* what) { findAndListen(out, id, what); };
    find(initSwitch, initId, "Switch");
    find(tuneField, tuneId, PitchValueControl::typeName());
    find(tempoField, tempoId, PitchValueControl::typeName());
    find(tempoResetSwitch, tempoResetId, "Switch");
    find(externalSyncSwitch, externalSyncId, "Switch");
    find(holdReleaseNowSwitch, holdReleaseNowId, "Switch");
    find(holdReleaseOnStopSwitch, holdReleaseOnStopId, "Switch");
    find(randomiseAllSwitch, randomiseAllId, "Switch");
    find(copyAllSwitch, copyAllId, "Switch");
    find(pasteAllSwitch, pasteAllId, "Switch");
    // The options are read when an action runs; nothing listens to them.
    const auto findOption = [this](ZGL::SwitchControl*& out, int32_t id) {
        out = nullptr;
        if (!findControlOfType(out, id)) traceMissing(id, "Switch");
    };
    findOption(parameterOption, parameterOptionId);
    findOption(modDepthOption, modDepthOptionId);
    findOption(connectionsOption, connectionsOptionId);
    findOption(typeOption, typeOptionId);
    findOption(matrixOption, matrixOptionId);
    findOption(keepPitchOption, keepPitchOptionId);
    // Each opening puts the amounts back to amountOnOpen. The fields get no listener, because
    // amountOf reads them when a random action runs.
    for (size_t s = 0; s < sectionCount; ++s) {
        amountFields[s] = nullptr;
        if (findControlOfType(amountFields[s], amountIds[s]))
            amountFields[s]->setValue(ZGL::Value(amountOnOpen, ZGL::Value::IntType), false, 0, nullptr, true);
        else
            traceMissing(amountIds[s], "ValueEdit");
        find(randomSwitches[s], randomIds[s], "Switch");
        find(copySwitches[s], copyIds[s], "Switch");
        find(pasteSwitches[s], pasteIds[s], "Switch");
    }
    // The quality switches work as radio buttons: a press asks the engine for a mode, and refresh
    // lights the one it reports.
    const auto pressOnly = [](ZGL::SwitchControl* s) {
        if (s == nullptr) return;
        s->setToggle(false);
        s->setMode(ZGL::SwitchControl::Latch);
    };
    for (size_t i = 0; i < qualityIds.size(); ++i) {
        find(qualitySwitches[i], qualityIds[i], "Switch");
        pressOnly(qualitySwitches[i]);
    }
    for (size_t i = 0; i < presetQualityIds.size(); ++i) {
        find(presetQualitySwitches[i], presetQualityIds[i], "Switch");
        pressOnly(presetQualitySwitches[i]);
    }
    for (size_t i = 0; i < presetQualityLabelIds.size(); ++i) {
        presetQualityLabels[i] = nullptr;
        if (!findControlOfType(presetQualityLabels[i], presetQualityLabelIds[i]))
            traceMissing(presetQualityLabelIds[i], "Label");
    }
    if (tempoField != nullptr) tempoField->resetValue = tempoDoubleClickValue;
    controlsMenu.attach(this);
    setInstrument(instrument);
}

// Replaces the base's version without calling it: this page binds no attachments and keeps no
// child panels, so the controls menu is what needs the instrument.
void GlobalSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    controlsMenu.setInstrument(value);
}

// The helpers below use instrument and views() without testing them, so each action asks this
// first. An instrument whose views are not live counts as absent.
bool GlobalSubform::live() const {
    const EditorViews* shown = views();
    return instrument != nullptr && shown != nullptr && shown->viewsLive();
}

// Needs views. An empty result means that the parameter has no modulation slot at the moment, and
// the callers then skip its edits.
std::optional<ModulationSlotState> GlobalSubform::slotOf(ParameterId parameterId) const {
    return views()->modulationSlot(ModulationSlotKey::of(parameterId));
}

void GlobalSubform::editSlot(ParameterId parameterId, const ModulationEdit& edit) {
    views()->editModulation(ModulationSlotKey::of(parameterId), edit);
}

// Turns the field's percentage into a fraction: 40 gives 0.4, 250 is held at 1 and a negative
// number at 0. A missing field gives 0, the same as no amount.
float GlobalSubform::amountOf(Section section) const {
    const ZGL::ValueEditControl* field = amountFields[size_t(section)];
    if (field == nullptr) return 0.0f;
    return std::clamp(field->value.toFloat(), 0.0f, 100.0f) / 100.0f;
}

// A missing switch reads as off, so its option is never applied.
GlobalSubform::Options GlobalSubform::options() const {
    const auto on = [](const ZGL::SwitchControl* s) { return s != nullptr && s->value != 0; };
    Options o;
    o.parameter = on(parameterOption);
    o.modDepth = on(modDepthOption);
    o.types = on(typeOption);
    o.connections = on(connectionsOption);
    o.matrix = on(matrixOption);
    o.keepPitch = on(keepPitchOption);
    return o;
}

// Tells the host at once for this one parameter. The plain setParameter calls in paste and
// randomise leave that to the full notification at the end of the action.
void GlobalSubform::setAndTell(ParameterId id, float value) {
    instrument->setParameter(id, value, originUserInterface);
    instrument->notifyHostParameterChanged(idNumber(id));
}

// The order of the numbers is a contract with pasteTypes. The oscillator section gives 11:
// wavetable and mode for each of three oscillators (0-5), the modulation oscillator's four targets
// (6-9) and the noise table (10). The other sections give two.
std::vector<int32_t> GlobalSubform::readTypes(Section section) const {
    const SectionStates shown = views()->sectionStates();
    switch (section) {
    case osc: {
        std::vector<int32_t> types;
        for (int32_t n = 0; n < 3; ++n) {
            types.push_back(wavetableKey(shown.oscillatorWavetable[n]));
            types.push_back(shown.oscillatorMode[n]);
        }
        // The modulation oscillator's targets: -1 (none) to 2, the filter FM's -1 to 1.
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t choices = k == 3 ? 2 : 3;
            types.push_back(
                normalizedToIndex(instrument->parameterValue(modOscSourceParameters[k]), choices) - 1);
        }
        types.push_back(shown.noiseTable);
        return types;
    }
    case filter:
        return {shown.filterType[0], shown.filterType[1]};
    case insertFx:
        return {shown.insertType[0], shown.insertType[1]};
    default:
        return {shown.masterEffectType[0], shown.masterEffectType[1]};
    }
}

// The reverse of readTypes: each number goes back to the normalized value of its parameter. A list
// of the wrong length, such as the empty one of a section never copied, changes nothing.
void GlobalSubform::pasteTypes(Section section, const std::vector<int32_t>& types) {
    switch (section) {
    case osc:
        if (types.size() != 11) return;
        for (int32_t n = 0; n < 3; ++n) {
            const int32_t wavetable = types[size_t(2 * n)];
            // A copied oscillator without a wavetable leaves the one there.
            if (wavetable != -1)
                setAndTell(oscillatorParameter(n, OscillatorParameter::wavetable),
                           WTOscSubform::wavetableValue(wavetable));
            setAndTell(oscillatorParameter(n, OscillatorParameter::mode),
                       oscillatorModeToValue(types[size_t(2 * n + 1)]));
        }
        // Undoes the shift by one from readTypes. Target 1 becomes 2/3 for the first three, while
        // for the filter FM it is the last choice and becomes 1.
        for (int32_t k = 0; k < 4; ++k)
            setAndTell(modOscSourceParameters[k],
                       static_cast<float>(types[size_t(6 + k)] + 1) / (k == 3 ? 2.0f : 3.0f));
        // The table number is spread over 0 to 1 in elevenths, so table 11 gives 1.
        setAndTell(ParameterId::noiseType, static_cast<float>(types[10]) / 11.0f);
        return;
    case filter:
        if (types.size() != 2) return;
        setAndTell(ParameterId::filter1Type, filterTypeToValue(types[0]));
        setAndTell(ParameterId::filter2Type, filterTypeToValue(types[1]));
        return;
    case insertFx:
        if (types.size() != 2) return;
        // Insert types are spread in eighths: type 4 gives 0.5 and type 8 gives 1.
        setAndTell(ParameterId::insert1Type, static_cast<float>(types[0]) / 8.0f);
        setAndTell(ParameterId::insert2Type, static_cast<float>(types[1]) / 8.0f);
        return;
    default:
        if (types.size() != 2) return;
        // Each master effect has its own conversion from type to value, so the two numbers can't
        // be swapped. The views switch the type before the parameter is set and the host told.
        for (int32_t e = 0; e < 2; ++e) {
            views()->switchMasterEffectType(e, types[size_t(e)]);
            const float value =
                e == 0 ? masterEffect1TypeToValue(types[0]) : masterEffect2TypeToValue(types[1]);
            setAndTell(e == 0 ? ParameterId::masterFx1Type : ParameterId::masterFx2Type, value);
        }
        return;
    }
}

// Takes a full snapshot and replaces the section's earlier one. The lists are cleared first, since
// appended entries would fail the length checks of pasteSection.
void GlobalSubform::copySection(Section section) {
    if (!live()) return;
    const SectionLayout& l = layout(section);
    SectionCopy& c = copies[size_t(section)];
    c.values.clear();
    for (ParameterId id : l.values) {
        // For a parameter listed among the base values the slot's base value is copied, when it
        // has a slot; the others, and those without a slot, give their parameter value.
        const bool base = std::find(l.baseValues.begin(), l.baseValues.end(), id) != l.baseValues.end();
        const std::optional<ModulationSlotState> slot = base ? slotOf(id) : std::nullopt;
        c.values.push_back(slot ? slot->baseValue : instrument->parameterValue(id));
    }
    c.syncSettings.clear();
    // The entries alternate numerator and denominator index, side by side and effect by effect.
    // pasteSection tells them apart by even and odd place, so this order must stay.
    if (section == masterFx) {
        const SectionStates shown = views()->sectionStates();
        for (const SectionStates::DelaySync& sync : shown.masterEffectSync)
            for (int32_t side = 0; side < 2; ++side) {
                c.syncSettings.push_back(sync.numerator[side]);
                c.syncSettings.push_back(sync.denominatorIndex[side]);
            }
    }
    c.slotAmounts.clear();
    c.routingWords.clear();
    // A parameter without a slot still adds zero amounts and words for no source. Leaving it out
    // would shift the entries of the slots behind it.
    for (ParameterId id : l.slotParameters) {
        const std::optional<ModulationSlotState> slot = slotOf(id);
        for (int32_t k = 0; k < subSlotCount; ++k) {
            c.slotAmounts.push_back(slot ? slot->subSlots[k].amount : 0.0f);
            c.routingWords.push_back(slot ? routingWord(slot->subSlots[k].source, slot->subSlots[k].mode)
                                          : noSourceWord);
        }
    }
    c.typeNumbers = readTypes(section);
    c.filled.fill(true);
}

// Replays the copy in a fixed order: values, sync settings, amounts, types, then routing. A part
// that is not filled or whose length does not fit the layout is left out, and the others still go
// in.
void GlobalSubform::pasteSection(Section section) {
    if (!live()) return;
    const SectionLayout& l = layout(section);
    const SectionCopy& c = copies[size_t(section)];
    using Part = SectionCopy::Part;
    // The values lie in one list, so either flag lets the whole list through.
    if ((c.filled[Part::baseValues] || c.filled[Part::otherValues]) && c.values.size() == l.values.size())
        for (size_t i = 0; i < l.values.size(); ++i)
            instrument->setParameter(l.values[i], c.values[i], originUserInterface);
    if (section == masterFx && c.filled[Part::otherValues] &&
        c.syncSettings.size() == std::size(masterEffectSyncParameters))
        for (size_t i = 0; i < std::size(masterEffectSyncParameters); ++i) {
            // Numerators (even) to (n - 1) / 31, denominator indices (odd) to index / 7.
            const int32_t n = c.syncSettings[i];
            setAndTell(masterEffectSyncParameters[i],
                       i % 2 == 0 ? static_cast<float>(n - 1) / 31.0f : static_cast<float>(n) / 7.0f);
        }
    const size_t subSlots = l.slotParameters.size() * subSlotCount;
    // The slot is looked up again, because a slot that was there when copying may be gone now; its
    // entries are then skipped.
    if (c.filled[Part::amounts] && c.slotAmounts.size() == subSlots)
        for (size_t s = 0; s < l.slotParameters.size(); ++s)
            if (slotOf(l.slotParameters[s]))
                for (int32_t k = 0; k < subSlotCount; ++k)
                    editSlot(l.slotParameters[s],
                             ModulationEdit::amountOf(k, c.slotAmounts[s * subSlotCount + size_t(k)]));
    if (c.filled[Part::types]) pasteTypes(section, c.typeNumbers);
    if (c.filled[Part::routing] && c.routingWords.size() == subSlots)
        for (size_t s = 0; s < l.slotParameters.size(); ++s)
            if (slotOf(l.slotParameters[s]))
                for (int32_t k = 0; k < subSlotCount; ++k) {
                    const uint32_t word = c.routingWords[s * subSlotCount + size_t(k)];
                    // Source and mode lie in one word but are two separate edits of the same
                    // sub-slot.
                    editSlot(l.slotParameters[s], ModulationEdit::sourceOf(k, sourceOfWord(word)));
                    editSlot(l.slotParameters[s], ModulationEdit::modeOf(k, modeOfWord(word)));
                }
    // One mark after all parts covers values, settings and modulation, in place of one for each
    // edit.
    instrument->markForRefresh(refreshParameters | refreshSettings | refreshModulation, originUserInterface);
}

// Needs live() to hold and at least one option set, which randomiseSections checks. Each option
// works on its own part of the section, reading the current state just before it writes.
void GlobalSubform::randomise(Section section, const Options& o) {
    const SectionLayout& l = layout(section);
    const float e = amountOf(section);
    const bool keepPitch = section == osc && o.keepPitch;
    // In the oscillator section a zero amount leaves values, amounts and sources alone.
    const bool windows = section != osc || e != 0.0f;
    if (o.parameter && windows) {
        for (ParameterId id : l.baseValues) {
            if (keepPitch && isPitchSlot(id)) continue;
            const float v = instrument->parameterValue(id);
            // The window has width e around the current value and is moved, not cut, at the ends.
            // At 0.9 with e = 0.4 it would run from 0.7 to 1.1, so it starts at 0.6 and the result
            // lies between 0.6 and 1. With e = 1 it covers the whole range wherever the value was.
            float lo = v - e / 2.0f;
            if (lo < 0.0f)
                lo = 0.0f;
            else if (lo + e > 1.0f)
                lo = 1.0f - e;
            instrument->setParameter(id, lo + unitDraw() * e, originUserInterface);
        }
        // The sync parameters are drawn over their whole range; the window does not apply to them.
        if (section == masterFx)
            for (ParameterId id : masterEffectSyncParameters)
                setAndTell(id, unitDraw());
    }
    if (o.modDepth && windows) {
        for (ParameterId id : l.slotParameters) {
            if (keepPitch && isPitchSlot(id)) continue;
            const std::optional<ModulationSlotState> slot = slotOf(id);
            if (!slot) continue;
            // Amounts run from -h to h, and the oscillators' pitch slots get half the reach of the
            // others. The window c is the same share e of the full width 2h.
            const float h = section == osc && isPitchSlot(id) ? 0.5f : 1.0f;
            const float c = 2.0f * h * e;
            // Each sub-slot's edit leaves the others: the copy read before holds their amounts.
            for (int32_t k = 0; k < slot->subSlotCount; ++k) {
                // The same moved window as for values. With h = 1 and e = 0.5 the width is 1: an
                // amount of 0.8 would give 0.3 to 1.3, so the window starts at 0 and ends at 1.
                float f = slot->subSlots[k].amount - c / 2.0f;
                if (f < -h)
                    f = -h;
                else if (f + c > h)
                    f = h - c;
                editSlot(id, ModulationEdit::amountOf(k, f + unitDraw() * c));
            }
        }
    }
    // A type has no near neighbours to stay close to, so the amount only decides whether types
    // change at all; above zero they are drawn from the whole range.
    if (o.types && e != 0.0f)
        for (ParameterId id : l.typeParameters)
            setAndTell(id, unitDraw());
    if (o.connections && windows) {
        for (ParameterId id : l.slotParameters) {
            if (keepPitch && isPitchSlot(id)) continue;
            const std::optional<ModulationSlotState> slot = slotOf(id);
            if (!slot) continue;
            for (int32_t k = 0; k < slot->subSlotCount; ++k) {
                // A sub-slot without a source stays empty, so no new connections appear. For a
                // connected one the amount is the chance of a new source: at 0.25 about one in
                // four changes.
                if (slot->subSlots[k].source < 0 || unitDraw() >= e) continue;
                // Envelopes and motion slots 0-7, macros and the performance sources 13-24: never the
                // internal attack-decay envelopes 8-12.
                const int32_t draw = OV::DSP::ProjectRandom::next() % 20;
                // Draws 0-7 stand as they are and 8-19 move up by five, so 8 becomes 13 and 19
                // becomes 24.
                editSlot(id, ModulationEdit::sourceOf(k, draw < 8 ? draw : draw + 5));
            }
        }
    }
    // The targets of the modulation oscillator belong to the oscillator section alone, and are
    // drawn whatever its amount is.
    if (o.matrix && section == osc)
        for (ParameterId id : modOscSourceParameters)
            setAndTell(id, unitDraw());
}

void GlobalSubform::randomiseSection(Section section) {
    randomiseSections(section, false);
}

// With all set, the section passed in is ignored. The options are read once, so all four sections
// use the same set. With no option on, nothing is changed or marked.
void GlobalSubform::randomiseSections(Section one, bool all) {
    if (!live()) return;
    const Options o = options();
    if (!o.any()) return;
    if (all)
        for (Section each : allSections)
            randomise(each, o);
    else
        randomise(one, o);
    uint32_t bits = 0;
    if (o.connections) bits |= refreshModulation;
    if (o.parameter) bits |= refreshParameters;
    if (o.modDepth || o.types) bits |= refreshSettings;
    instrument->markForRefresh(bits, originUserInterface);
}

// Only changes are taken, and only while the page is live; the base's begin and end of an edit
// gesture are not passed on. An id that no branch knows is answered with false.
bool GlobalSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* /*data*/) {
    if (eventId != ZGL::ControlEvent::changed || !live()) return false;
    EditorViews& shown = *views();
    const auto id = static_cast<int32_t>(controlId);
    // The references are captured for use within this call; the helper is not kept.
    const auto forEachOrOne = [&](auto&& action, Section one, bool all) {
        if (all)
            for (Section s : allSections)
                action(s);
        else
            action(one);
    };
    for (size_t s = 0; s < sectionCount; ++s) {
        const auto section = static_cast<Section>(s);
        // The buttons for all sections are tested in the first pass only. The section is then the
        // first one, but the flag makes the action run over all four.
        if (id == randomIds[s] || (s == 0 && id == randomiseAllId)) {
            randomiseSections(section, id == randomiseAllId);
            // The host is told once after the whole action, which covers the values that were set
            // without telling it.
            instrument->notifyAllParametersToHost();
            return true;
        }
        if (id == copyIds[s] || (s == 0 && id == copyAllId)) {
            forEachOrOne([this](Section x) { copySection(x); }, section, id == copyAllId);
            return true;
        }
        if (id == pasteIds[s] || (s == 0 && id == pasteAllId)) {
            forEachOrOne([this](Section x) { pasteSection(x); }, section, id == pasteAllId);
            instrument->notifyAllParametersToHost();
            return true;
        }
    }
    // The place of the switch in the id list is the mode number passed to the engine, as refresh
    // also assumes.
    for (size_t m = 0; m < qualityIds.size(); ++m)
        if (id == qualityIds[m]) {
            shown.setGlobalQualityMode(static_cast<int32_t>(m));
            return true;
        }
    for (size_t m = 0; m < presetQualityIds.size(); ++m)
        if (id == presetQualityIds[m]) {
            shown.setSoundQualityMode(static_cast<int32_t>(m));
            return true;
        }
    switch (id) {
    case tuneId:
        if (tuneField != nullptr) shown.setGlobalTune(tuneField->value.toFloat());
        return true;
    case tempoId:
        if (tempoField != nullptr) shown.setTempo(tempoField->value.toFloat());
        return true;
    // A reset can touch any parameter, so the host is told of them all.
    case initId:
        instrument->resetToInitialSound();
        instrument->notifyAllParametersToHost();
        return true;
    case tempoResetId:
        // Under external sync with the host playing the engine leaves its clocks where the host has them.
        shown.restartMotionClocks();
        return true;
    // Flips what the engine holds, not what the switch shows, so a switch that is out of step
    // cannot write the wrong state; refresh then lights it. The hold release on stop works the
    // same way.
    case externalSyncId:
        shown.setExternalSync(!shown.playSettings().externalSync);
        return true;
    // A trigger, not a setting: each press writes 1 to the parameter.
    case holdReleaseNowId:
        instrument->setParameterFromEditor(idNumber(ParameterId::envelopeHoldReset), 1.0f);
        return true;
    case holdReleaseOnStopId:
        shown.setEnvelopeHoldRelease(!shown.playSettings().envelopeHoldRelease);
        return true;
    default:
        return false;
    }
}

// Takes a right press on the release-now switch, which opens the menu for its parameter directly,
// and leaves other events to the base. isPressOf comes before the hit test because it also rules
// out null data.
bool GlobalSubform::handleMouseEvent(uint32_t id, UIA::MouseEventData* data) {
    if (holdReleaseNowSwitch != nullptr && isPressOf(id, data, rightButton) &&
        findControlAt({data->x, data->y}, true) == holdReleaseNowSwitch) {
        ZGL::Point at{data->x, data->y};
        pointToFrame(at);
        return controlsMenu.popupForParameter(at, idNumber(ParameterId::envelopeHoldReset));
    }
    return FormBase::handleMouseEvent(id, data);
}

// Draws everything from one snapshot of the play settings, and only when the settings bit is set.
// Nothing is passed on to the base.
void GlobalSubform::refresh(uint32_t flags) {
    if ((flags & refreshSettings) == 0 || views() == nullptr) return;
    const PlaySettings shown = views()->playSettings();
    const int32_t g = shown.globalQuality;
    for (size_t m = 0; m < qualitySwitches.size(); ++m)
        if (qualitySwitches[m] != nullptr) qualitySwitches[m]->setValue(g == static_cast<int32_t>(m) ? 1 : 0);
    // Mode 3 hands the choice to the sound, so only then are the sound's own quality switches
    // enabled and their labels drawn in the enabled font.
    const bool followsSound = g == 3;
    for (ZGL::LabelControl* label : presetQualityLabels)
        if (label != nullptr) label->setFontId(followsSound ? enabledFont : disabledFont);
    // A sound quality above 2 lights the third switch, since without the cap a value of 3 would
    // light none.
    const int32_t sound = std::min(shown.soundQuality, 2);
    for (size_t m = 0; m < presetQualitySwitches.size(); ++m) {
        ZGL::SwitchControl* s = presetQualitySwitches[m];
        if (s == nullptr) continue;
        s->setValue(0);
        s->setEnabled(followsSound);
        // Away from "Use Preset" the switches show their inactive frame.
        s->setValue(followsSound ? (sound == static_cast<int32_t>(m) ? 1 : 0) : 3);
    }
    if (externalSyncSwitch != nullptr) externalSyncSwitch->setValue(shown.externalSync ? 1 : 0);
    if (tempoField != nullptr) tempoField->showValue(shown.tempo);
    if (tuneField != nullptr) tuneField->showValue(shown.globalTune);
    if (holdReleaseOnStopSwitch != nullptr)
        holdReleaseOnStopSwitch->setValue(shown.envelopeHoldRelease ? 1 : 0);
}

} // namespace OV::HALVION
