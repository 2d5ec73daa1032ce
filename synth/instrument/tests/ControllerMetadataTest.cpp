// Controller metadata as a host receives it: the bytes decoded by Python's msgpack and compared as
// maps, the pages that follow the sound, and the failures that leave the caller's bytes alone.
#include "HostTextsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "synth/instrument/ControllerMetadata_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "testing/ShellWord.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace OV::HALVION::TESTS {
namespace {

using nlohmann::json;
using namespace qbx::metadata::v1;

// The id of a page slot that holds no parameter: the largest unsigned 32-bit value. It is an
// int64_t because an int32_t cannot hold it, and -1 would not equal the decoded number.
constexpr int64_t empty = 4294967295;

// The bytes as Python's msgpack decodes them, handed back as JSON (map keys become texts).
json decodeWithPython(const std::vector<uint8_t>& bytes) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // files.
    const std::string base = testing::TempDir() + "metadata_" + std::to_string(getpid());
    {
        // The inner scope closes the file, and so flushes it, before Python opens it.
        std::ofstream out(base + ".bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // strict_map_key=False lets msgpack accept the integer parameter ids as map keys. json.dump
    // then writes them as texts, which is why the tests look up info["8"] and not info[8].
    const std::string command =
        "/usr/bin/python3 -c \"import msgpack, json, sys; "
        "d = msgpack.unpackb(open(sys.argv[1], 'rb').read(), raw=False, strict_map_key=False); "
        "json.dump(d, open(sys.argv[2], 'w'))\" " +
        ::OV::TESTING::shellWord(base + ".bin") + " " + ::OV::TESTING::shellWord(base + ".json");
    // A failed run is recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value. The caller then gets a null json, and both temporary files are removed
    // either way.
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0);
    std::ifstream in(base + ".json");
    std::stringstream text;
    text << in.rdbuf();
    std::remove((base + ".bin").c_str());
    std::remove((base + ".json").c_str());
    return status == 0 ? json::parse(text.str()) : json();
}

// Builds the expected form of a page: entries({{8, "Pitch"}}) gives [{"id": 8, "name": "Pitch"}].
// Pages are arrays, so the order of the entries counts in every comparison. Tests that check a
// single slot take element [0] of a list of one.
json entries(std::initializer_list<std::pair<int64_t, const char*>> list) {
    json out = json::array();
    for (const auto& [id, name] : list)
        out.push_back({{"id", id}, {"name", name}});
    return out;
}

class ControllerMetadata : public HostTextsFixture {
protected:
    // Encodes and decodes afresh on each call, so the result is a snapshot: a parameter set
    // afterwards shows up only in the next call.
    json metadata() {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(instrument->getControllerMetadata(bytes));
        return decodeWithPython(bytes);
    }
    // Searches by name, so a test does not depend on the group's position; the order of the groups
    // is checked once, in the first test. A missing name records a failure and returns null, which
    // equals no expected list.
    static json group(const json& m, const std::string& name) {
        for (const json& g : m["parameter_navigation"]["groups"])
            if (g["name"] == name) return g;
        ADD_FAILURE() << "no group " << name;
        return json();
    }
    // Returns only the section's parameter array, ready to compare with entries(). The section's
    // own name has served as the search key and is not part of the result.
    static json section(const json& m, const std::string& groupName, const std::string& name) {
        const json g = group(m, groupName);
        for (const json& s : g["sections"])
            if (s["name"] == name) return s["parameters"];
        ADD_FAILURE() << "no section " << name << " in " << groupName;
        return json();
    }
    void set(uint32_t id, float v) { instrument->setParameter(id, v, originUserInterface); }
};

TEST_F(ControllerMetadata, PerformanceModeGroupsAndEveryParameter) {
    const json m = metadata();
    EXPECT_EQ(m["version"], 1);
    const json& navigation = m["parameter_navigation"];
    ASSERT_EQ(navigation["performance_mode"].size(), 1u);
    // The performance mode is a single section of ids 0 to 7. Their names are empty texts here,
    // and an entry with a name would fail the comparison.
    EXPECT_EQ(navigation["performance_mode"][0],
              json({{"name", "Macros"},
                    {"parameters",
                     entries({{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}})}}));
    std::vector<std::string> names;
    for (const json& g : navigation["groups"])
        names.push_back(g["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Macros", "Output", "OSC 1-3", "Mod/Noise/FB", "Filter 1-2",
                                               "Inserts", "Effects", "Env 1-4", "Mod 5-8", "Voicing"}));
    EXPECT_EQ(section(m, "Output", "Bypass"),
              entries({{151, "Off/On"}, {152, "Source"}, {153, "Target"}, {55, "Level"}}));
    EXPECT_EQ(
        section(m, "Mod/Noise/FB", "Noise"),
        entries(
            {{172, "Off/On"}, {173, "Type"}, {23, "Color"}, {24, "Amp"}, {25, "Filter Mix"}, {empty, ""}}));
    // Page order is not id order. One envelope's ids lie four apart from 84 to 108 and the release
    // follows at 124, yet velocity (84) and keytracking (88) stand at the end of the page.
    EXPECT_EQ(section(m, "Env 1-4", "Env 3"), entries({{92, "Delay"},
                                                       {96, "Attack Time"},
                                                       {100, "Attack Level"},
                                                       {104, "Decay Time"},
                                                       {108, "Decay Level"},
                                                       {124, "Release"},
                                                       {84, "Velocity"},
                                                       {88, "Keytracking"}}));
    EXPECT_EQ(section(m, "Voicing", "Unison").size(), 10u);

