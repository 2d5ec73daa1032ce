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

constexpr uint32_t emptyPlace = parameter_navigation::kEmptySlotId;

struct AttributeRow {
    uint32_t first, last;
    Type type;
    Style style;
    uint32_t valueCount;
};

constexpr AttributeRow attributeRows[] = {
    {8, 8, Type::Bipolar, Style::Value, 0},          {13, 13, Type::Bipolar, Style::Value, 0},
    {18, 18, Type::Bipolar, Style::Value, 0},        {28, 28, Type::Bipolar, Style::Value, 0},
    {12, 12, Type::Bipolar, Style::Knob, 0},         {17, 17, Type::Bipolar, Style::Knob, 0},
    {22, 22, Type::Bipolar, Style::Knob, 0},         {25, 25, Type::Bipolar, Style::Knob, 0},
    {27, 27, Type::Bipolar, Style::Knob, 0},         {39, 39, Type::Bipolar, Style::Knob, 0},
    {54, 54, Type::Bipolar, Style::Knob, 0},         {56, 56, Type::Bipolar, Style::Knob, 0},
    {131, 135, Type::Bipolar, Style::Knob, 0},       {11, 11, Type::Continuous, Style::Value, 0},
    {16, 16, Type::Continuous, Style::Value, 0},     {21, 21, Type::Continuous, Style::Value, 0},
    {24, 24, Type::Continuous, Style::Value, 0},     {26, 26, Type::Continuous, Style::Value, 0},
    {55, 55, Type::Continuous, Style::Value, 0},     {57, 57, Type::Continuous, Style::Value, 0},
    {62, 65, Type::Continuous, Style::Value, 0},     {98, 101, Type::Continuous, Style::Value, 0},
    {106, 109, Type::Continuous, Style::Value, 0},   {52, 53, Type::Continuous, Style::Default, 0},
    {110, 121, Type::Continuous, Style::Default, 0}, {136, 136, Type::Continuous, Style::Default, 0},
    {74, 81, Type::Toggle, Style::Value, 0},         {145, 148, Type::Toggle, Style::Value, 0},
    {188, 190, Type::Toggle, Style::Value, 0},       {193, 193, Type::Toggle, Style::Value, 0},
    {149, 151, Type::Toggle, Style::Power, 0},       {154, 154, Type::Toggle, Style::Power, 0},
    {156, 156, Type::Toggle, Style::Power, 0},       {158, 158, Type::Toggle, Style::Power, 0},
    {161, 161, Type::Toggle, Style::Power, 0},       {164, 164, Type::Toggle, Style::Power, 0},
    {167, 167, Type::Toggle, Style::Power, 0},       {172, 172, Type::Toggle, Style::Power, 0},
    {174, 174, Type::Toggle, Style::Power, 0},       {176, 176, Type::Toggle, Style::Power, 0},
    {178, 178, Type::Toggle, Style::Power, 0},       {180, 180, Type::Toggle, Style::Power, 0},
    {183, 183, Type::Toggle, Style::Power, 0},       {137, 140, Type::Discrete, Style::Value, 32},
    {194, 194, Type::Discrete, Style::Value, 32},    {196, 196, Type::Discrete, Style::Value, 32},
    {198, 198, Type::Discrete, Style::Value, 32},    {200, 200, Type::Discrete, Style::Value, 32},
    {141, 144, Type::Discrete, Style::Value, 8},     {195, 195, Type::Discrete, Style::Value, 8},
    {197, 197, Type::Discrete, Style::Value, 8},     {199, 199, Type::Discrete, Style::Value, 8},
    {201, 201, Type::Discrete, Style::Value, 8},     {168, 170, Type::Discrete, Style::Value, 4},
    {171, 171, Type::Discrete, Style::Value, 3},     {186, 187, Type::Discrete, Style::Value, 64},
    {152, 152, Type::Discrete, Style::Menu, 4},      {153, 153, Type::Discrete, Style::Menu, 3},
    {191, 192, Type::Discrete, Style::Menu, 3},      {155, 155, Type::Discrete, Style::Menu, 18},
    {157, 157, Type::Discrete, Style::Menu, 15},     {159, 159, Type::Discrete, Style::Menu, 87},
    {162, 162, Type::Discrete, Style::Menu, 87},     {165, 165, Type::Discrete, Style::Menu, 87},
    {160, 160, Type::Discrete, Style::Menu, 5},      {163, 163, Type::Discrete, Style::Menu, 5},
    {166, 166, Type::Discrete, Style::Menu, 5},      {175, 175, Type::Discrete, Style::Menu, 5},
    {173, 173, Type::Discrete, Style::Menu, 12},     {177, 177, Type::Discrete, Style::Menu, 13},
    {179, 179, Type::Discrete, Style::Menu, 13},     {181, 181, Type::Discrete, Style::Menu, 9},
    {184, 184, Type::Discrete, Style::Menu, 9},      {182, 182, Type::Discrete, Style::Menu, 8},
    {185, 185, Type::Discrete, Style::Menu, 8},
};

