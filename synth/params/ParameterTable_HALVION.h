// The declared table of the sound parameters: one row per id, in id order. A row names its id, the
// engine setter that takes it, the scalar of the global control vector or the lane of the gain
// smoother it moves, the Saturn slot whose base value it is (with that slot's sub-slot count and the
// section-smoother output the slot feeds), the value hosts are told is its default, and whether it
// changes a module's structure. The dispatch, the binding of the Saturn slots, the smoother wiring,
// the control tick that hands the vector to the Saturn slots, the voice start, the stored state's
// derived values and the instrument's texts all read it, so the table is the one place that assigns
// them.
#pragma once

#include "synth/params/EngineRanges_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::HALVION {

// Scalar s of the global control vector (entry s / 4, lane s mod 4).
enum class GlobalSlot : int8_t {
    // Marks a row that moves no scalar. It lies outside 0-39, so it has to be tested for before
    // the number is split into entry and lane: -1 / 4 is 0 in C++, which would look like the first
    // entry, with a lane of -1.
    none = -1,
    // The sources' amplitudes come first: scalars 0-3 fill the four lanes of entry 0 with the
    // three oscillators and the noise, and the feedback's scalar 4 opens entry 1 at lane 0. The
    // amp section's outputs in the rows below have the same numbers, 0-4, but that match does not
    // hold for the other sections.
    oscillatorAmp1 = 0,
    oscillatorAmp2 = 1,
    oscillatorAmp3 = 2,
    noiseAmp = 3,
    feedbackAmp = 4,
    noiseColor = 5,
    serialParallel = 6,
    filterCrossfade = 7,
    // The modulation oscillator's four targets are scalars 8-11 and so fill entry 2 exactly. Their
    // outputs in the modulation section are 1-4, since output 0 there belongs to the pitch, which
    // has no scalar here.
    modOscRingMod = 8,
    modOscPhase = 9,
    modOscPosition = 10,
    modOscFilterFm = 11,
    // The inserts are grouped by parameter first and by insert second, while the ids go insert by
    // insert. Ids 40, 41, 42 and 43 therefore move scalars 12, 14, 13 and 15, and a scalar cannot
    // be found by adding an offset to an id; the row has to be asked.
    insertFirst1 = 12,
    insertFirst2 = 13,
    insertSecond1 = 14,
    insertSecond2 = 15,
    // Positions take 16-18 and second parameters 19-21, so the group crosses an entry boundary: 19
    // is lane 3 of entry 4 and 20 is lane 0 of entry 5. Code that reads the three second
    // parameters together has to touch both entries.
    oscillatorPosition1 = 16,
    oscillatorPosition2 = 17,
    oscillatorPosition3 = 18,
    oscillatorSecond1 = 19,
    oscillatorSecond2 = 20,
    oscillatorSecond3 = 21,
    // Here too the two filters stand side by side for one parameter: cutoff 22-23, bandwidth
    // 24-25, resonance 26-27. Filter 1's bandwidth (id 34) moves scalar 24, while filter 2's
    // cutoff (id 36) moves 23.
    filterCutoff1 = 22,
    filterCutoff2 = 23,
    filterBandwidth1 = 24,
    filterBandwidth2 = 25,
    filterResonance1 = 26,
    filterResonance2 = 27,
    // macroSlot() counts on from this value, so the eight macros must keep consecutive numbers.
    // They start at lane 0 of entry 7 and fill entries 7 and 8.
    macro1 = 28, // macros 1-8: 28-35
    macro2 = 29,
    macro3 = 30,
    macro4 = 31,
    macro5 = 32,
    macro6 = 33,
    macro7 = 34,
    macro8 = 35,
    pan = 36,
    // No row of the table names this scalar or the pitch offset after it, so globalSlotOf() does
    // not return either of them and setting a parameter by its row does not move them.
    channelPressure = 37,
    // In octaves, 12 semitones count as 1, so a tune at the limit of 24 semitones contributes 2.
    pitchOffset = 38, // octaves: bend plus tune
};

// Ten entries of four lanes. The last named scalar is 38, so 39 has no name; a further scalar can
// take it without the vector growing, but one after that needs a larger count, kept a multiple of
// four so that the entries stay whole.
inline constexpr int32_t globalSlotCount = 40;

// The number is handed on unchanged, so GlobalSlot::none comes out as -1 and the caller has to
// rule it out before indexing with the result.
constexpr int32_t slotNumber(GlobalSlot slot) {
    return static_cast<int32_t>(slot);
}

// The slot of macro m (0-7).
constexpr GlobalSlot macroSlot(int32_t m) {
    // `m` is not checked. 0 gives 28 and 7 gives 35, but 8 would give 36, the pan, and -1 would
    // give 27, the second filter's resonance, both of them valid slots of something else. The
    // caller has to keep `m` within 0-7.
    return static_cast<GlobalSlot>(slotNumber(GlobalSlot::macro1) + m);
}

// Lane of the gain smoother. A routing moves its lane (the filter 1 side) and the next.
enum class GainLane : int8_t {
    // Marks a row that moves no lane of the gain smoother. That includes the bypass gain, whose
    // row has neither a lane nor a scalar although it sets a gain.
    none = -1,
    // The routings are numbered in steps of two because each takes a pair: oscillator 1 has lanes
    // 0 and 1, oscillator 2 has 2 and 3, up to the feedback with 8 and 9. The odd numbers 1-9 are
    // left without names on purpose of that pairing; giving one to another gain would make a
    // routing overwrite it.
    oscillator1Routing = 0,
    oscillator2Routing = 2,
    oscillator3Routing = 4,
    noiseRouting = 6,
    feedbackRouting = 8,
    // From here on a gain takes a single lane, so filter 2's output follows directly at 11 and the
    // master volume at 12.
    filter1Output = 10,
    filter2Output = 11,
    masterVolume = 12,
};

// Lanes 0-12 are taken, counting the unnamed second lane of each routing, which leaves 13-15
// without a name. A new routing needs two neighbouring lanes, so only one more fits within this
// count.
inline constexpr int32_t gainLaneCount = 16;