    const json& info = m["parameter_descriptive_info"];
    // One description for each of the ids 0 to 201; a new parameter changes this count.
    ASSERT_EQ(info.size(), 202u);
    struct Case {
        const char* id;
        int type, style, count;
    };
    // Each row gives the id and the encoded numbers of type and style, then the value count. In
    // these rows only type 3 carries a count, such as 87 for the wavetable choice 159. The whole
    // object is compared, so an additional field or a filled display_values list fails as well.
    for (const Case c : {Case{"8", 1, 2, 0}, Case{"30", 0, 1, 0}, Case{"52", 0, 0, 0}, Case{"149", 2, 3, 0},
                         Case{"76", 2, 2, 0}, Case{"159", 3, 5, 87}, Case{"137", 3, 2, 32},
                         Case{"201", 3, 2, 8}, Case{"186", 3, 2, 64}, Case{"185", 3, 5, 8}})
        EXPECT_EQ(info[c.id], json({{"type", c.type},
                                    {"style", c.style},
                                    {"value_count", c.count},
                                    {"display_values", json::array()}}))
            << c.id;
}

TEST_F(ControllerMetadata, OscillatorPagesFollowTheWavetable) {
    set(159, 0.0f);
    set(162, 1.0f / 86.0f);
    set(165, 2.0f / 86.0f);
    // A choice among 87 wavetables is stored as index / 86, so the three oscillators now hold
    // choices 0, 1 and 2. These give three different pages: no mode with "P-Width", no mode with
    // "Sync", and a mode with "Intensity".
    const json m = metadata();
    EXPECT_EQ(section(m, "OSC 1-3", "OSC 1"), entries({{158, "Off/On"},
                                                       {8, "Pitch"},
                                                       {159, "Type"},
                                                       {empty, "n.a."},
                                                       {9, "WT-Pos"},
                                                       {10, "P-Width"},
                                                       {11, "Amp"},
                                                       {12, "Filter Mix"}}));
    // Only the two slots that vary are checked for this oscillator: index 5 is the wavetable's own
    // control and index 3 the mode. Without a mode, index 3 has no parameter behind it, so its id
    // is the empty one as well as its name "n.a.".
    EXPECT_EQ(section(m, "OSC 1-3", "OSC 2")[5], entries({{15, "Sync"}})[0]);
    EXPECT_EQ(section(m, "OSC 1-3", "OSC 2")[3], entries({{empty, "n.a."}})[0]);
    EXPECT_EQ(section(m, "OSC 1-3", "OSC 3"), entries({{164, "Off/On"},
                                                       {18, "Pitch"},
                                                       {165, "Type"},
                                                       {166, "Mode"},
                                                       {19, "WT-Pos"},
                                                       {20, "Intensity"},
                                                       {21, "Amp"},
                                                       {22, "Filter Mix"}}));
}

