/*
 * Checks the lists of text pairs that items and sound records write about themselves and read
 * back. Typed values go in through add and come out as ordered key and text pairs. Whole lists are
 * compared in most places, so the order and spelling of the keys count as much as the values. The
 * other direction feeds hand-made lists to applyDescription and looks at which fields change,
 * which are reset and which keep their value. Some keys are written but not taken back, so the two
 * directions are tested separately as well as in a round trip.
 */
#include "DocumentBuilder.h"

#include "ov-sound/AudioSampleItem_SOUND.h"
#include "ov-sound/AutomationParameters_SOUND.h"
#include "ov-sound/Bank_SOUND.h"
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "ov-sound/ExternalFileReference_SOUND.h"
#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/Module_SOUND.h"
#include "ov-sound/PictureItem_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Resources_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <limits>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

using Pairs = std::vector<ItemDescription::Pair>;

// Each call starts with a new list, so the result holds just what this one item wrote, in the
// order it wrote it.
Pairs describe(const Item& item) {
    ItemDescription description;
    item.describe(description);
    return description.getPairs();
}

// Adds the pairs one by one and keeps repeated keys, which the tests about duplicate keys depend
// on.
ItemDescription listOf(const Pairs& pairs) {
    ItemDescription description;
    for (const auto& [key, value] : pairs)
        description.add(key, value);
    return description;
}

// std::to_chars without a format gives the shortest text that parses back to the same float, which
// makes it an independent yardstick for add. It writes no terminating null, so the string has to
// end at result.ptr.
std::string shortest(float value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

class ItemDescriptions : public ::testing::Test {
protected:
    // GoogleTest calls this before each test body, on a new fixture object, so these tests don't
    // depend on which item factory an earlier test left installed.
    void SetUp() override { installFactory(); }
};

} // namespace