// For a routing this is the first lane of its pair, and the caller adds 1 for the second. `none`
// gives -1, and adding 1 to that would land on lane 0, oscillator 1's routing, so `none` has to be
// sorted out first.
constexpr int32_t laneNumber(GainLane lane) {
    return static_cast<int32_t>(lane);
}

// The engine setter that takes an id.
enum class ParameterSetter : uint8_t {
    // The setter of the empty row that parameterRow() gives for a number outside the store. No row
    // of the table has it, so it is a dependable sign that a number was no id.
    none,
    macroValue,
    // Five ids of each oscillator share this setter, and `index` says which oscillator. Their
    // `slot` is 0 throughout, so the parameters are told apart by owner and target: the pitch has
    // an owner but no scalar, and the filter routing has a lane but no owner.
    oscillatorParameter,
    // Takes nine ids per motion slot. Rate, amount, crossfade and level are Saturn slots with an
    // owner each; the other five have owner `none` and a MotionSetting in `slot`. Both groups use
    // slot 0, so the owner has to be looked at before `slot` is read.
    motionParameter,
    // Takes eleven ids per envelope: nine with owner `envelope` and slots 0-8, and two with owner
    // `none` and an EnvelopeSetting. Slot 0 is thus the delay in the first group and the velocity
    // in the second.
    envelopeParameter,
    globalSlot,
    // Used by the four insert parameters, ids 40-43. The other ids that do nothing but move a
    // scalar and a Saturn base go through globalSlot.
    clampedGlobalSlot,
    noiseRouting,
    feedbackRouting,
    modOscPitch,
    // Three kinds of row meet here: the parameters with owner `masterEffect` (slots 0-3), the
    // type, and the four sync settings (slots 0-3 again, without an owner). The type and the left
    // numerator agree in index, slot and owner, so the id is needed to separate those two.
    masterEffect,
    filterGain,
    bypassGain,
    masterVolume,
    // For ids that are nothing but a Saturn base value: the glide time and the three unison
    // crossfades. Their rows have no scalar and no lane, so the owner alone says where the value
    // goes.
    saturnBase,
    vibrato,
    masterEq,
    envelopeHoldReset,
    // The rows of this setter say which unit is switched only in part: the amplifier, the bypass,
    // the noise and the feedback all have index 0 and slot 0. The id decides which switch is
    // meant, and `index` matters for units that exist more than once.
    switchValue,
    // Bypass source, bypass target, noise type and feedback position share index 0 and slot 0 as
    // well, so these too are distinguished by id and cannot be found singly through settingIdOf().
    choice,
    // Both ids of an oscillator that come here, wavetable (slot 0) and mode (slot 1), are
    // structural, so a change arriving on the audio thread is passed on to the main thread.
    oscillatorTable,
    // `slot` is the target whose source is chosen: 0 ring modulation, 1 phase, 2 position, 3
    // filter FM, in the order of ids 168-171 and of scalars 8-11.
    modOscillatorSource,
    filterType,
    insertType,
    insertPosition,
    // Kept apart from `voice` below: the maximum count is structural, while the six ids of `voice`
    // are not and can be taken where they arrive.
    maxVoices,
    voice,
};

// The Saturn slot whose base value an id is.
enum class SaturnOwner : uint8_t {
    // The rows of settings, switches, routings and plain gains have this owner, and with it no
    // sub-slots and no section. It says that no modulation slot has the id as its base, so it is
    // not a useful key for saturnIdOf().
    none,
    // Where a unit exists more than once, the row's `index` completes the owner: (oscillatorPitch,
    // 1) is oscillator 2's pitch, id 13. Amplitude, position and intensity work alike.
    oscillatorPitch,
    oscillatorPosition,
    // The same value goes by three names: the ids osc1Param2 to osc3Param2, the scalars
    // oscillatorSecond1 to oscillatorSecond3 and this owner. The rows are what ties them together.
    oscillatorIntensity,
    oscillatorAmp,
    noiseAmp,
    feedbackAmp,
    noiseColor,
    modOscPitch,
    modOscRingMod,
    modOscPhase,
    modOscPosition,
    modOscFilterFm,
    filterCutoff,
    filterBandwidth,
    filterResonance,
    serialParallel,
    insertFirst,
    insertSecond,
    // One owner covers all eight parameters of the two master effects, so both `index` (the
    // effect) and `slot` (0 for dry/wet, 1-3 for parameters 2-4) are needed.
    // saturnIdOf(masterEffect, 1, 2) is 50, the second effect's third parameter.
    masterEffect,
    filterCrossfade,
    pan,
    // The motion slots have one owner for each kind of parameter and leave `slot` at 0, unlike the
    // envelopes, which have one owner and count in `slot`. `index` 0-3 stands for motion slots
    // 5-8, so saturnIdOf(motionAmp, 2) is 64, the amount of slot 7.
    motionRate,
    motionAmp,
    motionCrossfade,
    motionLevel,
    // `slot` runs from 0 (delay) to 8 (release time). The ids are grouped by slot and then by
    // envelope, which makes the id 90 + 4 * slot + index: envelope 3's release is 90 + 32 + 2 =
    // 124.
    envelope,
    glide,
    vibratoRate,
    vibratoDepth,
    unisonPitch,
    unisonPosition,
    unisonPan,
    // Slots 0-3 are the low shelf, the peak's boost, the peak's frequency and the high shelf. The
    // equalizer's switch is set through the setter of the same name but has owner `none`.
    masterEq,
};

// The section smoother a Saturn slot feeds.
enum class Section : uint8_t { none, amp, noiseXFades, oscillator, modulation, filter, insert, master };

// A motion slot's settings that are not Saturn slots, the `slot` of their rows.
enum class MotionSetting : int8_t { sync, restart, numerator, denominator, positionSync };

// An envelope's settings that are not Saturn slots, the `slot` of their rows.
enum class EnvelopeSetting : int8_t { velocity, keyTracking };

// What an id moves of the global control vector or the gain smoother: one of them or neither.
struct ControlTarget {
    // At most one of the two fields differs from `none` when a target is built by the constructors
    // below. Code that handles a row can therefore test them one after the other without an order
    // between them.
    GlobalSlot slot = GlobalSlot::none;
    GainLane lane = GainLane::none;