TEST_F(ControllerMetadata, FilterAndInsertLabelsFollowTheirTypes) {
    struct Case {
        int32_t type;
        std::array<const char*, 3> labels;
    };
    // Both filters get the same type, so one table of labels serves both. Filter 1 is compared as
    // a whole page, filter 2 only at index 3, its middle label.
    for (const Case c :
         {Case{10, {"Pitch", "Damping", "Feedback"}}, Case{11, {"n.a.", "n.a.", "n.a."}},
          Case{6, {"Cutoff", "Bandwidth", "Resonance"}}, Case{8, {"Cutoff", "Scream", "Resonance"}},
          Case{12, {"Cutoff", "n.a.", "Resonance"}}}) {
        set(177, filterTypeToValue(c.type));
        set(179, filterTypeToValue(c.type));
        const json m = metadata();
        // The ids 33 to 35 stay on the page for every type here and only their labels change. An
        // unused control reads "n.a." but keeps its id, unlike the oscillator's mode slot, which
        // loses it.
        const json expected1 = entries({{176, "Off/On"},
                                        {177, "Type"},
                                        {33, c.labels[0]},
                                        {34, c.labels[1]},
                                        {35, c.labels[2]},
                                        {52, "Gain"}});
        EXPECT_EQ(section(m, "Filter 1-2", "Filter 1"), expected1) << c.type;
        EXPECT_EQ(section(m, "Filter 1-2", "Filter 2")[3], entries({{37, c.labels[1]}})[0]) << c.type;
    }
    struct InsertCase {
        float value;
        const char* first;
        const char* second;
    };
    // The insert type is stored as index / 9, so 1/9 is choice 1, 5/9 choice 5 and 1.0 choice 9,
    // the last.
    for (const InsertCase c : {InsertCase{0.0f, "n.a.", "n.a."}, InsertCase{1.0f / 9.0f, "Dry/Wet", "Time"},
                               InsertCase{5.0f / 9.0f, "Hp", "Lp"}, InsertCase{1.0f, "Dry/Wet", "Drive"}}) {
        set(184, c.value);
        EXPECT_EQ(section(metadata(), "Inserts", "Insert 2"),
                  entries({{183, "Off/On"}, {184, "Type"}, {42, c.first}, {43, c.second}}))
            << c.value;
    }
}

TEST_F(ControllerMetadata, SyncedDelayPagesHoldTheNoteValues) {
    set(155, masterEffect1TypeToValue(12));
    set(157, masterEffect2TypeToValue(12));
    json m = metadata();
    // With type 12 the page has nine entries: after the three ordinary controls come four note
    // values, 194 to 197 here and 198 to 201 for the second effect. The fourth control, 47 or 51,
    // has no place on it.
    EXPECT_EQ(section(m, "Effects", "FX 1"), entries({{154, "Off/On"},
                                                      {155, "Type"},
                                                      {44, "Dry/Wet"},
                                                      {45, "Damp"},
                                                      {46, "Feedback"},
                                                      {194, "L Num"},
                                                      {195, "L Denom"},
                                                      {196, "R Num"},
                                                      {197, "R Denom"}}));
    EXPECT_EQ(section(m, "Effects", "FX 2"), entries({{156, "Off/On"},
                                                      {157, "Type"},
                                                      {48, "Dry/Wet"},
                                                      {49, "Damp"},
                                                      {50, "Feedback"},
                                                      {198, "L Num"},
                                                      {199, "L Denom"},
                                                      {200, "R Num"},
                                                      {201, "R Denom"}}));
    set(155, masterEffect1TypeToValue(0));
    set(157, masterEffect2TypeToValue(17));
    // The metadata has to be fetched again, since m still describes the delay pages. The first
    // effect now shows its fourth control, 47, and is filled up to eight slots with empty ones.
    m = metadata();
    EXPECT_EQ(section(m, "Effects", "FX 1"), entries({{154, "Off/On"},
                                                      {155, "Type"},
                                                      {44, "Dry/Wet"},
                                                      {45, "Size"},
                                                      {46, "Density"},
                                                      {47, "Color"},
                                                      {empty, ""},
                                                      {empty, ""}}));
    // This type uses one control. The other three keep their ids under "n.a.", and the page ends
    // after six entries without empty slots.
    EXPECT_EQ(
        section(m, "Effects", "FX 2"),
        entries({{156, "Off/On"}, {157, "Type"}, {48, "Dry/Wet"}, {49, "n.a."}, {50, "n.a."}, {51, "n.a."}}));
}