Section section(std::string name, std::vector<Parameter> parameters) {
    return Section{std::move(name), std::move(parameters)};
}

const std::vector<Section>& performanceMode() {
    static const std::vector<Section> mode = {
        section("Macros", {{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}})};
    return mode;
}

const Group& macrosGroup() {
    static const Group group{"Macros", performanceMode()};
    return group;
}

const Group& outputGroup() {
    static const Group group{
        "Output",
        {section("Master", {{57, "Volume"}}), section("Amp", {{149, "Off/On"}, {56, "Pan"}}),
         section("EQ",
                 {{150, "Off/On"}, {132, "Lo Shelf"}, {133, "Boost"}, {134, "Freq"}, {135, "Hi Shelf"}}),
         section("Bypass", {{151, "Off/On"}, {152, "Source"}, {153, "Target"}, {55, "Level"}})}};
    return group;
}

const Group& modNoiseFeedbackGroup() {
    static const Group group{
        "Mod/Noise/FB",
        {section("Mod Osc", {{167, "Off/On"},
                             {28, "Pitch"},
                             {168, "Ring Mod OSC"},
                             {29, "RM "},
                             {169, "Phase OSC"},
                             {30, "Phase"},
                             {170, "Position OSC"},
                             {31, "Position"},
                             {171, "Filter FM OSC"},
                             {32, "FM"}}),
         // The free place keeps the page's layout.
         section("Noise", {{172, "Off/On"},
                           {173, "Type"},
                           {23, "Color"},
                           {24, "Amp"},
                           {25, "Filter Mix"},
                           {emptyPlace, ""}}),
         section("Feedback", {{174, "Off/On"}, {26, "Amp"}, {27, "Filter Mix"}, {175, "Position"}})}};
    return group;
}

const Group& envelopesGroup() {
    static const Group group = [] {
        Group g{"Env 1-4", {}};
        for (uint32_t e = 0; e < 4; ++e)
            g.sections.push_back(section(fmt::format("Env {}", e + 1), {{90 + e, "Delay"},
                                                                        {94 + e, "Attack Time"},
                                                                        {98 + e, "Attack Level"},
                                                                        {102 + e, "Decay Time"},
                                                                        {106 + e, "Decay Level"},
                                                                        {122 + e, "Release"},
                                                                        {82 + e, "Velocity"},
                                                                        {86 + e, "Keytracking"}}));
        return g;
    }();
    return group;
}

const Group& voicingGroup() {
    // "Pitch Cutoff" names both the spread switch and its crossfade: the labels hosts have shown.
    static const Group group{"Voicing",
                             {section("Unison", {{186, "Max Voices"},
                                                 {187, "Unisono"},
                                                 {191, "Mode"},
                                                 {192, "Trigger"},
                                                 {188, "Pitch Cutoff"},
                                                 {129, "Pitch Cutoff"},
                                                 {189, "WT Pos"},
                                                 {130, "WT Pos"},
                                                 {190, "Pan Pos"},
                                                 {131, "Pan Pos"}}),
                              section("OSC Voice", {{126, "Glide"}}),
                              section("Vibrato", {{127, "Rate"}, {128, "Depth"}, {193, "Mono"}})}};
    return group;
}

const std::array<std::string, 3>& motionTypeNames() {
    static const std::array<std::string, 3> names = {"LFO", "Performer", "Stepper"};
    return names;
}