    // An empty pair of braces in a row of the table comes here and leaves both fields at `none`.
    constexpr ControlTarget() = default;
    // This constructor and the next are left implicit so that a row can write a plain G:: or L::
    // value in the target's column. Marked explicit, they would no longer convert inside the
    // table's braces and the table would not compile. The enum's type picks the field, so a lane
    // cannot be stored as a scalar by mistake.
    constexpr ControlTarget(GlobalSlot s) : slot(s) {}
    constexpr ControlTarget(GainLane l) : lane(l) {}
};

// The struct has no constructor, so the table fills it by position: a field added, removed or
// moved here shifts the meaning of every later column. Putting a new field at the end, with an
// initial value, lets the existing rows stand. A row left empty reads as id macro1, number 0, so
// emptiness has to be recognised by the setter and not by the id.
struct ParameterRow {
    ParameterId id = ParameterId::macro1;
    ParameterSetter setter = ParameterSetter::none;
    ControlTarget target;
    SaturnOwner owner = SaturnOwner::none;
    // The oscillator, filter, insert, master effect, motion slot or envelope the id belongs to.
    int8_t index = 0;
    // The slot within a master effect, the equalizer or an envelope's Saturn slots; for an id of a
    // unit that is not a Saturn slot, which of the unit's settings it is (MotionSetting,
    // EnvelopeSetting, a master effect's sync setting, an oscillator's wavetable (0) or mode (1), the
    // modulation oscillator's source target).
    int8_t slot = 0;
    // 0 for a row without an owner and 1-3 for a Saturn slot. The oscillators' position and
    // intensity and the filters' cutoff and bandwidth have 3; motion slots, envelopes, glide,
    // vibrato and unison have 1; the remaining owners have 2.
    int8_t subSlots = 0;
    // Having an owner does not imply a section: master effects, equalizer, motion slots,
    // envelopes, glide, vibrato and unison are Saturn slots with `none` here. The other way round
    // it holds: a row with a section has an owner.
    Section section = Section::none;
    // Counted anew in each section, so it means something only together with `section`; -1 goes
    // with Section::none. Units of one parameter are neighbours: in the oscillator section the
    // pitches are 0-2, the positions 3-5 and the intensities 6-8, so oscillator 2's intensity is 6
    // + 1 = 7.
    int8_t sectionSlot = -1;
    // The value hosts are told the parameter starts from.
    float defaultValue = 0.0f;
    // Changes a module's structure (resizes or prepares new data): from the audio thread it is handed
    // to the main thread.
    bool structural = false;

    // A row that moves a lane answers `none` here and one that moves a scalar answers `none`
    // below, so both may be asked of any row, the empty one included.
    constexpr GlobalSlot globalSlot() const { return target.slot; }
    constexpr GainLane gainLane() const { return target.lane; }
};

