/*
 * Checks the conversion between structured sound metadata and the flat record of attribute texts
 * and properties, and the lookups and text parsing around it. Metadata is flattened by
 * assignFromItem and turned back by assignToMetadata; one test runs both directions, another
 * starts from records filled by hand. Most checks are rows of a table, each compared with a
 * complete expected result, so a row also fails on a field it does not mention. The last test
 * makes lookups from several threads at once and means most when no earlier lookup has run in the
 * process.
 */
#include "ov-sound/AttributeTables_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace OV::SOUND;

namespace {

using TextSet = SoundInfoData::TextSet;
using TextMap = SoundInfoData::TextMap;

// Kind n becomes the flag 1 << (n - 1) and kind 0 becomes no flag, so kind 3 gives 4. The index is
// not checked: kind must be 0 to 4.
SoundMetadata ofKind(uint32_t kind) {
    SoundMetadata m;
    // The device kind travels as its flag.
    static const uint32_t flags[] = {0, 0x1, 0x2, 0x4, 0x8};
    m.setDeviceTypeFlags(flags[kind]);
    return m;
}

// The fixed properties of metadata that sets none of their fields.
TextMap withFixed(TextMap properties, const char* flags = "0", const char* tempo = "0",
                  const char* soundType = "0") {
    // try_emplace leaves an existing key alone, so an entry the caller already put into properties
    // wins over the value given here. In the text itself each of these keys starts with one
    // backslash and an at sign.
    properties.try_emplace("\\@devicetypeflags", flags);
    properties.try_emplace("\\@soundtype", soundType);
    properties.try_emplace("\\@tempo", tempo);
    properties.try_emplace("\\@color", "0");
    properties.try_emplace("\\@visib", "0");
    properties.try_emplace("\\@verl", "0.0.0");
    properties.try_emplace("\\@verm", "0.0.0");
    return properties;
}

// The target starts with a name and a Type that no case expects. If assignToMetadata merged into
// the old content instead of replacing it, they would show up in the comparison.
SoundMetadata back(const SoundInfoData& record) {
    SoundMetadata m;
    m.name = "left over";
    m.addType("Left Over");
    record.assignToMetadata(m);
    return m;
}

} // namespace