// A value that is not a number reads as 0, one outside 0..1 as the nearer end.
float bounded(float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

Section oscillatorSection(HalvionInstrument& instrument, uint32_t n) {
    const uint32_t base = 8 + 5 * n;
    const uint32_t table = 159 + 3 * n;
    // The first two wavetables in parameter order are the virtual-analogue ones: pulse width, sync.
    const int32_t k = std::min(normalizedToIndex(instrument.getParameter(table), 86), 2);
    static constexpr const char* kindLabels[] = {"P-Width", "Sync", "Intensity"};
    const Parameter mode = k == 2 ? Parameter{table + 1, "Mode"} : Parameter{emptyPlace, "n.a."};
    return section(fmt::format("OSC {}", n + 1), {{158 + 3 * n, "Off/On"},
                                                  {base, "Pitch"},
                                                  {table, "Type"},
                                                  mode,
                                                  {base + 1, "WT-Pos"},
                                                  {base + 2, kindLabels[std::max(k, 0)]},
                                                  {base + 3, "Amp"},
                                                  {base + 4, "Filter Mix"}});
}

std::array<const char*, 3> filterLabels(int32_t type) {
    switch (type) {
    case 6:
    case 7:
        return {"Cutoff", "Bandwidth", "Resonance"};
    case 8:
        return {"Cutoff", "Scream", "Resonance"};
    case 10:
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
    default:
        return {"n.a.", "n.a.", "n.a."};
    }
}

Section filterSection(HalvionInstrument& instrument, uint32_t n) {
    const uint32_t first = 33 + 3 * n;
    const auto labels = filterLabels(filterTypeFromValue(instrument.getParameter(177 + 2 * n)));
    return section(fmt::format("Filter {}", n + 1), {{176 + 2 * n, "Off/On"},
                                                     {177 + 2 * n, "Type"},
                                                     {first, labels[0]},
                                                     {first + 1, labels[1]},
                                                     {first + 2, labels[2]},
                                                     {52 + n, "Gain"}});
}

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

Section insertSection(HalvionInstrument& instrument, uint32_t n) {
    const uint32_t typeId = n == 0 ? 181 : 184;
    const uint32_t first = 40 + 2 * n;
    const int32_t type =
        std::min(static_cast<int32_t>(std::floor(9.0f * bounded(instrument.getParameter(typeId)))), 8);
    const auto labels = insertLabels(type);
    return section(fmt::format("Insert {}", n + 1),
                   {{typeId - 1, "Off/On"}, {typeId, "Type"}, {first, labels[0]}, {first + 1, labels[1]}});
}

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

constexpr int32_t syncedDelayType = 12;

Section effectSection(HalvionInstrument& instrument, uint32_t n) {
    const uint32_t typeId = n == 0 ? 155 : 157;
    const uint32_t first = n == 0 ? 45 : 49;
    const float value = instrument.getParameter(typeId);
    const int32_t type = n == 0 ? masterEffect1TypeFromValue(value) : masterEffect2TypeFromValue(value);
    const auto labels = effectLabels(type);
    Section s = section(fmt::format("FX {}", n + 1), {{typeId - 1, "Off/On"},
                                                      {typeId, "Type"},
                                                      {first - 1, "Dry/Wet"},
                                                      {first, labels[0]},
                                                      {first + 1, labels[1]},
                                                      {first + 2, labels[2]}});
    // Effect 1's page keeps two free places behind its parameters.
    if (n == 0) s.parameters.insert(s.parameters.end(), 2, parameter_navigation::emptyParameter);
    if (type == syncedDelayType) {
        // The synced delay's four note values take the place of its last parameter onwards.
        const uint32_t sync = n == 0 ? 194 : 198;
        s.parameters.resize(5);
        s.parameters.push_back({sync, "L Num"});
        s.parameters.push_back({sync + 1, "L Denom"});
        s.parameters.push_back({sync + 2, "R Num"});
        s.parameters.push_back({sync + 3, "R Denom"});
    }
    return s;
}

Group motionGroup(HalvionInstrument& instrument) {
    Group g{"Mod 5-8", {}};
    for (int32_t n = 5; n <= 8; ++n) {
        const int32_t slot = n - 5;
        const int32_t type =
            std::clamp(instrument.engine ? instrument.engine->motionSlotType(slot) : 0, 0, 2);
        const bool synced = instrument.getParameter(static_cast<uint32_t>(69 + n)) >= 0.5f;
        g.sections.push_back(section(fmt::format("{} {}", motionTypeNames()[static_cast<size_t>(type)], n),
                                     motionSlotSection(slot, synced, type)));
    }
    return g;
}

} // namespace