TEST_F(ControllerMetadata, MotionPagesByTypeAndSync) {
    // The motion types are set on the engine directly, by slot index and type, while the sync
    // switches 74 and 75 go through ordinary parameters. Slot 0 appears as number 5 and slot 1 as
    // number 6, so the section names are slot index plus 5.
    HalvionInstrumentTestProbe::engine(*instrument).setMotionSlotType(0, 0, originUserInterface);
    HalvionInstrumentTestProbe::engine(*instrument).setMotionSlotType(1, 2, originUserInterface);
    set(74, 0.0f);
    set(75, 1.0f);
    const json m = metadata();
    const json motions = group(m, "Mod 5-8");
    const json& sections = motions["sections"];
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0]["name"], "LFO 5");
    // With sync off the page offers the free rate, 58, and two empty slots. The synced slot below
    // has numerator, denominator and position, 138, 142 and 146, in those three places.
    EXPECT_EQ(sections[0]["parameters"], entries({{62, "Amp"},
                                                  {70, "n.a"},
                                                  {66, "XFade"},
                                                  {78, "Restart"},
                                                  {74, "Sync"},
                                                  {58, "Rate"},
                                                  {empty, ""},
                                                  {empty, ""}}));
    EXPECT_EQ(sections[1]["name"], "Stepper 6");
    EXPECT_EQ(sections[1]["parameters"], entries({{63, "Amp"},
                                                  {71, "Amp Mod"},
                                                  {67, "Glide Mod"},
                                                  {79, "Restart"},
                                                  {75, "Sync"},
                                                  {138, "Num"},
                                                  {142, "Den"},
                                                  {146, "Pos"}}));
    // Calls the page builder directly for a pairing that neither encoded slot shows: "Amp Mod"
    // together with "XFade".
    EXPECT_EQ(motionSlotSection(2, false, 1)[1].name, "Amp Mod");
    EXPECT_EQ(motionSlotSection(2, false, 1)[2].name, "XFade");
}