TEST_F(ItemDescriptions, ValuesAreFormattedAsTheirTypes) {
    ItemDescription d;
    // The extremes show that each integer type keeps its width and sign: 4294967295 would come out
    // as -1 if it passed through a signed 32-bit value.
    d.add("u32", uint32_t{4294967295u});
    d.add("i32", int32_t{-1});
    d.add("u64", uint64_t{18446744073709551615ull});
    d.add("true", true);
    d.add("false", false);
    // Commas, backslashes and quotes are stored as they are; nothing is escaped.
    d.add("text", std::string("a, b \\ \"c\""));
    // A string literal must reach an overload for text. C++ prefers the built-in conversion from
    // pointer to bool over building a std::string, so without a better match the value would be
    // "true".
    d.add("ctext", "plain");
    d.add("version", OV::GP::Version(1, 7, 14, 3), 4);
    d.add("three", OV::GP::Version(1, 7, 14, 3), 3);
    // A version holding non-ASCII text gives an empty value, but its key is still listed.
    d.add("wide", OV::GP::Version(1, 0, 0, {"\xC3\xA9t\xC3\xA9"}, ""), 4);
    const Pairs expected = {{"u32", "4294967295"}, {"i32", "-1"},           {"u64", "18446744073709551615"},
                            {"true", "true"},      {"false", "false"},      {"text", "a, b \\ \"c\""},
                            {"ctext", "plain"},    {"version", "1.7.14.3"}, {"three", "1.7.14"},
                            {"wide", ""}};
    EXPECT_EQ(d.getPairs(), expected);

    // The shortest text that reads back as the same float: the standard library's where both write
    // the same notation (fmt keeps whole numbers below 1e16 in fixed notation).
    for (float value : {1.0f, 0.5f, 0.1f, -2.25f, 1e-7f, 123456.79f, 3.4028235e38f, 0.0f,
                        std::numeric_limits<float>::denorm_min()}) {
        // A new list for each value keeps front() pointing at the pair just added.
        ItemDescription floats;
        floats.add("f", value);
        EXPECT_EQ(floats.getPairs().front().second, shortest(value));
    }
    // The notation may differ from std::to_chars here, which writes 1e10f as 1e+10, so the text is
    // parsed back and the floats are compared. 16777217 has no exact float; the literal is already
    // rounded to 16777216 before it is added.
    for (float value : {1e10f, 16777217.0f, 0.3f, 1.0f / 3.0f}) {
        ItemDescription floats;
        floats.add("f", value);
        const std::string text = floats.getPairs().front().second;
        float back = 0.0f;
        // std::from_chars leaves back at 0 when nothing can be parsed. No value in this list is 0,
        // so a failed parse also fails the comparison.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
    ItemDescription plain;
    plain.add("one", 1.0f);
    plain.add("half", 0.5f);
    EXPECT_EQ(plain.getPairs(), (Pairs{{"one", "1"}, {"half", "0.5"}}));
}

TEST_F(ItemDescriptions, LookupsTakeTheFirstPairAndReadNumbersAsStreamsDo) {
    // Both k and n occur twice, with the second n at the very end. A lookup that went on to the
    // last match would give "second" and 7.
    const ItemDescription d = listOf({{"k", "first"},
                                      {"k", "second"},
                                      {"n", " 42abc"},
                                      {"bad", "abc"},
                                      {"minus", "-1"},
                                      {"big", "4294967296"},
                                      {"empty", ""},
                                      {"n", "7"}});
    std::string text = "unchanged";
    EXPECT_TRUE(d.getString("k", text));
    EXPECT_EQ(text, "first");
    text = "unchanged";
    // Keys are case-sensitive, and a lookup that finds nothing leaves the output as it was.
    EXPECT_FALSE(d.getString("K", text));
    EXPECT_EQ(text, "unchanged");
    // The return value tells whether the key exists, not whether its text is a number: "abc", the
    // empty text and 4294967296, one above the 32-bit range, all answer true and leave the value
    // alone. " 42abc" skips the space and stops at the a, giving 42, while "-1" wraps to
    // 4294967295.
    const struct {
        const char* key;
        bool found;
        uint32_t value;
    } cases[] = {{"n", true, 42},   {"bad", true, 99},   {"minus", true, 4294967295u},
                 {"big", true, 99}, {"empty", true, 99}, {"missing", false, 99}};
    for (const auto& c : cases) {
        // Every round starts at 99, so 99 afterwards means that nothing was written.
        uint32_t value = 99;
        EXPECT_EQ(d.getUInt(c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST_F(ItemDescriptions, ClassesShowTheirFields) {
    RepositoryRoot root;
    // The library version packs three numbers: major from bit 20, minor from bit 12 and patch in
    // the low bits. This value is 1, 7 and 14, which describe splits into three pairs.
    root.libraryVersion = 1u << 20 | 7u << 12 | 14u;
    root.repositoryMagic = 5;
    root.repositoryVersion = 6;
    root.repositoryType = 1;
    // The whole record becomes one value joined by commas. In the external reference below, the
    // default SNPID comes out as 000 and the empty last text leaves a trailing comma: 3,000,a,
    root.referencedRepository = ReferenceRecord{2, OV::PA::SNPID(std::string("140")), "first", "second"};
    // One non-zero field is enough for the id to be listed. It is shown as eleven numbers, here 1
    // followed by ten zeros.
    root.referencedItemId.data1 = 1;

    ExternalFileReference reference;
    reference.reference = ReferenceRecord{3, OV::PA::SNPID(), "a", ""};
    InternalResourceReferenceItem resource;
    // With all bits set the type is shown as -1, so this key is written as a signed number
    // although the field compares as unsigned.
    resource.resourceType = 0xFFFFFFFFu;
    resource.resourceId = 12;
    Preset preset;
    preset.authoringApplication = 7;
    preset.authoringApplicationVersion = OV::GP::Version(1, 7, 0, 3);
    Bank bank;
    bank.name = "Keys";
    PictureItem picture;
    picture.pictureType = 2;
    picture.filePath = "/pictures/\xC3\xA9t\xC3\xA9.png";
    picture.getChunk().assign("abcd", 4);
    BinaryChunkItem chunk;
    chunk.getChunk().assign("abc", 3);
    PresetChunkItem presetChunk;
    presetChunk.getChunk().assign("12345", 5);
    Resources resources;
    // addChild takes the std::unique_ptr<Item> by reference and empties it on success, so each
    // child needs a named variable of exactly that type.
    std::unique_ptr<Item> sample = std::make_unique<AudioSampleItem>();
    resources.addChild(sample);
    // Resources are described by counts of their children per kind: one sample, no picture and two
    // binaries give 1, 0 and 2.
    std::unique_ptr<Item> binary = std::make_unique<BinaryChunkItem>();
    resources.addChild(binary);
    std::unique_ptr<Item> binary2 = std::make_unique<BinaryChunkItem>();
    resources.addChild(binary2);
    AudioSampleItem audio;
    audio.sampleRate = 48000;
    // Two channels of three samples each: num-samples is the length of one channel, 3, not the
    // total of 6.
    audio.getSamples().allocateChannels(2, 3);
    SubtreeItem subtree;
    // The hidden item goes under the subtree's holder rather than under the subtree itself, and
    // num-hidden-items counts it there.
    std::unique_ptr<Item> hidden = std::make_unique<Item>();
    subtree.getHolder().addChild(hidden);
    EncryptionItem state;

    // The items are held by reference because copying them into a plain Item would slice off the
    // derived class, and with it the description being tested.
    const struct {
        const char* name;
        const Item& item;
        Pairs pairs;
    } cases[] = {
        {"root",
         root,
         {{"ovsound-major-version", "1"},
          {"ovsound-minor-version", "7"},
          {"ovsound-patch-version", "14"},
          {"repository-magic", "5"},
          {"repository-version", "6"},
          {"repository-type", "1"},
          {"referenced-repository", "2,140,first,second"},
          {"referenced-item-uuid", "1 0 0 0 0 0 0 0 0 0 0"}}},
        {"external reference", reference, {{"value", "3,000,a,"}}},
        {"resource reference", resource, {{"resource-type", "-1"}, {"ref-id", "12"}}},
        {"preset",
         preset,
         {{"ov_factory_flag", "false"}, {"authoring-app", "7"}, {"authoring-app-version", "1.7.0.3"}}},
        {"bank", bank, {{"bankname", "Keys"}}},
        {"picture",
         picture,
         {{"picture-type", "2"},
          {"filename", "/pictures/\xC3\xA9t\xC3\xA9.png"},
          {"binary-chunk-size", "4"}}},
        {"binary chunk", chunk, {{"binary-chunk-size", "3"}}},
        {"preset chunk", presetChunk, {{"binary-chunk-size", "5"}}},
        {"resources",
         resources,
         {{"num-samples", "1"}, {"num-pictures", "0"}, {"num-generic-binaries", "2"}}},
        {"audio sample", audio, {{"sample-rate", "48000"}, {"num-samples", "3"}, {"num-channels", "2"}}},
        {"subtree", subtree, {{"num-hidden-items", "1"}}},
        {"state subtree", state, {{"num-hidden-items", "0"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.item), c.pairs) << c.name;

    RepositoryRoot plainRoot;
    const Pairs rootPairs = describe(plainRoot);
    for (const auto& pair : rootPairs)
        EXPECT_NE(pair.first, "referenced-item-uuid") << "an all-zero id is not shown";
    // Only the id is left out: the pair written just before it is still there and is now the last.
    EXPECT_EQ(rootPairs.back().first, "referenced-repository");

    // These classes add no pairs in their default state. A plain array can take the temporaries
    // directly, while the initializer list of a std::vector would have to copy the unique_ptrs,
    // which can't be copied.
    const std::unique_ptr<Item> silent[] = {std::make_unique<Item>(),
                                            std::make_unique<BankContainer>(),
                                            std::make_unique<PresetContainer>(),
                                            std::make_unique<AutomationParameters>(),
                                            std::make_unique<ModuleBank>(),
                                            std::make_unique<Module>(),
                                            std::make_unique<Authorization>()};
    for (const auto& item : silent)
        EXPECT_TRUE(describe(*item).empty()) << item->getClassName();
}

// The flag suppresses the keys that depend on loaded content. The bank loses its name although one
// is set, and the picture keeps its type and file name but drops binary-chunk-size.
TEST_F(ItemDescriptions, NotLoadedItemsLeaveOutTheirLoadedOnlyKeys) {
    Bank bank;
    bank.name = "Keys";
    PictureItem picture;
    picture.filePath = "p.png";
    SoundInfoItem info;
    BinaryChunkItem chunk;
    // The element type is spelled out because the four addresses have different pointer types and
    // no common type could be deduced from them.
    for (Item* item : std::initializer_list<Item*>{&bank, &picture, &info, &chunk})
        item->setFlags(Item::kFlagNotLoaded);
    EXPECT_TRUE(describe(bank).empty());
    EXPECT_TRUE(describe(info).empty());
    EXPECT_TRUE(describe(chunk).empty());
    EXPECT_EQ(describe(picture), (Pairs{{"picture-type", "0"}, {"filename", "p.png"}}));
}

TEST_F(ItemDescriptions, ClassesTakeBackWhatTheyApply) {
    Bank bank;
    // Of two pairs with the same key the first is applied, and the unknown key "other" is ignored.
    bank.applyDescription(listOf({{"other", "x"}, {"bankname", "first"}, {"bankname", "second"}}));
    EXPECT_EQ(bank.name, "first");
    // An empty list has no bankname key, so the name stays.
    bank.applyDescription(listOf({}));
    EXPECT_EQ(bank.name, "first");

    Preset preset;
    preset.authoringApplication = 7;
    preset.authoringApplicationVersion = OV::GP::Version(1, 7, 0, 3);
    const ItemDescription own = [&] {
        ItemDescription d;
        preset.describe(d);
        return d;
    }();
    // A second preset takes the pairs, so the values checked next must have travelled through the
    // text and not simply stayed in place.
    Preset other;
    other.applyDescription(own);
    EXPECT_EQ(other.authoringApplication, 7u);
    EXPECT_EQ(other.authoringApplicationVersion.toText(4), "1.7.0.3");
    // The three keys react differently: "true" does not set factoryFlag, "x" is no number and
    // leaves the 7, and the absent version key clears the version.
    other.applyDescription(listOf({{"ov_factory_flag", "true"}, {"authoring-app", "x"}}));
    EXPECT_FALSE(other.factoryFlag);
    EXPECT_EQ(other.authoringApplication, 7u);
    EXPECT_TRUE(other.authoringApplicationVersion.isEmpty()) << "no version key: the empty version";

    RepositoryRoot root;
    root.repositoryMagic = 5;
    root.repositoryType = 1;
    root.libraryVersion = 77;
    // Absent keys aren't treated alike: the magic keeps its 5, while the type falls back to 0. The
    // library version is written by describe but not taken back, so it stays 77 despite the major
    // version 3 in the list.
    root.applyDescription(listOf({{"repository-version", "9"}, {"ovsound-major-version", "3"}}));
    EXPECT_EQ(root.repositoryMagic, 5u);
    EXPECT_EQ(root.repositoryVersion, 9u);
    EXPECT_EQ(root.repositoryType, 0u) << "no type key: type 0";
    EXPECT_EQ(root.libraryVersion, 77u);
    root.applyDescription(listOf({{"repository-type", "abc"}, {"repository-magic", "12"}}));
    EXPECT_EQ(root.repositoryType, 0u);
    EXPECT_EQ(root.repositoryMagic, 12u);

    InternalResourceReferenceItem resource;
    // The text "-1" wraps back to 0xFFFFFFFF, so what describe writes for this field restores the
    // same value.
    resource.applyDescription(listOf({{"resource-type", "-1"}, {"ref-id", "4"}}));
    EXPECT_EQ(resource.resourceType, 0xFFFFFFFFu);
    EXPECT_EQ(resource.resourceId, 4u);
}

TEST_F(ItemDescriptions, GenericItemsShowTheSizeOfTheirKeptDataFirst) {
    ItemShape shape;
    shape.id = idOf(3);
    Bytes bankData = {1, 0, 0, 0};
    putWide(bankData, "Keys");
    // The frames run from the outermost class inwards. Class 130 is not one that Bank knows, so
    // its 12 bytes are kept as raw data and counted in generic-item-size, ahead of the pairs of
    // the bank inside.
    shape.frames = {FrameShape{130, Bytes(12, 0xAB)}, FrameShape{ClassBank, bankData}, FrameShape{ClassItem}};
    const Bytes bytes = build(shape);
    // The item takes its frame list at construction, so the frames are peeked from the bytes
    // before the same bytes are read in full.
    GenericItem<Bank> item(peekFrames(bytes));
    ASSERT_EQ(readInto(item, bytes), ResultSuccess);
    EXPECT_EQ(describe(item), (Pairs{{"generic-item-size", "12"}, {"bankname", "Keys"}}));
    // Applying reaches the Bank part of the generic item, and the list needs no generic-item-size
    // pair for that.
    item.applyDescription(listOf({{"bankname", "Strings"}}));
    EXPECT_EQ(item.name, "Strings");
}

TEST_F(ItemDescriptions, ControllerAssignmentsShowEveryAssignmentUnderItsPageAndPlace) {
    ControllerAssignments item;
    // The last two numbers of an assignment are the client index and the host index; the pairs
    // list them the other way round, host first.
    item.data.pages = {
        ControllerPage{"One",
                       {ControllerAssignment{"Cutoff", 0.0f, 1.0f, 3, 74},
                        ControllerAssignment{ControllerAssignment::kAutoName, 0.5f, 0.1f, 4, 71}}},
        ControllerPage{"Empty", {}},
        ControllerPage{"Two", {ControllerAssignment{"(autonaming)", -1.5f, 2.0f, 0, 1}}},
    };
    const Pairs pairs = describe(item);
    // Three assignments with five pairs each make 15. This must stop the test on failure, because
    // the fixed indexes below would run past the end of a shorter list.
    ASSERT_EQ(pairs.size(), 15u);
    // A key is "ctrl-", the page, a dash, the place within the page and then the field name
    // without a separator, both numbers counted from 0. So "ctrl-0-1host-idx" is the second
    // assignment of the first page.
    const Pairs first = {{"ctrl-0-0host-idx", "74"},
                         {"ctrl-0-0client-idx", "3"},
                         {"ctrl-0-0name", "Cutoff"},
                         {"ctrl-0-0min", "0"},
                         {"ctrl-0-0max", "1"}};
    EXPECT_EQ(Pairs(pairs.begin(), pairs.begin() + 5), first);
    EXPECT_EQ(pairs[5].first, "ctrl-0-1host-idx");
    // kAutoName is shown as the text "(autonaming)".
    EXPECT_EQ(pairs[7], (ItemDescription::Pair{"ctrl-0-1name", "(autonaming)"}));
    EXPECT_EQ(pairs[8].second, shortest(0.5f));
    EXPECT_EQ(pairs[9].second, shortest(0.1f));
    // The empty page adds nothing; the next page is still counted.
    EXPECT_EQ(pairs[10].first, "ctrl-2-0host-idx");
    // Pairs 10 to 14 belong to the third assignment, so 13 is its fourth pair, the minimum.
    EXPECT_EQ(pairs[13], (ItemDescription::Pair{"ctrl-2-0min", "-1.5"}));
}

TEST_F(ItemDescriptions, SoundInformationShowsItsRecordKeys) {
    SoundInfoData record;
    record.name = "Glass";
    record.author = "Ann";
    // The tempo is shown as stored, 1205, without being divided by ten.
    record.tempoTimes10 = 1205;
    // A count of -1 is shown as an empty text, while the 2 outputs are shown as a number.
    record.numInputs = -1;
    record.numOutputs = 2;
    record.bankPath = {"Factory", "Pads"};
    record.attributes = {"Airy Pad", "Synth Pad"};
    // The user set is stored by attribute text but shown by the attribute's number. "Synth Pad" is
    // attribute 2, so its key ends in 2 and there is no key for user set 1.
    record.attributeUserSets = {{"Synth Pad", "Mine"}};
    record.properties = {{"mood", "calm"}};
    ItemDescription d;
    record.describe(d);
    // Empty texts and zero numbers are still listed, and the numbers within the keys start at 1.
    const Pairs expected = {{"sound-info-sound-info-version", "2"},
                            {"sound-info-major-version", "1"},
                            {"sound-info-minor-version", "0"},
                            {"sound-info-sound-name", "Glass"},
                            {"sound-info-author", "Ann"},
                            {"sound-info-vendor", ""},
                            {"sound-info-comment", ""},
                            {"sound-info-icon", ""},
                            {"sound-info-tempo", "1205"},
                            {"sound-info-cpu-usage", "0"},
                            {"sound-info-mem-usage", "0"},
                            {"sound-info-load-time", "0"},
                            {"sound-info-num-inputs", ""},
                            {"sound-info-num-outputs", "2"},
                            {"sound-info-bank-path-1-item-1", "Factory"},
                            {"sound-info-bank-path-1-item-2", "Pads"},
                            {"sound-info-attribute-1", "Airy Pad"},
                            {"sound-info-attribute-2", "Synth Pad"},
                            {"sound-info-attribute-user-set-2", "Mine"},
                            {"sound-info-property-1-key", "mood"},
                            {"sound-info-property-1-value", "calm"}};
    EXPECT_EQ(d.getPairs(), expected);

    // Taken back by an empty record it gives the same record; an empty count changes nothing.
    SoundInfoData back;
    // The 5 makes a skipped field visible: it would be gone if the empty num-inputs text were read
    // as 0 or -1.
    back.numInputs = 5;
    back.applyDescription(d);
    SoundInfoData expectedBack = record;
    expectedBack.numInputs = 5;
    EXPECT_TRUE(back == expectedBack);
    // Taken back by the record itself it changes nothing (no doubled bank path).
    SoundInfoData same = record;
    same.applyDescription(d);
    EXPECT_TRUE(same == record);
}

TEST_F(ItemDescriptions, SoundInformationListsEndAtTheFirstMissingNumber) {
    // Each case checks all four lists, with {} where a list must stay empty.
    const struct {
        const char* name;
        Pairs pairs;
        // Entries are found by number, not by their place in the list, and at most three are
        // taken: 5 down to 1 gives a, b, c. With 1, 2 and 4 the gap at 3 ends the path, so "d" is
        // dropped.
        std::vector<std::string> bankPath;
        // A missing number ends the attributes, but an empty text does not: it adds nothing and
        // the search goes on, so "Dry", "" and "FM" give two attributes.
        SoundInfoData::TextSet attributes;
        // A user set needs an attribute with text: "Lost" belongs to the empty attribute 2 and
        // disappears. An empty user set, as for "FM", is not stored either.
        SoundInfoData::TextMap userSets;
        // Only the first property survives: the second has an empty key, the third repeats k
        // without replacing v, the fourth has no value and the fifth no key.
        SoundInfoData::TextMap properties;
    } cases[] = {
        {"bank path 1, 2 and 4",
         {{"sound-info-bank-path-1-item-1", "a"},
          {"sound-info-bank-path-1-item-2", "b"},
          {"sound-info-bank-path-1-item-4", "d"}},
         {"a", "b"},
         {},
         {},
         {}},
        {"five bank path entries",
         {{"sound-info-bank-path-1-item-5", "e"},
          {"sound-info-bank-path-1-item-4", "d"},
          {"sound-info-bank-path-1-item-3", "c"},
          {"sound-info-bank-path-1-item-2", "b"},
          {"sound-info-bank-path-1-item-1", "a"}},
         {"a", "b", "c"},
         {},
         {},
         {}},
        {"attributes 1 and 3",
         {{"sound-info-attribute-1", "Dry"}, {"sound-info-attribute-3", "FM"}},
         {},
         {"Dry"},
         {},
         {}},
        {"user sets after their attributes",
         {{"sound-info-attribute-1", "Dry"},
          {"sound-info-attribute-user-set-1", "Mine"},
          {"sound-info-attribute-2", ""},
          {"sound-info-attribute-user-set-2", "Lost"},
          {"sound-info-attribute-3", "FM"},
          {"sound-info-attribute-user-set-3", ""}},
         {},
         {"Dry", "FM"},
         {{"Dry", "Mine"}},
         {}},
        {"properties end where a key or a value is missing",
         {{"sound-info-property-1-key", "k"},
          {"sound-info-property-1-value", "v"},
          {"sound-info-property-2-key", ""},
          {"sound-info-property-2-value", "w"},
          {"sound-info-property-3-key", "k"},
          {"sound-info-property-3-value", "other"},
          {"sound-info-property-4-key", "x"},
          {"sound-info-property-5-value", "y"}},
         {},
         {},
         {},
         {{"k", "v"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundInfoData record;
        record.applyDescription(listOf(c.pairs));
        EXPECT_EQ(record.bankPath, c.bankPath);
        EXPECT_EQ(record.attributes, c.attributes);
        EXPECT_EQ(record.attributeUserSets, c.userSets);
        EXPECT_EQ(record.properties, c.properties);
    }
}

TEST_F(ItemDescriptions, SoundInfoItemsConvertAroundTheRecord) {
    SoundInfoItem item;
    // This reference stays tied to the item, so the later checks through m see what
    // applyDescription changed.
    SoundMetadata& m = item.getMetadata();
    m.setDeviceTypeFlags(SoundMetadata::kInstrumentFlag);
    m.name = "Glass";
    m.bankPath = {"Factory"};
    // The subtype "Airy Pad" is expected among the pairs as a numbered attribute once the metadata
    // is converted to a record.
    m.addSubType("Synth Pad", "Airy Pad");
    const Pairs pairs = describe(item);
    ItemDescription own = listOf(pairs);
    EXPECT_NE(
        std::find(pairs.begin(), pairs.end(), ItemDescription::Pair{"sound-info-attribute-1", "Airy Pad"}),
        pairs.end());

    // This must be a copy, because m changes together with the item.
    const SoundMetadata before = m;
    item.applyDescription(own);
    EXPECT_TRUE(item.getMetadata() == before);
    // "Dry" lands in the modes and not in the type tree. The tree keeps its earlier types although
    // the list doesn't mention them.
    item.applyDescription(listOf({{"sound-info-sound-name", "Crystal"}, {"sound-info-attribute-1", "Dry"}}));
    EXPECT_EQ(m.name, "Crystal");
    EXPECT_EQ(m.modes, (SoundMetadata::TextSet{"Dry"}));
    EXPECT_EQ(m.typeTree, before.typeTree);
}