// Each row is flattened, compared with the expected texts, and converted back. Where the way back
// loses something, the row's changes function turns the original into what is expected.
TEST(SoundInfoConversion, MetadataFlattensAndConvertsBack) {
    const struct {
        const char* name;
        std::function<SoundMetadata()> metadata;
        TextSet attributes;
        TextMap properties;
        // Changes from the metadata that converting back makes; none means the same metadata.
        std::function<void(SoundMetadata&)> changes;
    } cases[] = {
        {"instrument words",
         [] {
             // Both names are in the table for kind 1, so they are stored as plain words. The link
             // between them is not stored; the way back finds it in the table.
             auto m = ofKind(1);
             m.addSubType("Synth Lead", "Soft Lead");
             return m;
         },
         {"Soft Lead", "Synth Lead"},
         withFixed({}, "1"),
         nullptr},
        {"no kind marks the tree",
         [] {
             // Kind 0 selects no table, so each level is written as a marked path of its own:
             // first the Type, then Type and SubType together.
             auto m = ofKind(0);
             m.addSubType("Synth Lead", "Soft Lead");
             return m;
         },
         {"\\:Synth Lead", "\\:Synth Lead\\:Soft Lead"},
         withFixed({}),
         nullptr},
        {"an effect marks instrument names and not its own",
         [] {
             // The table follows the device kind: for kind 2 Reverb and Plates are plain words,
             // while the instrument names need the marked form.
             auto m = ofKind(2);
             m.addSubType("Synth Lead", "Soft Lead");
             m.addSubType("Reverb", "Plates");
             return m;
         },
         {"Plates", "Reverb", "\\:Synth Lead", "\\:Synth Lead\\:Soft Lead"},
         withFixed({}, "2"),
         nullptr},
        {"a backslash in a name is doubled",
         [] {
             // The name holds one backslash. It is doubled in the stored text, since a single one
             // would be read as the start of a mark.
             auto m = ofKind(1);
             m.addType("A\\B");
             return m;
         },
         {"\\:A\\\\B"},
         withFixed({}, "1"),
         nullptr},
        {"a third-level value",
         [] {
             // A value is in no table, so it is stored with its full path. The two levels above it
             // are known and are stored as plain words as well.
             auto m = ofKind(1);
             m.addTypePath("Bass", "Sub Bass", "V");
             return m;
         },
         {"Bass", "Sub Bass", "\\:Bass\\:Sub Bass\\:V"},
         withFixed({}, "1"),
         nullptr},
        {"modes in and out of the table",
         [] {
             // Dry is a known mode and stays plain; Loud is not and gets the mark for modes, a
             // backslash and a full stop.
             auto m = ofKind(1);
             m.addMode("Dry");
             m.addMode("Loud");
             return m;
         },
         {"Dry", "\\.Loud"},
         withFixed({}, "1"),
         nullptr},
        {"a sampler item kind",
         [] {
             // The item kind is stored twice, as an attribute word and as the number in the
             // soundtype property.
             auto m = ofKind(0);
             m.soundType = 7;
             return m;
         },
         {"BrellinInstrument"},
         withFixed({}, "0", "0", "7"),
         nullptr},
        {"a SubType under another Type",
         [] {
             auto m = ofKind(1);
             m.addTypePath("Bass", "Soft Lead", "V");
             return m;
         },
         {"Bass", "Soft Lead", "\\:Bass\\:Soft Lead\\:V"},
         withFixed({}, "1"),
         [](SoundMetadata& m) {
             // The plain word Soft Lead finds its parent in the table, which is Synth Lead and not
             // Bass. Bass comes back as a bare Type, and V is dropped because its path Bass / Soft
             // Lead does not exist after the conversion.
             m.typeTree.clear();
             m.addType("Bass");
             m.addSubType("Synth Lead", "Soft Lead");
         }},
        {"texts that do not parse stay verbatim",
         [] {
             auto m = ofKind(1);
             // Kept texts are copied without escaping. Doubling their backslash would change a
             // text that has to come back exactly as it was.
             m.keptAttributes = {"\\;x"};
             m.keptProperties = {{"\\@size", "12"}};
             return m;
         },
         {"\\;x"},
         withFixed({{"\\@size", "12"}}, "1"),
         nullptr},
        {"a tempo between counts",
         [] {
             auto m = ofKind(1);
             // The property holds the bits of the float in hexadecimal: 120.5 is 42F10000. The
             // exact comparison of the tempo below relies on that.
             m.setTempo(120.5f);
             return m;
         },
         {},
         withFixed({}, "1", "42F10000"),
         nullptr},
        {"a third device kind",
         [] {
             auto m = ofKind(3);
             return m;
         },
         {},
         withFixed({}, "4"),
         nullptr},
        {"named properties, escaped",
         [] {
             auto m = ofKind(1);
             // Property names are escaped like attribute names, so a\b is stored with two
             // backslashes.
             m.properties = {{"a\\b", "1"}, {"mood", "calm"}};
             m.colour = -7;
             // All 64 bits are set, which would come back different if the value passed through a
             // signed or narrower number.
             m.visibility = 0xFFFFFFFFFFFFFFFFull;
             m.lastWriterVersion = OV::GP::Version(1, 7, 14, 0);
             return m;
         },
         {},
         [] {
             // withFixed has already filled the fixed keys with defaults, so the values of this
             // row have to be assigned afterwards with the index operator, which overwrites.
             TextMap p = withFixed({{"a\\\\b", "1"}, {"mood", "calm"}}, "1");
             p["\\@color"] = "-7";
             p["\\@visib"] = "18446744073709551615";
             p["\\@verl"] = "1.7.14";
             return p;
         }(),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundMetadata metadata = c.metadata();
        SoundInfoData record;
        // Metadata has no counterpart for user sets, so flattening has to empty them; this entry
        // shows that it does.
        record.attributeUserSets["stale"] = "x";
        record.assignFromItem(metadata);
        EXPECT_EQ(record.attributes, c.attributes);
        EXPECT_EQ(record.properties, c.properties);
        EXPECT_TRUE(record.attributeUserSets.empty());
        EXPECT_EQ(record.deviceKind, static_cast<int32_t>(metadata.deviceKind));

        SoundMetadata expected = metadata;
        if (c.changes) c.changes(expected);
        const SoundMetadata converted = back(record);
        EXPECT_TRUE(converted == expected);
        // The parts are compared again one by one because the comparison of the whole can only
        // report false, not which part differs.
        EXPECT_EQ(converted.typeTree, expected.typeTree);
        EXPECT_EQ(converted.keptAttributes, expected.keptAttributes);
        EXPECT_EQ(converted.keptProperties, expected.keptProperties);
        EXPECT_EQ(converted.tempo, expected.tempo);
    }
}

// The records here hold combinations that flattening would not produce: contradicting values,
// broken marks, unreadable numbers. Each row states only what differs from the baseline that the
// loop builds from kind and count.
TEST(SoundInfoConversion, RecordsConvertToMetadata) {
    const struct {
        const char* name;
        int32_t kind;
        uint32_t tempoTimes10;
        TextSet attributes;
        TextMap properties;
        std::function<void(SoundMetadata&)> expect;
    } cases[] = {
        {"a tempo that disagrees with the count gives way",
         1,
         1300,
         {},
         {{"\\@tempo", "42F10000"}},
         [](SoundMetadata& m) {
             // The property says 120.5 but the count says 130.0. The count wins, and the property
             // leaves no trace.
             m.tempo = 130.0f;
             m.tempoTimes10 = 1300;
         }},
        {"a tempo close to the count is taken",
         1,
         1205,
         {},
         {{"\\@tempo", "42F0E666"}},
         [](SoundMetadata& m) {
             m.tempo = 120.45f;
             // 42F0E666 is 120.45, near enough to the 120.5 of the count to be taken. The count is
             // then derived again from the finer value, so 1205 becomes 1204.
             m.tempoTimes10 = 1204;
         }},
        {"no tempo property",
         2,
         1205,
         {},
         {},
         [](SoundMetadata& m) {
             m.tempo = 120.5f;
             m.tempoTimes10 = 1205;
         }},
        {"a tempo that is no number gives way",
         1,
         900,
         {},
         {{"\\@tempo", "7FC00000"}},
         [](SoundMetadata& m) {
             // 7FC00000 is the bit pattern of a NaN, so the tempo comes from the count: 900 gives
             // 90.
             m.tempo = 90.0f;
             m.tempoTimes10 = 900;
         }},
        {"flags that disagree with the kind are not taken", 1, 0, {}, {{"\\@devicetypeflags", "4"}}, nullptr},
        {"flags that agree are taken whole",
         2,
         0,
         {},
         {{"\\@devicetypeflags", "0x12"}},
         [](SoundMetadata& m) { m.setDeviceTypeFlags(0x12); }},
        {"kind 3 without flags", 3, 0, {}, {}, nullptr},
        {"a sampler multi makes plain words instrument words",
         0,
         0,
         {"Bass", "BrellinMulti", "Sub Bass"},
         {},
         [](SoundMetadata& m) {
             // The record has kind 0, which selects no table. The attribute BrellinMulti sets item
             // kind 5, and with it Bass and Sub Bass are looked up as instrument words.
             m.soundType = 5;
             m.addSubType("Bass", "Sub Bass");
         }},
        {"plain words no table knows disappear", 1, 0, {"Nonsense", "Reverb", "Brellin"}, {}, nullptr},
        {"an effect SubType finds its Type",
         2,
         0,
         {"Plates", "LFO"},
         {},
         [](SoundMetadata& m) {
             // Only Plates is in the record; its Type Reverb comes from the effect table.
             m.addSubType("Reverb", "Plates");
             m.addMode("LFO");
         }},
        {"a value without its path is not restored", 1, 0, {"\\:Bass\\:Sub Bass\\:V"}, {}, nullptr},
        {"texts after a value are ignored",
         1,
         0,
         {"\\:X\\:Y", "\\:X\\:Y\\:V\\:W"},
         {},
         [](SoundMetadata& m) { m.addTypePath("X", "Y", "V"); }},
        {"broken marks are kept",
         1,
         0,
         {"\\:A\\x", "\\.Lo\\ud", "\\", "\\@Bass", "\\:A\\:B\\x"},
         {},
         [](SoundMetadata& m) {
             // A text is converted completely or not at all: the first one starts like a marked
             // Type but has a broken mark behind it, so no Type A is created.
             m.keptAttributes = {"\\:A\\x", "\\.Lo\\ud", "\\", "\\@Bass", "\\:A\\:B\\x"};
         }},
        {"fixed properties read their values",
         0,
         0,
         {},
         {{"\\@soundtype", "+9"},
          {"\\@color", "-2147483648"},
          {"\\@visib", "-1"},
          {"\\@verm", "2.1.0"},
          {"\\@verl", "1.2.3"}},
         [](SoundMetadata& m) {
             // A leading plus sign is accepted.
             m.soundType = 9;
             // Written as a subtraction because 2147483648 does not fit an int before the minus is
             // applied.
             m.colour = -2147483647 - 1;
             // The stored -1 wraps around to all 64 bits set.
             m.visibility = ~uint64_t{0};
             m.highestWriterVersion = OV::GP::Version(2, 1, 0, 0);
             m.lastWriterVersion = OV::GP::Version(1, 2, 3, 0);
         }},
        {"unreadable fixed values",
         0,
         0,
         {},
         {{"\\@soundtype", "7x"}, {"\\@color", "2147483648"}, {"\\@visib", "many"}, {"\\@tempo", "zz"}},
         nullptr},
        {"escaped and broken property keys",
         0,
         0,
         {},
         {{"a\\\\b", "1"}, {"\\x", "2"}, {"\\", "3"}, {"c\\d", "4"}, {"\\@", "5"}},
         [](SoundMetadata& m) {
             m.properties = {{"a\\b", "1"}};
             // A key is kept with its value when a backslash in it is neither doubled nor part of
             // a known fixed key, even if that backslash stands in the middle, as in c\d.
             m.keptProperties = {{"\\x", "2"}, {"\\", "3"}, {"c\\d", "4"}, {"\\@", "5"}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundInfoData record;
        record.deviceKind = c.kind;
        record.tempoTimes10 = c.tempoTimes10;
        record.attributes = c.attributes;
        record.properties = c.properties;
        // User sets and the format version have no way into the metadata; they are filled to show
        // that they do not disturb the result.
        record.attributeUserSets = {{"Bass", "Mine"}};
        record.formatMajor = 4;
        record.name = "Deep";
        record.numInputs = 3;

        SoundMetadata expected;
        static const uint32_t flags[] = {0, 0x1, 0x2, 0x4, 0x8};
        // This is the result when the flags property is absent or contradicts the kind, such as
        // flags 4 with kind 1. With kind 2 the flags 0x12 agree through bit 0x2, and the extra bit
        // 0x10 is kept too.
        expected.setDeviceTypeFlags(flags[c.kind]);
        expected.tempoTimes10 = c.tempoTimes10;
        // Multiplied as double and narrowed once, since the tempo is compared exactly below: 1205
        // gives 120.5.
        expected.tempo = static_cast<float>(c.tempoTimes10 * 0.1);
        expected.name = "Deep";
        expected.numInputs = 3;
        // Rows without a function expect the bare baseline. A colour of 2147483648, one above the
        // 32-bit maximum, is such a case: it is ignored and not clamped.
        if (c.expect) c.expect(expected);
        const SoundMetadata converted = back(record);
        EXPECT_TRUE(converted == expected);
        EXPECT_EQ(converted.typeTree, expected.typeTree);
        EXPECT_EQ(converted.keptAttributes, expected.keptAttributes);
        EXPECT_EQ(converted.properties, expected.properties);
        EXPECT_EQ(converted.keptProperties, expected.keptProperties);
        EXPECT_EQ(converted.tempo, expected.tempo);
        EXPECT_EQ(converted.deviceTypeFlags, expected.deviceTypeFlags);
        EXPECT_EQ(converted.formatMajor, 1u);
    }
}

// Matching is exact, including case and trailing spaces. Kind 3 needs care: Bass is a known Type
// for it and Plates is no known SubType, yet the parent search further down finds Reverb for
// Plates under the same kind.
TEST(SoundInfoConversion, LookupsSearchTheTableTheKindSelects) {
    const struct {
        uint32_t kind;
        const char* text;
        bool type, subType, mode;
    } cases[] = {
        {1, "Bass", true, false, false},         {2, "Bass", false, false, false},
        {0, "Bass", false, false, false},        {3, "Bass", true, false, false},
        {4, "Bass", false, false, false},        {1, "Sub Bass", false, true, false},
        {2, "Plates", false, true, false},       {1, "Plates", false, false, false},
        {3, "Plates", false, false, false},      {1, "Granular", false, false, true},
        {2, "Granular", false, false, true},     {2, "Amp Simulator", true, false, false},
        {1, "Tempo-synced", false, false, true}, {1, "bass", false, false, false},
        {1, "Bass ", false, false, false},       {2, "Vintage", false, false, true},
        {1, "Type", false, false, false},        {1, "Sound Effects", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        EXPECT_EQ(isKnownType(c.kind, c.text), c.type);
        EXPECT_EQ(isKnownSubType(c.kind, c.text), c.subType);
        EXPECT_EQ(isKnownMode(c.kind, c.text), c.mode);
    }
    const struct {
        uint32_t kind;
        const char* subType;
        const char* parent;
    } parents[] = {{1, "Soft Lead", "Synth Lead"}, {3, "Plates", "Reverb"}, {2, "Plates", "Reverb"},
                   {2, "Denoiser", "Gate/NR"},     {1, "Plates", nullptr},  {0, "Soft Lead", nullptr},
                   {1, "Bass", nullptr},           {1, "Dry", nullptr}};
    for (const auto& p : parents) {
        // The output must keep its old text when no parent is found, and the second check compares
        // with this word in that case.
        std::string type = "unchanged";
        EXPECT_EQ(findParentType(p.kind, p.subType, type), p.parent != nullptr) << p.subType;
        EXPECT_EQ(type, p.parent != nullptr ? p.parent : "unchanged") << p.subType;
    }
}

TEST(SoundInfoConversion, TokensEscapesAndSamplerNames) {
    // Only the second argument is escaped. The prefix is a mark and keeps its single backslash,
    // while the three backslashes of the text become six.
    EXPECT_EQ(escapeAttributeText("\\:", "A\\B\\\\"), "\\:A\\\\B\\\\\\\\");
    EXPECT_EQ(escapeAttributeText("", "plain"), "plain");
    // A token ends at a single backslash, a zero byte or the end of the text, and the position
    // stays on the character that ended it. A doubled backslash yields one and reading goes on.
    // Reading \:T\:S from 2 gives T and stops at 3, where the next mark begins.
    const struct {
        // A std::string, because one row has a zero byte inside its text.
        std::string text;
        size_t start;
        std::string token;
        size_t stop;
    } tokens[] = {
        {"a\\\\b", 0, "a\\b", 4}, {"ab\\:c", 0, "ab", 2},     {std::string("a\0b", 3), 0, "a", 1},
        {"\\", 0, "", 0},         {"a\\", 0, "a", 1},         {"\\:T\\:S", 2, "T", 3},
        {"", 0, "", 0},           {"\\\\\\\\", 0, "\\\\", 4},
    };
    for (const auto& t : tokens) {
        size_t position = t.start;
        std::string token = "stale";
        readAttributeToken(t.text, position, token);
        EXPECT_EQ(token, t.token) << t.text;
        EXPECT_EQ(position, t.stop) << t.text;
    }
    // After the prefix the item word may stand anywhere, and if two fit, the lower kind wins
    // regardless of their order in the text: BrellinPresetMulti is 5, BrellinBankPreset is 6. A 0
    // stands for no match.
    const struct {
        const char* text;
        int32_t kind;
    } names[] = {
        {"BrellinMulti", 5},  {"BrellinBank", 6},       {"BrellinInstrument", 7},  {"BrellinGroup", 8},
        {"BrellinPreset", 9}, {"BrellinBankPreset", 6}, {"BrellinPresetMulti", 5}, {"Brellin-Group-", 8},
        {"brellinMulti", 0},  {"Brellin", 0},           {"BrellinX", 0},           {"XBrellinMulti", 0},
        {"Brelli", 0}};
    for (const auto& n : names) {
        int32_t kind = 0;
        EXPECT_EQ(parseSamplerItemType(n.text, kind), n.kind != 0) << n.text;
        EXPECT_EQ(kind, n.kind) << n.text;
    }
}

// The first lookups of the process, from many threads at once (each test runs in a process of its
// own under CTest, so the tables are built here).
TEST(AttributeTableThreads, FirstLookupsFromManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    // Holds the threads until all eight have arrived, so that their first lookups overlap.
    std::barrier start(kThreads);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; the other captures are references to
        // locals that outlive the threads thanks to the join below.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            std::string parent;
            // Even threads start with the instrument table and odd ones with the effect table, so
            // each of the two is first asked for by several threads.
            const bool right = (t % 2 == 0 ? isKnownType(1, "Synth Pad") : isKnownSubType(2, "Plates")) &&
                               isKnownMode(1, "Dry") && findParentType(2, "Plates", parent) &&
                               parent == "Reverb" && !isKnownType(2, "Synth Pad");
            if (!right) ++wrong;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
