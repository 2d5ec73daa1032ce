// Controller pages and metadata (see header).
#include "synth/instrument/ControllerMetadata_HALVION.h"

#include "abFramework/QbxMetadataWriter_AB.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

namespace OV::HALVION {

namespace {

using namespace qbx::metadata::v1;
using parameter_descriptive_info::Attributes;
using parameter_descriptive_info::Style;
using parameter_descriptive_info::Type;
using parameter_navigation::Group;
using parameter_navigation::Parameter;
using parameter_navigation::Section;

// Marks a place on a page that has no parameter behind it. Such an entry still takes up room, so
// the places after it keep their positions.
constexpr uint32_t emptyPlace = parameter_navigation::kEmptySlotId;

using P = ParameterId;

// Pages and attribute lookups work with plain unsigned ids, so an enum value goes through here
// before it is stored or compared.
constexpr uint32_t place(ParameterId id) {
    return static_cast<uint32_t>(idNumber(id));
}
// Overload for ids that come as plain integers. A negative id would wrap round to a very large
// unsigned number in this cast, so callers have to pass valid ids.
constexpr uint32_t place(int32_t id) {
    return static_cast<uint32_t>(id);
}

// A run of ids, first to last.
struct AttributeRow {
    // Both ends belong to the run, and a row for a single parameter names it twice. A run goes by
    // the numeric order of the ids, so a new id numbered between first and last takes on the row's
    // attributes without any change here.
    ParameterId first, last;
    Type type;
    Style style;
    // Number of choices for a Discrete row. The Bipolar, Continuous and Toggle rows leave it at 0.
    uint32_t valueCount;
};

// parameterDescriptiveInfo searches this table from the top and takes the first row that holds the
// id, so if two rows overlap the earlier one wins. A parameter in no row is described as a
// continuous knob and needs no entry. Some counts have a counterpart further down that has to
// change with them: the 87 wavetables go with the 86 in oscillatorSection, the 9 insert types with
// the 9.0f and 8 in insertSection.
constexpr AttributeRow attributeRows[] = {
    {P::osc1Pitch, P::osc1Pitch, Type::Bipolar, Style::Value, 0},
    {P::osc2Pitch, P::osc2Pitch, Type::Bipolar, Style::Value, 0},
    {P::osc3Pitch, P::osc3Pitch, Type::Bipolar, Style::Value, 0},
    {P::modOscPitch, P::modOscPitch, Type::Bipolar, Style::Value, 0},
    {P::osc1FilterRouting, P::osc1FilterRouting, Type::Bipolar, Style::Knob, 0},
    {P::osc2FilterRouting, P::osc2FilterRouting, Type::Bipolar, Style::Knob, 0},
    {P::osc3FilterRouting, P::osc3FilterRouting, Type::Bipolar, Style::Knob, 0},
    {P::noiseFilterRouting, P::noiseFilterRouting, Type::Bipolar, Style::Knob, 0},
    {P::feedbackFilterRouting, P::feedbackFilterRouting, Type::Bipolar, Style::Knob, 0},
    {P::serialParallel, P::serialParallel, Type::Bipolar, Style::Knob, 0},
    {P::filterCrossfade, P::filterCrossfade, Type::Bipolar, Style::Knob, 0},
    {P::pan, P::pan, Type::Bipolar, Style::Knob, 0},
    {P::unisonPanCrossfade, P::eqHighShelfBoost, Type::Bipolar, Style::Knob, 0},
    {P::osc1Amp, P::osc1Amp, Type::Continuous, Style::Value, 0},
    {P::osc2Amp, P::osc2Amp, Type::Continuous, Style::Value, 0},
    {P::osc3Amp, P::osc3Amp, Type::Continuous, Style::Value, 0},
    {P::noiseAmp, P::noiseAmp, Type::Continuous, Style::Value, 0},
    {P::feedbackAmp, P::feedbackAmp, Type::Continuous, Style::Value, 0},
    {P::bypassGain, P::bypassGain, Type::Continuous, Style::Value, 0},
    {P::masterVolume, P::masterVolume, Type::Continuous, Style::Value, 0},
    {P::mod5Amp, P::mod8Amp, Type::Continuous, Style::Value, 0},
    {P::env1AttackLevel, P::env4AttackLevel, Type::Continuous, Style::Value, 0},
    {P::env1DecayLevel, P::env4DecayLevel, Type::Continuous, Style::Value, 0},
    {P::filter1OutGain, P::filter2OutGain, Type::Continuous, Style::Default, 0},
    {P::env1SustainTime, P::env4LoopMorph, Type::Continuous, Style::Default, 0},
    {P::envelopeHoldReset, P::envelopeHoldReset, Type::Continuous, Style::Default, 0},
    {P::mod5Sync, P::mod8Restart, Type::Toggle, Style::Value, 0},
    {P::mod5PositionSync, P::mod8PositionSync, Type::Toggle, Style::Value, 0},
    {P::unisonoSpreadPitchOn, P::unisonoSpreadPanOn, Type::Toggle, Style::Value, 0},
    {P::vibratoMonoOn, P::vibratoMonoOn, Type::Toggle, Style::Value, 0},
    {P::ampOn, P::bypassOn, Type::Toggle, Style::Power, 0},
    {P::masterFx1On, P::masterFx1On, Type::Toggle, Style::Power, 0},
    {P::masterFx2On, P::masterFx2On, Type::Toggle, Style::Power, 0},
    {P::osc1On, P::osc1On, Type::Toggle, Style::Power, 0},
    {P::osc2On, P::osc2On, Type::Toggle, Style::Power, 0},
    {P::osc3On, P::osc3On, Type::Toggle, Style::Power, 0},
    {P::modOscOn, P::modOscOn, Type::Toggle, Style::Power, 0},
    {P::noiseOn, P::noiseOn, Type::Toggle, Style::Power, 0},
    {P::feedbackOn, P::feedbackOn, Type::Toggle, Style::Power, 0},
    {P::filter1On, P::filter1On, Type::Toggle, Style::Power, 0},
    {P::filter2On, P::filter2On, Type::Toggle, Style::Power, 0},
    {P::insert1On, P::insert1On, Type::Toggle, Style::Power, 0},
    {P::insert2On, P::insert2On, Type::Toggle, Style::Power, 0},
    {P::mod5Numerator, P::mod8Numerator, Type::Discrete, Style::Value, 32},
    {P::masterFx1SyncLeftNumerator, P::masterFx1SyncLeftNumerator, Type::Discrete, Style::Value, 32},
    {P::masterFx1SyncRightNumerator, P::masterFx1SyncRightNumerator, Type::Discrete, Style::Value, 32},
    {P::masterFx2SyncLeftNumerator, P::masterFx2SyncLeftNumerator, Type::Discrete, Style::Value, 32},
    {P::masterFx2SyncRightNumerator, P::masterFx2SyncRightNumerator, Type::Discrete, Style::Value, 32},
    {P::mod5Denominator, P::mod8Denominator, Type::Discrete, Style::Value, 8},
    {P::masterFx1SyncLeftDenominator, P::masterFx1SyncLeftDenominator, Type::Discrete, Style::Value, 8},
    {P::masterFx1SyncRightDenominator, P::masterFx1SyncRightDenominator, Type::Discrete, Style::Value, 8},
    {P::masterFx2SyncLeftDenominator, P::masterFx2SyncLeftDenominator, Type::Discrete, Style::Value, 8},
    {P::masterFx2SyncRightDenominator, P::masterFx2SyncRightDenominator, Type::Discrete, Style::Value, 8},
    {P::modOscRingModOsc, P::modOscPositionOsc, Type::Discrete, Style::Value, 4},
    {P::modOscFilterFmOsc, P::modOscFilterFmOsc, Type::Discrete, Style::Value, 3},
    {P::maxVoices, P::unisono, Type::Discrete, Style::Value, 64},
    {P::bypassSource, P::bypassSource, Type::Discrete, Style::Menu, 4},
    {P::bypassTarget, P::bypassTarget, Type::Discrete, Style::Menu, 3},
    {P::voiceMode, P::triggerMode, Type::Discrete, Style::Menu, 3},
    {P::masterFx1Type, P::masterFx1Type, Type::Discrete, Style::Menu, 18},
    {P::masterFx2Type, P::masterFx2Type, Type::Discrete, Style::Menu, 15},
    {P::osc1Wavetable, P::osc1Wavetable, Type::Discrete, Style::Menu, 87},
    {P::osc2Wavetable, P::osc2Wavetable, Type::Discrete, Style::Menu, 87},
    {P::osc3Wavetable, P::osc3Wavetable, Type::Discrete, Style::Menu, 87},
    {P::osc1Mode, P::osc1Mode, Type::Discrete, Style::Menu, 5},
    {P::osc2Mode, P::osc2Mode, Type::Discrete, Style::Menu, 5},
    {P::osc3Mode, P::osc3Mode, Type::Discrete, Style::Menu, 5},
    {P::feedbackPosition, P::feedbackPosition, Type::Discrete, Style::Menu, 5},
    {P::noiseType, P::noiseType, Type::Discrete, Style::Menu, 12},
    {P::filter1Type, P::filter1Type, Type::Discrete, Style::Menu, 13},
    {P::filter2Type, P::filter2Type, Type::Discrete, Style::Menu, 13},
    {P::insert1Type, P::insert1Type, Type::Discrete, Style::Menu, 9},
    {P::insert2Type, P::insert2Type, Type::Discrete, Style::Menu, 9},
    {P::insert1Position, P::insert1Position, Type::Discrete, Style::Menu, 8},
    {P::insert2Position, P::insert2Position, Type::Discrete, Style::Menu, 8},
};

// Takes both arguments by value and moves them into the Section, so a caller's temporaries end up
// there without a further copy of the strings or the list.
Section section(std::string name, std::vector<Parameter> parameters) {
    return Section{std::move(name), std::move(parameters)};
}

// The eight macros serve twice: as the tree's performance mode and as the sections of the Macros
// group. Editing this list changes both.
const std::vector<Section>& performanceMode() {
    // Built on the first call and shared from then on. That works because nothing in it depends on
    // the state of an instrument.
    static const std::vector<Section> mode = {section("Macros", {{place(P::macro1), ""},
                                                                 {place(P::macro2), ""},
                                                                 {place(P::macro3), ""},
                                                                 {place(P::macro4), ""},
                                                                 {place(P::macro5), ""},
                                                                 {place(P::macro6), ""},
                                                                 {place(P::macro7), ""},
                                                                 {place(P::macro8), ""}})};
    return mode;
}

// The group holds its own copy of the performance mode's sections, made when this is first called.
const Group& macrosGroup() {
    static const Group group{"Macros", performanceMode()};
    return group;
}

// These places and labels are the same for each instrument and setting, so one constant group is
// built once and copied into each tree. A label that had to follow a parameter's value could not
// live here; it would need a builder that takes the instrument, as effectSection does.
const Group& outputGroup() {
    static const Group group{"Output",
                             {section("Master", {{place(P::masterVolume), "Volume"}}),
                              section("Amp", {{place(P::ampOn), "Off/On"}, {place(P::pan), "Pan"}}),
                              section("EQ", {{place(P::eqOn), "Off/On"},
                                             {place(P::eqLowShelfBoost), "Lo Shelf"},
                                             {place(P::eqPeakBoost), "Boost"},
                                             {place(P::eqPeakFrequency), "Freq"},
                                             {place(P::eqHighShelfBoost), "Hi Shelf"}}),
                              section("Bypass", {{place(P::bypassOn), "Off/On"},
                                                 {place(P::bypassSource), "Source"},
                                                 {place(P::bypassTarget), "Target"},
                                                 {place(P::bypassGain), "Level"}})}};
    return group;
}

// Constant like the output group: the labels do not follow the chosen noise type or the state of
// the modulation oscillator.
const Group& modNoiseFeedbackGroup() {
    static const Group group{"Mod/Noise/FB",
                             {section("Mod Osc", {{place(P::modOscOn), "Off/On"},
                                                  {place(P::modOscPitch), "Pitch"},
                                                  {place(P::modOscRingModOsc), "Ring Mod OSC"},
                                                  {place(P::modOscRingMod), "RM "},
                                                  {place(P::modOscPhaseOsc), "Phase OSC"},
                                                  {place(P::modOscPhase), "Phase"},
                                                  {place(P::modOscPositionOsc), "Position OSC"},
                                                  {place(P::modOscPosition), "Position"},
                                                  {place(P::modOscFilterFmOsc), "Filter FM OSC"},
                                                  {place(P::modOscFilterFm), "FM"}}),
                              // The free place keeps the page's layout.
                              section("Noise", {{place(P::noiseOn), "Off/On"},
                                                {place(P::noiseType), "Type"},
                                                {place(P::noiseColor), "Color"},
                                                {place(P::noiseAmp), "Amp"},
                                                {place(P::noiseFilterRouting), "Filter Mix"},
                                                {emptyPlace, ""}}),
                              section("Feedback", {{place(P::feedbackOn), "Off/On"},
                                                   {place(P::feedbackAmp), "Amp"},
                                                   {place(P::feedbackFilterRouting), "Filter Mix"},
                                                   {place(P::feedbackPosition), "Position"}})}};
    return group;
}

const Group& envelopesGroup() {
    // The lambda is called on the spot, so a loop can fill the group while the static itself stays
    // const and is initialised just once.
    static const Group group = [] {
        Group g{"Env 1-4", {}};
        // e counts from 0 for the id lookups, while the title counts from 1: e = 0 gives "Env 1"
        // and e = 3 gives "Env 4".
        for (int32_t e = 0; e < 4; ++e) {
            // Envelope slots 0-4 run from the delay to the decay level, slot 8 is the release.
            auto slot = [e](int32_t k) { return place(saturnIdOf(SaturnOwner::envelope, e, k)); };
            // Slots 5 to 7 are not asked for here, so the list jumps from 4 to 8. Velocity and key
            // tracking are settings of the envelope and get their ids from envelopeSettingId
            // instead of a slot number. Each envelope ends up with eight places.
            g.sections.push_back(
                section(fmt::format("Env {}", e + 1),
                        {{slot(0), "Delay"},
                         {slot(1), "Attack Time"},
                         {slot(2), "Attack Level"},
                         {slot(3), "Decay Time"},
                         {slot(4), "Decay Level"},
                         {slot(8), "Release"},
                         {place(envelopeSettingId(e, EnvelopeSetting::velocity)), "Velocity"},
                         {place(envelopeSettingId(e, EnvelopeSetting::keyTracking)), "Keytracking"}}));
        }
        return g;
    }();
    return group;
}

// Constant as well. Each of the three spread targets has its on/off switch directly followed by
// its crossfade, and the two share one label.
const Group& voicingGroup() {
    // "Pitch Cutoff" names both the spread switch and its crossfade: the labels hosts have shown.
    static const Group group{"Voicing",
                             {section("Unison", {{place(P::maxVoices), "Max Voices"},
                                                 {place(P::unisono), "Unisono"},
                                                 {place(P::voiceMode), "Mode"},
                                                 {place(P::triggerMode), "Trigger"},
                                                 {place(P::unisonoSpreadPitchOn), "Pitch Cutoff"},
                                                 {place(P::unisonPitchCrossfade), "Pitch Cutoff"},
                                                 {place(P::unisonoSpreadPositionOn), "WT Pos"},
                                                 {place(P::unisonPositionCrossfade), "WT Pos"},
                                                 {place(P::unisonoSpreadPanOn), "Pan Pos"},
                                                 {place(P::unisonPanCrossfade), "Pan Pos"}}),
                              section("OSC Voice", {{place(P::glideTime), "Glide"}}),
                              section("Vibrato", {{place(P::vibratoRate), "Rate"},
                                                  {place(P::vibratoDepth), "Depth"},
                                                  {place(P::vibratoMonoOn), "Mono"}})}};
    return group;
}

const std::array<std::string, 3>& motionTypeNames() {
    // The index is the motion type: 0, 1 or 2. The order has to agree with the cases in
    // motionSlotSection, or a page's title and its labels would describe different types.
    static const std::array<std::string, 3> names = {"LFO", "Performer", "Stepper"};
    return names;
}

// A value that is not a number reads as 0, one outside 0..1 as the nearer end.
float bounded(float v) {
    // The negated comparison is what catches a value that is not a number: each comparison with it
    // is false, so the negation is true and 0 is returned. Written as v < 0.0f, the test would let
    // it through to the next line, which would return it unchanged, and insertSection would then
    // convert it to an integer.
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// Gathers the ids of one oscillator so that oscillatorSection can serve all three by index.
struct OscillatorIds {
    // The members share one type, so the compiler cannot notice two ids swapped in the table
    // below. The initialisers have to keep exactly this order.
    ParameterId on, pitch, wavetable, mode, position, second, amp, routing;
};
constexpr OscillatorIds oscillatorIds[] = {
    {P::osc1On, P::osc1Pitch, P::osc1Wavetable, P::osc1Mode, P::osc1Position, P::osc1Param2, P::osc1Amp,
     P::osc1FilterRouting},
    {P::osc2On, P::osc2Pitch, P::osc2Wavetable, P::osc2Mode, P::osc2Position, P::osc2Param2, P::osc2Amp,
     P::osc2FilterRouting},
    {P::osc3On, P::osc3Pitch, P::osc3Wavetable, P::osc3Mode, P::osc3Position, P::osc3Param2, P::osc3Amp,
     P::osc3FilterRouting},
};

// n is 0 to 2 and indexes oscillatorIds; the title shows n + 1. The section is built anew on each
// call because two of its places depend on the wavetable selected at that moment. There are always
// eight places.
Section oscillatorSection(HalvionInstrument& instrument, uint32_t n) {
    const OscillatorIds& ids = oscillatorIds[n];
    // The first two wavetables in parameter order are the virtual-analogue ones: pulse width, sync.
    const int32_t k = std::min(normalizedToIndex(instrument.getParameter(place(ids.wavetable)), 86), 2);
    // Indexed by k, which is the wavetable index capped at 2. Index 0 gives "P-Width", 1 gives
    // "Sync", and everything from 2 up gives "Intensity": index 40, for example, becomes min(40,
    // 2) = 2.
    static constexpr const char* kindLabels[] = {"P-Width", "Sync", "Intensity"};
    // The mode parameter appears just for the wavetables from index 2 on. For the first two an
    // empty place stands in its stead, so that the position, the second parameter and the rest do
    // not move up by one.
    const Parameter mode = k == 2 ? Parameter{place(ids.mode), "Mode"} : Parameter{emptyPlace, "n.a."};
    // std::max keeps a negative k from being used as an array index; it would read as kind 0. The
    // upper end is already limited by the cap at 2.
    return section(fmt::format("OSC {}", n + 1), {{place(ids.on), "Off/On"},
                                                  {place(ids.pitch), "Pitch"},
                                                  {place(ids.wavetable), "Type"},
                                                  mode,
                                                  {place(ids.position), "WT-Pos"},
                                                  {place(ids.second), kindLabels[std::max(k, 0)]},
                                                  {place(ids.amp), "Amp"},
                                                  {place(ids.routing), "Filter Mix"}});
}

// Labels for the cutoff, bandwidth and resonance places, in that order. The type changes just the
// wording: filterSection puts the same three parameter ids there for each type, including where
// the label is "n.a.".
std::array<const char*, 3> filterLabels(int32_t type) {
    switch (type) {
    case 6:
    case 7:
        return {"Cutoff", "Bandwidth", "Resonance"};
    case 8:
        return {"Cutoff", "Scream", "Resonance"};
    case 10:
        // For this type the cutoff parameter is shown as "Pitch", the bandwidth as "Damping" and
        // the resonance as "Feedback".
        return {"Pitch", "Damping", "Feedback"};
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 12:
        return {"Cutoff", "n.a.", "Resonance"};
    // Type 11 ends up here, as does any number outside 0 to 12.
    default:
        return {"n.a.", "n.a.", "n.a."};
    }
}

struct FilterIds {
    // Positional again: filterIds has to list the ids in this order, as nothing but the order
    // tells them apart.
    ParameterId on, type, cutoff, bandwidth, resonance, gain;
};
constexpr FilterIds filterIds[] = {
    {P::filter1On, P::filter1Type, P::filter1Cutoff, P::filter1Bandwidth, P::filter1Resonance,
     P::filter1OutGain},
    {P::filter2On, P::filter2Type, P::filter2Cutoff, P::filter2Bandwidth, P::filter2Resonance,
     P::filter2OutGain},
};

// n is 0 or 1. The labels reflect the filter type at the time of the call, so after a change of
// type the section has to be built again to show the right ones.
Section filterSection(HalvionInstrument& instrument, uint32_t n) {
    const FilterIds& ids = filterIds[n];
    // The parameter holds a float, which filterTypeFromValue turns into the type number that
    // filterLabels switches on.
    const auto labels = filterLabels(filterTypeFromValue(instrument.getParameter(place(ids.type))));
    return section(fmt::format("Filter {}", n + 1), {{place(ids.on), "Off/On"},
                                                     {place(ids.type), "Type"},
                                                     {place(ids.cutoff), labels[0]},
                                                     {place(ids.bandwidth), labels[1]},
                                                     {place(ids.resonance), labels[2]},
                                                     {place(ids.gain), "Gain"}});
}

// Labels for an insert's two parameters. The first is the dry/wet amount for most types, but type
// 5 uses the pair as "Hp" and "Lp". Type 0 and unlisted numbers get "n.a." twice.
std::array<const char*, 2> insertLabels(int32_t type) {
    switch (type) {
    case 1:
        return {"Dry/Wet", "Time"};
    case 2:
    case 4:
        return {"Dry/Wet", "Pitch"};
    case 3:
        return {"Dry/Wet", "Crush"};
    case 5:
        return {"Hp", "Lp"};
    case 6:
    case 7:
    case 8:
        return {"Dry/Wet", "Drive"};
    default:
        return {"n.a.", "n.a."};
    }
}

struct InsertIds {
    // first and second are named by position, since their meaning changes with the insert type. In
    // the table below, first is the parameter called dry/wet.
    ParameterId on, type, first, second;
};
constexpr InsertIds insertIds[] = {
    {P::insert1On, P::insert1Type, P::insert1DryWet, P::insert1Param2},
    {P::insert2On, P::insert2Type, P::insert2DryWet, P::insert2Param2},
};

Section insertSection(HalvionInstrument& instrument, uint32_t n) {
    const InsertIds& ids = insertIds[n];
    // Splits 0..1 into nine equal steps: 0.5 gives floor(4.5) = 4, whose labels are "Dry/Wet" and
    // "Pitch". A value of exactly 1 would give 9, one past the last type, so the result is capped
    // at 8. bounded comes first because converting a float that is not a number to an integer is
    // undefined.
    const int32_t type = std::min(
        static_cast<int32_t>(std::floor(9.0f * bounded(instrument.getParameter(place(ids.type))))), 8);
    const auto labels = insertLabels(type);
    return section(fmt::format("Insert {}", n + 1), {{place(ids.on), "Off/On"},
                                                     {place(ids.type), "Type"},
                                                     {place(ids.first), labels[0]},
                                                     {place(ids.second), labels[1]}});
}

// Labels for the last three of an effect's six basic places; the first three are the same for each
// type. Both effects use this one table, so a type number has to mean the same thing for each of
// them.
std::array<const char*, 3> effectLabels(int32_t type) {
    switch (type) {
    case 0:
    case 1:
        return {"Size", "Density", "Color"};
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
        return {"Rate", "Feedback", "Depth"};
    case 6:
    case 7:
    case 8:
        return {"Rate", "Offset", "Depth"};
    case 11:
        return {"Damp", "Time Left", "Time Right"};
    case 12:
        // The third label here does not reach the finished page: effectSection drops that place
        // for this type and adds the four note values.
        return {"Damp", "Feedback", "L Num"};
    case 13:
    case 15:
    case 16:
        return {"Drive", "n.a.", "n.a."};
    case 14:
        return {"Size", "n.a.", "n.a."};
    default:
        return {"n.a.", "n.a.", "n.a."};
    }
}

// Has to stay equal to the synced delay's case in effectLabels and to the number both type
// conversions give for it. Otherwise the note values would show up for another effect.
constexpr int32_t syncedDelayType = 12;

struct EffectIds {
    // second, third and fourth take their labels from effectLabels, in that order.
    ParameterId on, type, dryWet, second, third, fourth;
    ParameterId sync[4]; // left numerator and denominator, right numerator and denominator
};
constexpr EffectIds effectIds[] = {
    {P::masterFx1On,
     P::masterFx1Type,
     P::masterFx1DryWet,
     P::masterFx1Param2,
     P::masterFx1Param3,
     P::masterFx1Param4,
     {P::masterFx1SyncLeftNumerator, P::masterFx1SyncLeftDenominator, P::masterFx1SyncRightNumerator,
      P::masterFx1SyncRightDenominator}},
    {P::masterFx2On,
     P::masterFx2Type,
     P::masterFx2DryWet,
     P::masterFx2Param2,
     P::masterFx2Param3,
     P::masterFx2Param4,
     {P::masterFx2SyncLeftNumerator, P::masterFx2SyncLeftDenominator, P::masterFx2SyncRightNumerator,
      P::masterFx2SyncRightDenominator}},
};

// n is 0 or 1. The list is put together in steps: six basic places, two free ones for the first
// effect, then the exchange for the synced delay. The last step relies on the basic places coming
// first.
Section effectSection(HalvionInstrument& instrument, uint32_t n) {
    const EffectIds& ids = effectIds[n];
    const float value = instrument.getParameter(place(ids.type));
    // The two effects offer different numbers of types, 18 and 15 in the attribute table, so the
    // same parameter value can stand for different types. Each has its own conversion.
    const int32_t type = n == 0 ? masterEffect1TypeFromValue(value) : masterEffect2TypeFromValue(value);
    const auto labels = effectLabels(type);
    Section s = section(fmt::format("FX {}", n + 1), {{place(ids.on), "Off/On"},
                                                      {place(ids.type), "Type"},
                                                      {place(ids.dryWet), "Dry/Wet"},
                                                      {place(ids.second), labels[0]},
                                                      {place(ids.third), labels[1]},
                                                      {place(ids.fourth), labels[2]}});
    // Effect 1's page keeps two free places behind its parameters.
    if (n == 0) s.parameters.insert(s.parameters.end(), 2, parameter_navigation::emptyParameter);
    if (type == syncedDelayType) {
        // The synced delay's four note values take the place of its last parameter onwards.
        s.parameters.resize(5);
        // After the cut to five places, on, type, dry/wet and two parameters remain. For the first
        // effect the cut also removes the two free places, which is why it has to come after they
        // are added. Both effects then finish with 5 + 4 = 9 places. The index into sync follows
        // the order given at its declaration.
        s.parameters.push_back({place(ids.sync[0]), "L Num"});
        s.parameters.push_back({place(ids.sync[1]), "L Denom"});
        s.parameters.push_back({place(ids.sync[2]), "R Num"});
        s.parameters.push_back({place(ids.sync[3]), "R Denom"});
    }
    return s;
}

// The engine supplies the type of each motion slot, the instrument supplies the sync switch. The
// engine may be null; the page is then built as if each slot were an LFO.
Group motionGroup(HalvionInstrument& instrument, const HalvionAudio* engine) {
    Group g{"Mod 5-8", {}};
    // n is the number shown to the user, 5 to 8; the lookups need the slot, 0 to 3.
    for (int32_t n = 5; n <= 8; ++n) {
        const int32_t slot = n - 5;
        // The clamp comes after the null check and covers both cases. It keeps the type within the
        // three names indexed below, whatever number the engine reports.
        const int32_t type = std::clamp(engine ? engine->motionSlotType(slot) : 0, 0, 2);
        // A switch is stored as a float, and from 0.5 upwards it counts as on.
        const bool synced =
            instrument.getParameter(place(motionSettingId(slot, MotionSetting::sync))) >= 0.5f;
        // The title joins type and number: slot 0 with type 1 gives "Performer 5". The same type
        // goes to motionSlotSection, so title and labels agree.
        g.sections.push_back(section(fmt::format("{} {}", motionTypeNames()[static_cast<size_t>(type)], n),
                                     motionSlotSection(slot, synced, type)));
    }
    return g;
}

} // namespace

// Describes one parameter by its id alone, without an instrument, so the result for an id never
// changes.
Attributes parameterDescriptiveInfo(uint32_t id) {
    // An id past the last parameter gets a neutral description instead of an error. Its style is
    // Default, while a known parameter without a row gets Knob. One comparison is enough because
    // the id is unsigned.
    if (id >= place(parameterIdCount)) return {Type::Continuous, Style::Default, 0, {}};
    for (const AttributeRow& row : attributeRows)
        if (id >= place(row.first) && id <= place(row.last)) return {row.type, row.style, row.valueCount, {}};
    // Most parameters need no row of their own if a continuous knob suits them; this line is where
    // they end up.
    return {Type::Continuous, Style::Knob, 0, {}};
}

// The result has eight places in each case: the amplitude, four that depend on the type, and three
// that depend on sync. A page therefore keeps its size when the type or the sync switch changes.
std::vector<Parameter> motionSlotSection(int32_t slot, bool synced, int32_t motionType) {
    // Numbers out of range are moved to the nearest slot, so -1 reads as 0 and 9 as 3. motionGroup
    // passes valid ones, but this function can also be called from outside this namespace block.
    const int32_t s = std::clamp(slot, 0, 3);
    const uint32_t amp = place(saturnIdOf(SaturnOwner::motionAmp, s));
    const uint32_t level = place(saturnIdOf(SaturnOwner::motionLevel, s));
    const uint32_t crossfade = place(saturnIdOf(SaturnOwner::motionCrossfade, s));
    const uint32_t restart = place(motionSettingId(s, MotionSetting::restart));
    const uint32_t sync = place(motionSettingId(s, MotionSetting::sync));
    std::vector<Parameter> entries = {{amp, "Amp"}};
    // The LFO's level label has always been "n.a" without the final point.
    switch (std::clamp(motionType, 0, 2)) {
    // The three cases place the same four ids in the same order and differ only in the labels for
    // level and crossfade.
    case 0:
        entries.insert(entries.end(),
                       {{level, "n.a"}, {crossfade, "XFade"}, {restart, "Restart"}, {sync, "Sync"}});
        break;
    case 1:
        entries.insert(entries.end(),
                       {{level, "Amp Mod"}, {crossfade, "XFade"}, {restart, "Restart"}, {sync, "Sync"}});
        break;
    // After the clamp the only number left for this branch is 2, the stepper, whose crossfade
    // parameter is shown as "Glide Mod".
    default:
        entries.insert(entries.end(),
                       {{level, "Amp Mod"}, {crossfade, "Glide Mod"}, {restart, "Restart"}, {sync, "Sync"}});
        break;
    }
    // With sync on, a note value and its position switch fill the last three places. Without it
    // there is just the rate, and two empty places make up the difference.
    if (synced)
        entries.insert(entries.end(), {{place(motionSettingId(s, MotionSetting::numerator)), "Num"},
                                       {place(motionSettingId(s, MotionSetting::denominator)), "Den"},
                                       {place(motionSettingId(s, MotionSetting::positionSync)), "Pos"}});
    else
        entries.insert(entries.end(), {{place(saturnIdOf(SaturnOwner::motionRate, s)), "Rate"},
                                       parameter_navigation::emptyParameter,
                                       parameter_navigation::emptyParameter});
    return entries;
}

// Returns a snapshot. The oscillator, filter, insert, effect and motion sections follow the
// current parameter values or the engine, so the tree has to be built again after a wavetable, a
// type or a motion sync switch changes. The other groups are copies of constants.
parameter_navigation::Data buildControllerPageTree(HalvionInstrument& instrument,
                                                   const HalvionAudio* engine) {
    parameter_navigation::Data tree;
    tree.performance_mode = performanceMode();
    // Matches the ten groups added below. It merely saves reallocations, so a further group would
    // still work without changing it.
    tree.groups.reserve(10);
    // The order of these calls is the order of the groups in the tree.
    tree.groups.push_back(macrosGroup());
    tree.groups.push_back(outputGroup());
    tree.groups.push_back({"OSC 1-3",
                           {oscillatorSection(instrument, 0), oscillatorSection(instrument, 1),
                            oscillatorSection(instrument, 2)}});
    tree.groups.push_back(modNoiseFeedbackGroup());
    // The routing section sits between the two filters, so the second filter is the third section
    // of this group.
    tree.groups.push_back(
        {"Filter 1-2",
         {filterSection(instrument, 0),
          section("Routing", {{place(P::serialParallel), "Ser/Par"}, {place(P::filterCrossfade), "Mix 1/2"}}),
          filterSection(instrument, 1)}});
    tree.groups.push_back({"Inserts",
                           {insertSection(instrument, 0), insertSection(instrument, 1),
                            section("Insert Routing", {{place(P::insert1Position), "Ins1Pos"},
                                                       {place(P::insert2Position), "Ins2Pos"}})}});
    tree.groups.push_back({"Effects", {effectSection(instrument, 0), effectSection(instrument, 1)}});
    tree.groups.push_back(envelopesGroup());
    // The one place in the tree where the engine is needed; a null pointer is passed on as it is
    // and handled there.
    tree.groups.push_back(motionGroup(instrument, engine));
    tree.groups.push_back(voicingGroup());
    return tree;
}

// Joins the two halves of the metadata: a description for each parameter, and the page tree that
// refers to the parameters by id.
Metadata controllerMetadata(HalvionInstrument& instrument, const HalvionAudio* engine) {
    Metadata metadata;
    // Ids run from 0 without gaps, and each gets an entry, including parameters that appear on no
    // page.
    for (int32_t id = 0; id < instrument.parameterCount; ++id)
        metadata.descriptive_info[static_cast<uint32_t>(id)] =
            parameterDescriptiveInfo(static_cast<uint32_t>(id));
    metadata.navigation = buildControllerPageTree(instrument, engine);
    return metadata;
}

// Checks first, then encodes. On false, result tells why and bytes still has its former content.
// On true, bytes has been replaced and result carries code 0 from the navigation check.
bool encodeControllerMetadata(const Metadata& metadata, std::vector<uint8_t>& bytes, Result& result) {
    result = validateParameterDescriptiveInfo(metadata.descriptive_info);
    // More than 128 values is only a warning.
    if (result.code != 0 && result.code != 8) return false;
    // Replaces what the first check left in result, including a warning with code 8. Here no code
    // but 0 is accepted.
    result = validateParameterNavigation(metadata.navigation);
    if (result.code != 0) return false;
    try {
        // Written to a local first: if the writer throws, the caller's buffer has not been touched
        // yet.
        std::vector<uint8_t> encoded = writeQbxMetadata(metadata);
        bytes = std::move(encoded);
    } catch (const std::exception& e) {
        // Failures of the writer are reported in the same form as failed checks, with their own
        // code 10 and the exception's text. Exceptions not derived from std::exception are not
        // caught here and reach the caller.
        result = {10, fmt::format("Error on writing metadata: {}", e.what())};
        return false;
    }
    return true;
}

// Builds the metadata from the current state on each call, so the bytes match the types selected
// at that moment. The caller learns just whether it worked; the detailed result ends with this
// function.
bool HalvionInstrument::getControllerMetadata(std::vector<uint8_t>& bytes) {
    Result result;
    return encodeControllerMetadata(controllerMetadata(*this, engine.get()), bytes, result);
}

} // namespace OV::HALVION