Attributes parameterDescriptiveInfo(uint32_t id) {
    if (id > 201) return {Type::Continuous, Style::Default, 0, {}};
    for (const AttributeRow& row : attributeRows)
        if (id >= row.first && id <= row.last) return {row.type, row.style, row.valueCount, {}};
    return {Type::Continuous, Style::Knob, 0, {}};
}

std::vector<Parameter> motionSlotSection(int32_t slot, bool synced, int32_t motionType) {
    const uint32_t s = static_cast<uint32_t>(std::clamp(slot, 0, 3));
    std::vector<Parameter> entries = {{62 + s, "Amp"}};
    // The LFO's level label has always been "n.a" without the final point.
    switch (std::clamp(motionType, 0, 2)) {
    case 0:
        entries.insert(entries.end(),
                       {{70 + s, "n.a"}, {66 + s, "XFade"}, {78 + s, "Restart"}, {74 + s, "Sync"}});
        break;
    case 1:
        entries.insert(entries.end(),
                       {{70 + s, "Amp Mod"}, {66 + s, "XFade"}, {78 + s, "Restart"}, {74 + s, "Sync"}});
        break;
    default:
        entries.insert(entries.end(),
                       {{70 + s, "Amp Mod"}, {66 + s, "Glide Mod"}, {78 + s, "Restart"}, {74 + s, "Sync"}});
        break;
    }
    if (synced)
        entries.insert(entries.end(), {{137 + s, "Num"}, {141 + s, "Den"}, {145 + s, "Pos"}});
    else
        entries.insert(
            entries.end(),
            {{58 + s, "Rate"}, parameter_navigation::emptyParameter, parameter_navigation::emptyParameter});
    return entries;
}

parameter_navigation::Data buildControllerPageTree(HalvionInstrument& instrument) {
    parameter_navigation::Data tree;
    tree.performance_mode = performanceMode();
    tree.groups.reserve(10);
    tree.groups.push_back(macrosGroup());
    tree.groups.push_back(outputGroup());
    tree.groups.push_back({"OSC 1-3",
                           {oscillatorSection(instrument, 0), oscillatorSection(instrument, 1),
                            oscillatorSection(instrument, 2)}});
    tree.groups.push_back(modNoiseFeedbackGroup());
    tree.groups.push_back(
        {"Filter 1-2",
         {filterSection(instrument, 0), section("Routing", {{39, "Ser/Par"}, {54, "Mix 1/2"}}),
          filterSection(instrument, 1)}});
    tree.groups.push_back({"Inserts",
                           {insertSection(instrument, 0), insertSection(instrument, 1),
                            section("Insert Routing", {{182, "Ins1Pos"}, {185, "Ins2Pos"}})}});
    tree.groups.push_back({"Effects", {effectSection(instrument, 0), effectSection(instrument, 1)}});
    tree.groups.push_back(envelopesGroup());
    tree.groups.push_back(motionGroup(instrument));
    tree.groups.push_back(voicingGroup());
    return tree;
}

Metadata controllerMetadata(HalvionInstrument& instrument) {
    Metadata metadata;
    for (int32_t id = 0; id < instrument.parameterCount; ++id)
        metadata.descriptive_info[static_cast<uint32_t>(id)] =
            parameterDescriptiveInfo(static_cast<uint32_t>(id));
    metadata.navigation = buildControllerPageTree(instrument);
    return metadata;
}

bool encodeControllerMetadata(const Metadata& metadata, std::vector<uint8_t>& bytes, Result& result) {
    result = validateParameterDescriptiveInfo(metadata.descriptive_info);
    // More than 128 values is only a warning.
    if (result.code != 0 && result.code != 8) return false;
    result = validateParameterNavigation(metadata.navigation);
    if (result.code != 0) return false;
    try {
        std::vector<uint8_t> encoded = writeQbxMetadata(metadata);
        bytes = std::move(encoded);
    } catch (const std::exception& e) {
        result = {10, fmt::format("Error on writing metadata: {}", e.what())};
        return false;
    }
    return true;
}

bool HalvionInstrument::getControllerMetadata(std::vector<uint8_t>& bytes) {
    Result result;
    return encodeControllerMetadata(controllerMetadata(*this), bytes, result);
}

} // namespace OV::HALVION