namespace ParameterRows {
using P = ParameterId;
using S = ParameterSetter;
using G = GlobalSlot;
using L = GainLane;
using O = SaturnOwner;
using X = Section;

// One row a line: id, setter, global slot or gain lane ({} for neither), Saturn owner, index, slot,
// sub-slots, section, section output, default, structural.
// clang-format off
inline constexpr ParameterRow all[] = {
    {P::macro1,                        S::macroValue,          G::macro1,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro2,                        S::macroValue,          G::macro2,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro3,                        S::macroValue,          G::macro3,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro4,                        S::macroValue,          G::macro4,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro5,                        S::macroValue,          G::macro5,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro6,                        S::macroValue,          G::macro6,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro7,                        S::macroValue,          G::macro7,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::macro8,                        S::macroValue,          G::macro8,              O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::osc1Pitch,                     S::oscillatorParameter, {},                     O::oscillatorPitch,     0, 0, 2, X::oscillator,  0,  0.5f,         false},
    {P::osc1Position,                  S::oscillatorParameter, G::oscillatorPosition1, O::oscillatorPosition,  0, 0, 3, X::oscillator,  3,  0.5f,         false},
    {P::osc1Param2,                    S::oscillatorParameter, G::oscillatorSecond1,   O::oscillatorIntensity, 0, 0, 3, X::oscillator,  6,  1.0f,         false},
    {P::osc1Amp,                       S::oscillatorParameter, G::oscillatorAmp1,      O::oscillatorAmp,       0, 0, 2, X::amp,         0,  1.0f,         false},
    {P::osc1FilterRouting,             S::oscillatorParameter, L::oscillator1Routing,  O::none,                0, 0, 0, X::none,        -1, 0.5f,         false},
    {P::osc2Pitch,                     S::oscillatorParameter, {},                     O::oscillatorPitch,     1, 0, 2, X::oscillator,  1,  0.5f,         false},
    {P::osc2Position,                  S::oscillatorParameter, G::oscillatorPosition2, O::oscillatorPosition,  1, 0, 3, X::oscillator,  4,  0.0f,         false},
    {P::osc2Param2,                    S::oscillatorParameter, G::oscillatorSecond2,   O::oscillatorIntensity, 1, 0, 3, X::oscillator,  7,  1.0f,         false},
    {P::osc2Amp,                       S::oscillatorParameter, G::oscillatorAmp2,      O::oscillatorAmp,       1, 0, 2, X::amp,         1,  0.0f,         false},
    {P::osc2FilterRouting,             S::oscillatorParameter, L::oscillator2Routing,  O::none,                1, 0, 0, X::none,        -1, 0.5f,         false},
    {P::osc3Pitch,                     S::oscillatorParameter, {},                     O::oscillatorPitch,     2, 0, 2, X::oscillator,  2,  0.5f,         false},
    {P::osc3Position,                  S::oscillatorParameter, G::oscillatorPosition3, O::oscillatorPosition,  2, 0, 3, X::oscillator,  5,  0.0f,         false},
    {P::osc3Param2,                    S::oscillatorParameter, G::oscillatorSecond3,   O::oscillatorIntensity, 2, 0, 3, X::oscillator,  8,  1.0f,         false},
    {P::osc3Amp,                       S::oscillatorParameter, G::oscillatorAmp3,      O::oscillatorAmp,       2, 0, 2, X::amp,         2,  0.0f,         false},
    {P::osc3FilterRouting,             S::oscillatorParameter, L::oscillator3Routing,  O::none,                2, 0, 0, X::none,        -1, 0.5f,         false},
    {P::noiseColor,                    S::globalSlot,          G::noiseColor,          O::noiseColor,          0, 0, 2, X::noiseXFades, 0,  0.0f,         false},
    {P::noiseAmp,                      S::globalSlot,          G::noiseAmp,            O::noiseAmp,            0, 0, 2, X::amp,         3,  0.0f,         false},
    {P::noiseFilterRouting,            S::noiseRouting,        L::noiseRouting,        O::none,                0, 0, 0, X::none,        -1, 0.5f,         false},
    {P::feedbackAmp,                   S::globalSlot,          G::feedbackAmp,         O::feedbackAmp,         0, 0, 2, X::amp,         4,  0.0f,         false},
    {P::feedbackFilterRouting,         S::feedbackRouting,     L::feedbackRouting,     O::none,                0, 0, 0, X::none,        -1, 0.5f,         false},
    {P::modOscPitch,                   S::modOscPitch,         {},                     O::modOscPitch,         0, 0, 2, X::modulation,  0,  0.5f,         false},
    {P::modOscRingMod,                 S::globalSlot,          G::modOscRingMod,       O::modOscRingMod,       0, 0, 2, X::modulation,  1,  0.0f,         false},
    {P::modOscPhase,                   S::globalSlot,          G::modOscPhase,         O::modOscPhase,         0, 0, 2, X::modulation,  2,  0.0f,         false},
    {P::modOscPosition,                S::globalSlot,          G::modOscPosition,      O::modOscPosition,      0, 0, 2, X::modulation,  3,  0.0f,         false},
    {P::modOscFilterFm,                S::globalSlot,          G::modOscFilterFm,      O::modOscFilterFm,      0, 0, 2, X::modulation,  4,  0.0f,         false},
    {P::filter1Cutoff,                 S::globalSlot,          G::filterCutoff1,       O::filterCutoff,        0, 0, 3, X::filter,      0,  0.0f,         false},
    {P::filter1Bandwidth,              S::globalSlot,          G::filterBandwidth1,    O::filterBandwidth,     0, 0, 3, X::filter,      2,  0.0f,         false},
    {P::filter1Resonance,              S::globalSlot,          G::filterResonance1,    O::filterResonance,     0, 0, 2, X::filter,      4,  0.0f,         false},
    {P::filter2Cutoff,                 S::globalSlot,          G::filterCutoff2,       O::filterCutoff,        1, 0, 3, X::filter,      1,  0.0f,         false},
    {P::filter2Bandwidth,              S::globalSlot,          G::filterBandwidth2,    O::filterBandwidth,     1, 0, 3, X::filter,      3,  0.0f,         false},
    {P::filter2Resonance,              S::globalSlot,          G::filterResonance2,    O::filterResonance,     1, 0, 2, X::filter,      5,  0.0f,         false},
    {P::serialParallel,                S::globalSlot,          G::serialParallel,      O::serialParallel,      0, 0, 2, X::noiseXFades, 1,  0.0f,         false},
    {P::insert1DryWet,                 S::clampedGlobalSlot,   G::insertFirst1,        O::insertFirst,         0, 0, 2, X::insert,      0,  0.0f,         false},
    {P::insert1Param2,                 S::clampedGlobalSlot,   G::insertSecond1,       O::insertSecond,        0, 0, 2, X::insert,      2,  0.0f,         false},
    {P::insert2DryWet,                 S::clampedGlobalSlot,   G::insertFirst2,        O::insertFirst,         1, 0, 2, X::insert,      1,  0.0f,         false},
    {P::insert2Param2,                 S::clampedGlobalSlot,   G::insertSecond2,       O::insertSecond,        1, 0, 2, X::insert,      3,  0.0f,         false},
    {P::masterFx1DryWet,               S::masterEffect,        {},                     O::masterEffect,        0, 0, 2, X::none,        -1, 0.0f,         false},
    {P::masterFx1Param2,               S::masterEffect,        {},                     O::masterEffect,        0, 1, 2, X::none,        -1, 0.5f,         false},
    {P::masterFx1Param3,               S::masterEffect,        {},                     O::masterEffect,        0, 2, 2, X::none,        -1, 0.5f,         false},
    {P::masterFx1Param4,               S::masterEffect,        {},                     O::masterEffect,        0, 3, 2, X::none,        -1, 0.5f,         false},
    {P::masterFx2DryWet,               S::masterEffect,        {},                     O::masterEffect,        1, 0, 2, X::none,        -1, 0.0f,         false},
    {P::masterFx2Param2,               S::masterEffect,        {},                     O::masterEffect,        1, 1, 2, X::none,        -1, 0.5f,         false},
    {P::masterFx2Param3,               S::masterEffect,        {},                     O::masterEffect,        1, 2, 2, X::none,        -1, 0.5f,         false},
    {P::masterFx2Param4,               S::masterEffect,        {},                     O::masterEffect,        1, 3, 2, X::none,        -1, 0.5f,         false},
    {P::filter1OutGain,                S::filterGain,          L::filter1Output,       O::none,                0, 0, 0, X::none,        -1, 0.8f,         false},
    {P::filter2OutGain,                S::filterGain,          L::filter2Output,       O::none,                1, 0, 0, X::none,        -1, 0.8f,         false},
    {P::filterCrossfade,               S::globalSlot,          G::filterCrossfade,     O::filterCrossfade,     0, 0, 2, X::noiseXFades, 2,  0.5f,         false},
    {P::bypassGain,                    S::bypassGain,          {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::pan,                           S::globalSlot,          G::pan,                 O::pan,                 0, 0, 2, X::master,      1,  0.5f,         false},
    {P::masterVolume,                  S::masterVolume,        L::masterVolume,        O::none,                0, 0, 0, X::none,        -1, 0.5f,         false},
    {P::mod5Rate,                      S::motionParameter,     {},                     O::motionRate,          0, 0, 1, X::none,        -1, 0.5f,         false},
    {P::mod6Rate,                      S::motionParameter,     {},                     O::motionRate,          1, 0, 1, X::none,        -1, 0.5f,         false},
    {P::mod7Rate,                      S::motionParameter,     {},                     O::motionRate,          2, 0, 1, X::none,        -1, 0.5f,         false},
    {P::mod8Rate,                      S::motionParameter,     {},                     O::motionRate,          3, 0, 1, X::none,        -1, 0.5f,         false},
    {P::mod5Amp,                       S::motionParameter,     {},                     O::motionAmp,           0, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod6Amp,                       S::motionParameter,     {},                     O::motionAmp,           1, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod7Amp,                       S::motionParameter,     {},                     O::motionAmp,           2, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod8Amp,                       S::motionParameter,     {},                     O::motionAmp,           3, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod5CrossfadeGlide,            S::motionParameter,     {},                     O::motionCrossfade,     0, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod6CrossfadeGlide,            S::motionParameter,     {},                     O::motionCrossfade,     1, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod7CrossfadeGlide,            S::motionParameter,     {},                     O::motionCrossfade,     2, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod8CrossfadeGlide,            S::motionParameter,     {},                     O::motionCrossfade,     3, 0, 1, X::none,        -1, 1.0f,         false},
    {P::mod5IndLevel,                  S::motionParameter,     {},                     O::motionLevel,         0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::mod6IndLevel,                  S::motionParameter,     {},                     O::motionLevel,         1, 0, 1, X::none,        -1, 0.0f,         false},
    {P::mod7IndLevel,                  S::motionParameter,     {},                     O::motionLevel,         2, 0, 1, X::none,        -1, 0.0f,         false},
    {P::mod8IndLevel,                  S::motionParameter,     {},                     O::motionLevel,         3, 0, 1, X::none,        -1, 0.0f,         false},
    {P::mod5Sync,                      S::motionParameter,     {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::mod6Sync,                      S::motionParameter,     {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         false},
    {P::mod7Sync,                      S::motionParameter,     {},                     O::none,                2, 0, 0, X::none,        -1, 0.0f,         false},
    {P::mod8Sync,                      S::motionParameter,     {},                     O::none,                3, 0, 0, X::none,        -1, 0.0f,         false},
    {P::mod5Restart,                   S::motionParameter,     {},                     O::none,                0, 1, 0, X::none,        -1, 1.0f,         false},
    {P::mod6Restart,                   S::motionParameter,     {},                     O::none,                1, 1, 0, X::none,        -1, 1.0f,         false},
    {P::mod7Restart,                   S::motionParameter,     {},                     O::none,                2, 1, 0, X::none,        -1, 1.0f,         false},
    {P::mod8Restart,                   S::motionParameter,     {},                     O::none,                3, 1, 0, X::none,        -1, 1.0f,         false},
    {P::env1Velocity,                  S::envelopeParameter,   {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::env2Velocity,                  S::envelopeParameter,   {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         false},
    {P::env3Velocity,                  S::envelopeParameter,   {},                     O::none,                2, 0, 0, X::none,        -1, 0.0f,         false},
    {P::env4Velocity,                  S::envelopeParameter,   {},                     O::none,                3, 0, 0, X::none,        -1, 0.0f,         false},
    {P::env1KeyTracking,               S::envelopeParameter,   {},                     O::none,                0, 1, 0, X::none,        -1, 0.0f,         false},
    {P::env2KeyTracking,               S::envelopeParameter,   {},                     O::none,                1, 1, 0, X::none,        -1, 0.0f,         false},
    {P::env3KeyTracking,               S::envelopeParameter,   {},                     O::none,                2, 1, 0, X::none,        -1, 0.0f,         false},
    {P::env4KeyTracking,               S::envelopeParameter,   {},                     O::none,                3, 1, 0, X::none,        -1, 0.0f,         false},
    {P::env1Delay,                     S::envelopeParameter,   {},                     O::envelope,            0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::env2Delay,                     S::envelopeParameter,   {},                     O::envelope,            1, 0, 1, X::none,        -1, 0.0f,         false},
    {P::env3Delay,                     S::envelopeParameter,   {},                     O::envelope,            2, 0, 1, X::none,        -1, 0.0f,         false},
    {P::env4Delay,                     S::envelopeParameter,   {},                     O::envelope,            3, 0, 1, X::none,        -1, 0.0f,         false},
    {P::env1AttackTime,                S::envelopeParameter,   {},                     O::envelope,            0, 1, 1, X::none,        -1, 0.05f,        false},
    {P::env2AttackTime,                S::envelopeParameter,   {},                     O::envelope,            1, 1, 1, X::none,        -1, 0.05f,        false},
    {P::env3AttackTime,                S::envelopeParameter,   {},                     O::envelope,            2, 1, 1, X::none,        -1, 0.05f,        false},
    {P::env4AttackTime,                S::envelopeParameter,   {},                     O::envelope,            3, 1, 1, X::none,        -1, 0.05f,        false},
    {P::env1AttackLevel,               S::envelopeParameter,   {},                     O::envelope,            0, 2, 1, X::none,        -1, 1.0f,         false},
    {P::env2AttackLevel,               S::envelopeParameter,   {},                     O::envelope,            1, 2, 1, X::none,        -1, 1.0f,         false},
    {P::env3AttackLevel,               S::envelopeParameter,   {},                     O::envelope,            2, 2, 1, X::none,        -1, 1.0f,         false},
    {P::env4AttackLevel,               S::envelopeParameter,   {},                     O::envelope,            3, 2, 1, X::none,        -1, 1.0f,         false},
    {P::env1DecayTime,                 S::envelopeParameter,   {},                     O::envelope,            0, 3, 1, X::none,        -1, 0.5f,         false},
    {P::env2DecayTime,                 S::envelopeParameter,   {},                     O::envelope,            1, 3, 1, X::none,        -1, 0.5f,         false},
    {P::env3DecayTime,                 S::envelopeParameter,   {},                     O::envelope,            2, 3, 1, X::none,        -1, 0.5f,         false},
    {P::env4DecayTime,                 S::envelopeParameter,   {},                     O::envelope,            3, 3, 1, X::none,        -1, 0.5f,         false},
    {P::env1DecayLevel,                S::envelopeParameter,   {},                     O::envelope,            0, 4, 1, X::none,        -1, 0.5f,         false},
    {P::env2DecayLevel,                S::envelopeParameter,   {},                     O::envelope,            1, 4, 1, X::none,        -1, 0.5f,         false},
    {P::env3DecayLevel,                S::envelopeParameter,   {},                     O::envelope,            2, 4, 1, X::none,        -1, 0.5f,         false},
    {P::env4DecayLevel,                S::envelopeParameter,   {},                     O::envelope,            3, 4, 1, X::none,        -1, 0.5f,         false},
    {P::env1SustainTime,               S::envelopeParameter,   {},                     O::envelope,            0, 5, 1, X::none,        -1, 0.5f,         false},
    {P::env2SustainTime,               S::envelopeParameter,   {},                     O::envelope,            1, 5, 1, X::none,        -1, 0.5f,         false},
    {P::env3SustainTime,               S::envelopeParameter,   {},                     O::envelope,            2, 5, 1, X::none,        -1, 0.5f,         false},
    {P::env4SustainTime,               S::envelopeParameter,   {},                     O::envelope,            3, 5, 1, X::none,        -1, 0.5f,         false},
    {P::env1SustainLevel,              S::envelopeParameter,   {},                     O::envelope,            0, 6, 1, X::none,        -1, 1.0f,         false},
    {P::env2SustainLevel,              S::envelopeParameter,   {},                     O::envelope,            1, 6, 1, X::none,        -1, 1.0f,         false},
    {P::env3SustainLevel,              S::envelopeParameter,   {},                     O::envelope,            2, 6, 1, X::none,        -1, 1.0f,         false},
    {P::env4SustainLevel,              S::envelopeParameter,   {},                     O::envelope,            3, 6, 1, X::none,        -1, 1.0f,         false},
    {P::env1LoopMorph,                 S::envelopeParameter,   {},                     O::envelope,            0, 7, 1, X::none,        -1, 0.0f,         false},
    {P::env2LoopMorph,                 S::envelopeParameter,   {},                     O::envelope,            1, 7, 1, X::none,        -1, 0.0f,         false},
    {P::env3LoopMorph,                 S::envelopeParameter,   {},                     O::envelope,            2, 7, 1, X::none,        -1, 0.0f,         false},
    {P::env4LoopMorph,                 S::envelopeParameter,   {},                     O::envelope,            3, 7, 1, X::none,        -1, 0.0f,         false},
    {P::env1ReleaseTime,               S::envelopeParameter,   {},                     O::envelope,            0, 8, 1, X::none,        -1, 0.1f,         false},
    {P::env2ReleaseTime,               S::envelopeParameter,   {},                     O::envelope,            1, 8, 1, X::none,        -1, 0.1f,         false},
    {P::env3ReleaseTime,               S::envelopeParameter,   {},                     O::envelope,            2, 8, 1, X::none,        -1, 0.1f,         false},
    {P::env4ReleaseTime,               S::envelopeParameter,   {},                     O::envelope,            3, 8, 1, X::none,        -1, 0.1f,         false},
    {P::glideTime,                     S::saturnBase,          {},                     O::glide,               0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::vibratoRate,                   S::vibrato,             {},                     O::vibratoRate,         0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::vibratoDepth,                  S::vibrato,             {},                     O::vibratoDepth,        0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::unisonPitchCrossfade,          S::saturnBase,          {},                     O::unisonPitch,         0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::unisonPositionCrossfade,       S::saturnBase,          {},                     O::unisonPosition,      0, 0, 1, X::none,        -1, 0.0f,         false},
    {P::unisonPanCrossfade,            S::saturnBase,          {},                     O::unisonPan,           0, 0, 1, X::none,        -1, 0.5f,         false},
    {P::eqLowShelfBoost,               S::masterEq,            {},                     O::masterEq,            0, 0, 2, X::none,        -1, 0.5f,         false},
    {P::eqPeakBoost,                   S::masterEq,            {},                     O::masterEq,            0, 1, 2, X::none,        -1, 0.5f,         false},
    {P::eqPeakFrequency,               S::masterEq,            {},                     O::masterEq,            0, 2, 2, X::none,        -1, 0.5f,         false},
    {P::eqHighShelfBoost,              S::masterEq,            {},                     O::masterEq,            0, 3, 2, X::none,        -1, 0.5f,         false},
    {P::envelopeHoldReset,             S::envelopeHoldReset,   {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::mod5Numerator,                 S::motionParameter,     {},                     O::none,                0, 2, 0, X::none,        -1, 0.0f,         false},
    {P::mod6Numerator,                 S::motionParameter,     {},                     O::none,                1, 2, 0, X::none,        -1, 0.0f,         false},
    {P::mod7Numerator,                 S::motionParameter,     {},                     O::none,                2, 2, 0, X::none,        -1, 0.0f,         false},
    {P::mod8Numerator,                 S::motionParameter,     {},                     O::none,                3, 2, 0, X::none,        -1, 0.0f,         false},
    {P::mod5Denominator,               S::motionParameter,     {},                     O::none,                0, 3, 0, X::none,        -1, 0.0f,         false},
    {P::mod6Denominator,               S::motionParameter,     {},                     O::none,                1, 3, 0, X::none,        -1, 0.0f,         false},
    {P::mod7Denominator,               S::motionParameter,     {},                     O::none,                2, 3, 0, X::none,        -1, 0.0f,         false},
    {P::mod8Denominator,               S::motionParameter,     {},                     O::none,                3, 3, 0, X::none,        -1, 0.0f,         false},
    {P::mod5PositionSync,              S::motionParameter,     {},                     O::none,                0, 4, 0, X::none,        -1, 1.0f,         false},
    {P::mod6PositionSync,              S::motionParameter,     {},                     O::none,                1, 4, 0, X::none,        -1, 1.0f,         false},
    {P::mod7PositionSync,              S::motionParameter,     {},                     O::none,                2, 4, 0, X::none,        -1, 1.0f,         false},
    {P::mod8PositionSync,              S::motionParameter,     {},                     O::none,                3, 4, 0, X::none,        -1, 1.0f,         false},
    {P::ampOn,                         S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::eqOn,                          S::masterEq,            {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::bypassOn,                      S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::bypassSource,                  S::choice,              {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::bypassTarget,                  S::choice,              {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx1On,                   S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::masterFx1Type,                 S::masterEffect,        {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         true},
    {P::masterFx2On,                   S::switchValue,         {},                     O::none,                1, 0, 0, X::none,        -1, 1.0f,         false},
    {P::masterFx2Type,                 S::masterEffect,        {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         true},
    {P::osc1On,                        S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::osc1Wavetable,                 S::oscillatorTable,     {},                     O::none,                0, 0, 0, X::none,        -1, 2.0f / 86.0f, true},
    {P::osc1Mode,                      S::oscillatorTable,     {},                     O::none,                0, 1, 0, X::none,        -1, 0.0f,         true},
    {P::osc2On,                        S::switchValue,         {},                     O::none,                1, 0, 0, X::none,        -1, 1.0f,         false},
    {P::osc2Wavetable,                 S::oscillatorTable,     {},                     O::none,                1, 0, 0, X::none,        -1, 2.0f / 86.0f, true},
    {P::osc2Mode,                      S::oscillatorTable,     {},                     O::none,                1, 1, 0, X::none,        -1, 0.0f,         true},
    {P::osc3On,                        S::switchValue,         {},                     O::none,                2, 0, 0, X::none,        -1, 1.0f,         false},
    {P::osc3Wavetable,                 S::oscillatorTable,     {},                     O::none,                2, 0, 0, X::none,        -1, 2.0f / 86.0f, true},
    {P::osc3Mode,                      S::oscillatorTable,     {},                     O::none,                2, 1, 0, X::none,        -1, 0.0f,         true},
    {P::modOscOn,                      S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::modOscRingModOsc,              S::modOscillatorSource, {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::modOscPhaseOsc,                S::modOscillatorSource, {},                     O::none,                0, 1, 0, X::none,        -1, 0.0f,         false},
    {P::modOscPositionOsc,             S::modOscillatorSource, {},                     O::none,                0, 2, 0, X::none,        -1, 0.0f,         false},
    {P::modOscFilterFmOsc,             S::modOscillatorSource, {},                     O::none,                0, 3, 0, X::none,        -1, 0.0f,         false},
    {P::noiseOn,                       S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::noiseType,                     S::choice,              {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::feedbackOn,                    S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::feedbackPosition,              S::choice,              {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::filter1On,                     S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::filter1Type,                   S::filterType,          {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         true},
    {P::filter2On,                     S::switchValue,         {},                     O::none,                1, 0, 0, X::none,        -1, 1.0f,         false},
    {P::filter2Type,                   S::filterType,          {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         true},
    {P::insert1On,                     S::switchValue,         {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::insert1Type,                   S::insertType,          {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         true},
    {P::insert1Position,               S::insertPosition,      {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::insert2On,                     S::switchValue,         {},                     O::none,                1, 0, 0, X::none,        -1, 1.0f,         false},
    {P::insert2Type,                   S::insertType,          {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         true},
    {P::insert2Position,               S::insertPosition,      {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         false},
    {P::maxVoices,                     S::maxVoices,           {},                     O::none,                0, 0, 0, X::none,        -1, 0.5f,         true},
    {P::unisono,                       S::voice,               {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::unisonoSpreadPitchOn,          S::voice,               {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::unisonoSpreadPositionOn,       S::voice,               {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::unisonoSpreadPanOn,            S::voice,               {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::voiceMode,                     S::voice,               {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::triggerMode,                   S::voice,               {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::vibratoMonoOn,                 S::vibrato,             {},                     O::none,                0, 0, 0, X::none,        -1, 1.0f,         false},
    {P::masterFx1SyncLeftNumerator,    S::masterEffect,        {},                     O::none,                0, 0, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx1SyncLeftDenominator,  S::masterEffect,        {},                     O::none,                0, 1, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx1SyncRightNumerator,   S::masterEffect,        {},                     O::none,                0, 2, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx1SyncRightDenominator, S::masterEffect,        {},                     O::none,                0, 3, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx2SyncLeftNumerator,    S::masterEffect,        {},                     O::none,                1, 0, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx2SyncLeftDenominator,  S::masterEffect,        {},                     O::none,                1, 1, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx2SyncRightNumerator,   S::masterEffect,        {},                     O::none,                1, 2, 0, X::none,        -1, 0.0f,         false},
    {P::masterFx2SyncRightDenominator, S::masterEffect,        {},                     O::none,                1, 3, 0, X::none,        -1, 0.0f,         false},
};
// clang-format on
} // namespace ParameterRows

// parameterRow() indexes the table with the id itself and does not search, so the row at place n
// must be the row of id n. Were the rows of ids 9 and 10 swapped, the loop would stop at n = 9,
// where it finds 10, and a value for the one would otherwise go to the other's setter.
constexpr bool rowsInIdOrder() {
    // The bound is the number of ids and not the table's length, so the check is meaningful only
    // for a table with at least that many rows; the assertion below compares the lengths first.
    for (int32_t n = 0; n < parameterIdCount; ++n)
        if (idNumber(ParameterRows::all[n].id) != n) return false;
    return true;
}
// Together the two conditions give each id exactly one row: the lengths agree and place n holds id
// n. A new id therefore needs its enumerator, a larger parameterIdCount and its row in the same
// change, or the build stops here. The length stands first because && then skips the loop for a
// table that is too short.
static_assert(std::size(ParameterRows::all) == parameterIdCount && rowsInIdOrder());

// A named constant and not a temporary, because parameterRow() returns a reference and callers may
// keep it. Its fields have their initial values: no setter, target, owner or section.
inline constexpr ParameterRow noParameterRow{};

// The row of an id; a number outside 0-201 has the empty row (no setter, no slot, no lane).
constexpr const ParameterRow& parameterRow(int32_t number) {
    // The range test comes before the table is touched, so any number may be passed, including the
    // -1 with which the searches below report that they found nothing. Both -1 and 202 give the
    // empty row. The reference is to static data and stays valid for the whole run.
    return isParameterId(number) ? ParameterRows::all[number] : noParameterRow;
}

constexpr const ParameterRow& parameterRow(ParameterId id) {
    // Going through the number keeps the range test for an enum value too: parameterId() casts
    // without checking, so parameterId(202) can exist, and it gets the empty row here.
    return parameterRow(idNumber(id));
}

// An on/off switch of the editor: 1.0 on, 0.0 off. The equalizer's switch is its setter's one row that
// is no Saturn slot.
constexpr bool isOnOffSwitch(ParameterId id) {
    // The answer comes from the setter and not from the name or from how a value is used.
    // vibratoMonoOn and unisonoSpreadPitchOn have other setters and give false, as does a number
    // outside the store, whose empty row has no setter.
    const ParameterRow& row = parameterRow(id);
    // The owner is what separates eqOn from the four other ids of its setter: those are Saturn
    // slots with continuous values, and without the second test they would count as switches.
    return row.setter == ParameterSetter::switchValue ||
           (row.setter == ParameterSetter::masterEq && row.owner == SaturnOwner::none);
}
// Holds both sides of the equalizer's special case at compile time: the switch must pass and a
// boost with the same setter must not. Giving eqOn another setter or an owner in the table stops
// the build here.
static_assert(isOnOffSwitch(ParameterId::eqOn) && !isOnOffSwitch(ParameterId::eqPeakBoost));

// The result can be `none`, and the caller has to expect it: oscillator 1's amplitude gives scalar
// 0, but its pitch and its filter routing have no scalar. An id outside the store gives `none` as
// well.
constexpr GlobalSlot globalSlotOf(ParameterId id) {
    return parameterRow(id).globalSlot();
}
// For a routing the result names just the first of its two lanes: osc2FilterRouting gives 2, and
// lane 3 moves with it. filter2OutGain gives 11 and that lane alone.
constexpr GainLane gainLaneOf(ParameterId id) {
    return parameterRow(id).gainLane();
}

// The id whose base value Saturn slot (owner, index, slot) is, -1 for none.
constexpr int32_t saturnIdOf(SaturnOwner owner, int32_t index = 0, int32_t slot = 0) {
    // All three keys are compared, and among rows with an owner no two agree in all of them, so
    // the answer is unique: (filterCutoff, 1) is 36. SaturnOwner::none is not unique; with the
    // default index and slot it matches the very first row and gives 0, macro 1, so callers must
    // not ask for it. The search runs through the table from the start, up to 202 rows.
    for (const ParameterRow& r : ParameterRows::all)
        if (r.owner == owner && r.index == index && r.slot == slot) return idNumber(r.id);
    // Reached for an index or slot that the owner does not have, such as a fifth envelope. The -1
    // can go straight into parameterRow(), which turns it into the empty row, but must not index
    // an array.
    return -1;
}

// The id of the row with `setter` whose unit is `index` and whose setting is `slot`, -1 for none.
constexpr int32_t settingIdOf(ParameterSetter setter, int32_t index, int32_t slot) {
    // The test for no owner keeps the Saturn slots out, which use the same small numbers. Without
    // it, motion slot 5's sync (motionParameter, 0, 0) would find the rate, id 58, before the
    // sync, id 74. Where several rows still agree, the lowest id wins: (masterEffect, 0, 0) is the
    // type, 155, and not the left numerator, 194.
    for (const ParameterRow& r : ParameterRows::all)
        if (r.setter == setter && r.owner == SaturnOwner::none && r.index == index && r.slot == slot)
            return idNumber(r.id);
    // Also the answer for a setter whose rows all have an owner, such as globalSlot or saturnBase,
    // whatever index and slot are asked for.
    return -1;
}

// A motion slot's (0-3) setting and an envelope's (0-3) setting that are not Saturn slots.
constexpr int32_t motionSettingId(int32_t slot, MotionSetting setting) {
    // The enumerators' order is the `slot` column of the rows, so neither may be reordered alone.
    // The third motion slot (2) with `numerator` (2) finds id 139, mod7Numerator. A slot outside
    // 0-3 finds no row and gives -1.
    return settingIdOf(ParameterSetter::motionParameter, slot, static_cast<int32_t>(setting));
}
constexpr int32_t envelopeSettingId(int32_t envelope, EnvelopeSetting setting) {
    // The cast works as for the motion settings: velocity is 0 and key tracking 1, as in the rows.
    // Envelope index 3 with keyTracking finds id 89, env4KeyTracking.
    return settingIdOf(ParameterSetter::envelopeParameter, envelope, static_cast<int32_t>(setting));
}

// A voice count (maximum voices, unison voices: 1-64) as the normalised value of its parameter.
inline constexpr int32_t maxVoiceCount = EngineRanges::unisonCountLast;
// Counts start at 1, so 1 is taken off both sides to use the whole range: 1 gives 0, 64 gives 1
// and 32 gives 31 / 63, about 0.492. Nothing is clamped, so a count of 0 would give a negative
// value and 65 one above 1. The table's default of 0.5 for maxVoices falls halfway between 32 and
// 33 voices.
constexpr float voiceCountToValue(int32_t count) {
    // Both sides are converted before the division; as integers, every count below 64 would divide
    // to 0.
    return static_cast<float>(count - 1) / static_cast<float>(maxVoiceCount - 1);
}

// An oscillator's pitch (semitones -64 to 64) as the normalised value of its parameter, and the value's
// steps of a semitone and of a cent.
inline constexpr float pitchSemitoneStep = 1.0f / 128.0f;
// A hundredth of the semitone step, 128 * 100 = 12800, so a hundred cent steps add up to one
// semitone step, apart from rounding. Unlike 1 / 128 it has no exact float value, so a fine pitch
// should not be compared for equality.
inline constexpr float pitchCentStep = 1.0f / 12800.0f;
constexpr float semitonesToPitchValue(float semitones) {
    // Dividing by a power of two and adding 0.5 is exact for whole semitones within the range, so
    // stepping by pitchSemitoneStep from 0.5 arrives at the same values.
    return semitones / 128.0f + 0.5f;
}

} // namespace OV::HALVION