// A host thread asks for names, texts and metadata while the editor changes the types the answers
// depend on: every answer stays one the lists hold and every encoding succeeds.
TEST_F(ControllerMetadata, HostThreadAsksWhileTheEditorEdits) {
    std::atomic<bool> stop{false};
    // The host thread only counts failures, and the total is judged once after the join, so a
    // broken answer does not flood the output from inside the loop.
    std::atomic<int32_t> failures{0};
    std::atomic<int32_t> rounds{0};
    std::thread host([&] {
        // Runs until the editor is done and at least 20 rounds are complete. Without the second
        // condition a late-starting thread could see stop at once and check nothing.
        while (!stop.load() || rounds.load() < 20) {
            for (uint32_t id = 0; id <= 201; ++id) {
                std::string text;
                instrument->getParameterName(id, 16, text);
                if (text.empty()) failures.fetch_add(1);
                if (!instrument->getParameterValueText(id, 0.37f, text) || text.empty())
                    failures.fetch_add(1);
            }
            std::vector<uint8_t> bytes;
            if (!instrument->getControllerMetadata(bytes) || bytes.empty()) failures.fetch_add(1);
            rounds.fetch_add(1);
        }
    });
    // The ids whose values the names, texts or pages depend on, among them the types and the two
    // sync switches of the tests above. 400 steps over 15 ids change each one at least 26 times.
    const uint32_t edited[] = {155, 157, 177, 179, 181, 184, 159, 162, 165, 182, 185, 191, 192, 74, 75};
    for (int32_t step = 0; step < 400; ++step) {
        // The value set below runs through hundredths from 0 to 1: steps 1, 2 and 3 give 0.37,
        // 0.74 and 0.10. As 37 and 101 share no factor, all 101 values occur before one repeats.
        const uint32_t id = edited[static_cast<size_t>(step) % std::size(edited)];
        set(id, static_cast<float>((step * 37) % 101) / 100.0f);
    }
    // The join has to come before the counters are judged, as the thread may still be finishing
    // its rounds.
    stop.store(true);
    host.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GE(rounds.load(), 20);
}

TEST(ControllerMetadataEncoding, FailuresLeaveTheBytesAndTolerateManyValues) {
    const std::vector<uint8_t> before = {1, 2, 3};
    // The smallest metadata this test expects to encode: one description and one performance
    // section, with no groups. Each variant below changes a single thing in a copy, so the outcome
    // can be put down to that change.
    Metadata good;
    good.descriptive_info[0] = parameterDescriptiveInfo(300);
    good.navigation.performance_mode = {{"Macros", {{0, ""}}}};
    std::vector<uint8_t> bytes = before;
    Result result;

    // More than 128 values is a warning only.
    Metadata many = good;
    many.descriptive_info[1] = {
        parameter_descriptive_info::Type::Discrete, parameter_descriptive_info::Style::Menu, 200, {}};
    // Success replaces the caller's bytes, where each refusal below must leave them as they were.
    EXPECT_TRUE(encodeControllerMetadata(many, bytes, result));
    EXPECT_NE(bytes, before);

    struct Case {
        Metadata metadata;
        int32_t code;
    };
    // A discrete parameter with the Value style and only two values is refused with code 7.
    Metadata twoValues = good;
    twoValues.descriptive_info[1] = {
        parameter_descriptive_info::Type::Discrete, parameter_descriptive_info::Style::Value, 2, {}};
    Metadata noPerformance = good;
    noPerformance.navigation.performance_mode.clear();
    Metadata unencodable = good;
    // A number cast into the enum, which gets as far as the writing and fails there with code 10.
    unencodable.descriptive_info[1].type = static_cast<parameter_descriptive_info::Type>(5);
    // The unencodable case has to stay last: the message check after the loop reads the result of
    // the final round.
    for (const Case& c : {Case{twoValues, 7}, Case{noPerformance, 11}, Case{unencodable, 10}}) {
        // Restored in each round, so that bytes changed by one case cannot affect the check of the
        // next.
        bytes = before;
        EXPECT_FALSE(encodeControllerMetadata(c.metadata, bytes, result));
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(bytes, before) << c.code;
    }
    EXPECT_EQ(result.message.rfind("Error on writing metadata: ", 0), 0u) << result.message;

    // Id 300 lies beyond the last parameter, 201, and gets a plain default description instead of
    // an error. The metadata built at the top of this test relies on that.
    const auto outside = parameterDescriptiveInfo(300);
    EXPECT_EQ(outside.type, parameter_descriptive_info::Type::Continuous);
    EXPECT_EQ(outside.style, parameter_descriptive_info::Style::Default);
    EXPECT_EQ(outside.value_count, 0u);
    EXPECT_TRUE(outside.display_values.empty());
}

} // namespace
} // namespace OV::HALVION::TESTS
