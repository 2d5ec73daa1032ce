/*
 * Checks how the binary sound-information record is read and written, on its own through
 * SoundInfoData and inside a document through SoundInfoItem. RecordShape lays out the bytes by
 * hand, so a test can cut them, change a version or overwrite a count; readRecord and recordBytes
 * then run the record over memory streams, and soundInfoDocument wraps it in the frames of an
 * item. The failure tests share one rule: a read that fails leaves its target as it was. One test
 * changes the recorded command line, which outlives it, and therefore sets it again at its end.
 */
#include "DocumentBuilder.h"

#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"

#include "gp/DebugTrace_GP.h"
#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

// A sound-information record written field by field, with the position of every count word.
struct RecordShape {
    // The one version that a read accepts; the tests try others and expect ResultBadVersion.
    uint32_t version = 2;
    uint32_t formatMajor = 1;
    uint32_t formatMinor = 0;
    // Neither the texts nor the words below are preceded by a count, so a valid record needs
    // exactly five of these and six of those. The first text is read as the name.
    std::vector<std::string> texts = {"Glass Pad", "Ann", "Orvalis", "slow and warm", "pad"};
    // Among these, 0xFFFFFFFF is read as -1 inputs, 1200 as the tempo count (120.0) and the final
    // 5 as the load time.
    std::vector<uint32_t> words = {0xFFFFFFFFu, 2, 1200, 3, 4, 5};
    int32_t deviceKind = 1;
    // A list of lists, although a read keeps entries of the first list only.
    std::vector<std::vector<std::string>> bankPathLists = {{"Factory", "Pads"}};
    std::vector<std::string> attributes = {"Synth Pad", "Airy Pad"};
    std::vector<std::pair<std::string, std::string>> userSets = {{"Airy Pad", "Mine"}};
    std::vector<std::pair<std::string, std::string>> properties = {{"\\@color", "3"}};

    // Filled by bytes() and empty before it. The keys are lists, entries followed by the index of
    // the list, attributes, userSets and properties.
    std::map<std::string, size_t> countAt;

    // Not const, because it notes the offset of each count just before writing it. The entries0
    // count, for example, lies four bytes after the lists count.
    Bytes bytes() {
        Bytes out;
        put32(out, version);
        put32(out, formatMajor);
        put32(out, formatMinor);
        for (const std::string& text : texts)
            putWide(out, text);
        for (uint32_t word : words)
            put32(out, word);
        put32(out, static_cast<uint32_t>(deviceKind));
        countAt["lists"] = out.size();
        put32(out, static_cast<uint32_t>(bankPathLists.size()));
        for (size_t i = 0; i < bankPathLists.size(); ++i) {
            countAt["entries" + std::to_string(i)] = out.size();
            put32(out, static_cast<uint32_t>(bankPathLists[i].size()));
            for (const std::string& entry : bankPathLists[i])
                putWide(out, entry);
        }
        countAt["attributes"] = out.size();
        put32(out, static_cast<uint32_t>(attributes.size()));
        for (const std::string& attribute : attributes)
            putWide(out, attribute);
        countAt["userSets"] = out.size();
        put32(out, static_cast<uint32_t>(userSets.size()));
        for (const auto& [a, b] : userSets) {
            putWide(out, a);
            putWide(out, b);
        }
        countAt["properties"] = out.size();
        put32(out, static_cast<uint32_t>(properties.size()));
        for (const auto& [a, b] : properties) {
            putWide(out, a);
            putWide(out, b);
        }
        return out;
    }
};

// The position tells whether a failed read stopped at the faulty place or went on through the
// stream.
struct RecordRead {
    uint32_t code;
    int64_t position;
};

RecordRead readRecord(SoundInfoData& record, const Bytes& bytes) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    const uint32_t code = record.read(stream);
    return {code, stream.memoryStorage.tell64()};
}

// Copies only up to the position where writing ended, since the storage may be larger than its
// content. The copy is needed because the stream ends with this function.
Bytes recordBytes(const SoundInfoData& record) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 256, 1.0f);
    EXPECT_EQ(record.write(stream), ResultSuccess);
    const uint8_t* p = stream.memoryStorage.data();
    return Bytes(p, p + stream.memoryStorage.tell64());
}

// A sound-information item around the record: own-data version 1, then the record.
Bytes soundInfoDocument(const Bytes& record, uint32_t ownVersion = 1) {
    // The frames go from the most derived class to the base. ownVersion is separate from the
    // version inside the record, so that each can be refused by itself.
    ItemShape shape;
    shape.id = idOf(8);
    Bytes own;
    put32(own, ownVersion);
    own.insert(own.end(), record.begin(), record.end());
    shape.frames = {FrameShape{ClassSoundInfoItem, own}, FrameShape{ClassItem}};
    return build(shape);
}

// Metadata that uses every field and every attribute form that survives the round trip.
SoundMetadata richMetadata() {
    SoundMetadata m;
    m.name = "Glass Pad";
    // The two escaped bytes are one letter in UTF-8, which takes the text through the wide form
    // with something other than ASCII.
    m.author = "Ann \xC3\x85kesson";
    m.vendor = "Orvalis";
    m.comment = "slow, warm";
    m.icon = "pad";
    // Three entries, the most that a record keeps; a fourth would not come back.
    m.bankPath = {"Factory", "Pads", "Soft"};
    m.setDeviceTypeFlags(SoundMetadata::kInstrumentFlag);
    m.addSubType("Synth Pad", "Airy Pad");
    // Adds a third level below the pair of the line before, so the same branch is stored both as
    // plain words and as a marked path.
    m.addTypePath("Synth Pad", "Airy Pad", "Glassy");
    m.addSubType("My Type", "My Sub");
    m.addMode("Slow Attack");
    m.addMode("Underwater");
    m.properties = {{"mood", "calm"}, {"a\\b", "slash"}};
    m.keptAttributes = {"\\;x"};
    m.keptProperties = {{"\\@size", "12"}};
    m.soundType = 7;
    m.setTempo(120.5f);
    m.colour = -3;
    // Forty bits, so a value narrowed to 32 bits on the way would be noticed.
    m.visibility = 0xFFFFFFFFFFull;
    m.numInputs = 2;
    m.numOutputs = -1;
    m.cpuUsage = 11;
    m.memUsage = 22;
    m.loadTime = 33;
    return m;
}

// A storage over bytes that raises an exception once a read reaches a position.
class ThrowingStorage : public OV::GP::IStorage {
public:
    ThrowingStorage(Bytes bytes, uint64_t throwAt) : bytes(std::move(bytes)), throwAt(throwAt) {
        // No open call is made on this storage, so the constructor itself puts it into the state
        // of one opened for reading.
        mode = ModeRead;
        state = StateGood;
    }
    uint64_t read(void* buffer, uint64_t size) override {
        // Thrown before anything is copied or moved. A read that ends exactly at throwAt still
        // succeeds: with 40, four bytes from position 36 pass and five do not.
        if (position + size > throwAt) throw std::runtime_error("medium removed");
        const uint64_t count = std::min<uint64_t>(size, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        // A short read delivers what is there and marks the storage as failed, so reaching the end
        // differs from the exception above.
        if (count < size) state = StateError;
        return count;
    }
    uint64_t write(const void*, uint64_t) override { return 0; }
    int64_t tell64() override { return static_cast<int64_t>(position); }
    void seek64(int64_t offset, int32_t origin) override {
        // An origin other than the end or the current position counts from the start.
        const int64_t base = origin == FromEnd       ? static_cast<int64_t>(bytes.size())
                             : origin == FromCurrent ? static_cast<int64_t>(position)
                                                     : 0;
        position = static_cast<uint64_t>(base + offset);
    }

private:
    Bytes bytes;
    uint64_t throwAt;
    uint64_t position = 0;
};

class SoundInfo : public ::testing::Test {
protected:
    // Runs before each test, so a test started alone also finds the factory installed.
    void SetUp() override { installFactory(); }
};

} // namespace

// Writing stamps the library's own version, 1.7.14, as the last writer and raises the highest
// writer only if it was lower: 1.2.0 becomes 1.7.14, while 2.0.1 stays.
TEST_F(SoundInfo, AnItemWrittenAndReadBackKeepsItsMetadataAndRecordsItsWriter) {
    const struct {
        const char* name;
        OV::GP::Version highestBefore;
        OV::GP::Version highestAfter;
    } cases[] = {
        {"never written", {}, OV::GP::Version(1, 7, 14, 0)},
        {"written by an older library", OV::GP::Version(1, 2, 0, 0), OV::GP::Version(1, 7, 14, 0)},
        {"written by a newer library", OV::GP::Version(2, 0, 1, 0), OV::GP::Version(2, 0, 1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundInfoItem item;
        item.getMetadata() = richMetadata();
        item.getMetadata().highestWriterVersion = c.highestBefore;
        // A format version of the metadata is carried into the record, but a read always gives 1.0.
        item.getMetadata().formatMajor = 3;
        item.getMetadata().formatMinor = 9;
        const auto [code, document] = writeOut(item);
        ASSERT_EQ(code, ResultSuccess);
        // The stamps are set on the item that is written, not only in the bytes, so its metadata
        // differs after writeOut.
        EXPECT_EQ(item.getMetadata().lastWriterVersion.toText(3), "1.7.14");
        EXPECT_EQ(item.getMetadata().highestWriterVersion.toText(3), c.highestAfter.toText(3));

        SoundInfoItem back;
        ASSERT_EQ(readInto(back, document), ResultSuccess);
        // Built afresh instead of taken from the item, so a change that writing made to the item
        // beyond the two stamps cannot hide.
        SoundMetadata expected = richMetadata();
        expected.lastWriterVersion = OV::GP::Version(1, 7, 14, 0);
        expected.highestWriterVersion = c.highestAfter;
        EXPECT_TRUE(back.getMetadata() == expected);
        EXPECT_EQ(back.getMetadata().formatMajor, 1u);
        EXPECT_EQ(back.getMetadata().formatMinor, 0u);
        EXPECT_EQ(back.getMetadata().tempo, 120.5f);
        EXPECT_EQ(back.getMetadata().deviceKind, 1u);
        const auto tree = back.getMetadata().typeTree;
        EXPECT_EQ(tree.at("Synth Pad").at("Airy Pad"), std::set<std::string>{"Glassy"});
        EXPECT_EQ(back.getMetadata().properties.at("a\\b"), "slash");

        // The stored record says what was written: format 3.9, the flat attributes.
        SoundInfoData record;
        // Must come after the write: only then does the metadata hold the stamped versions, and
        // only then do these bytes occur in the document.
        record.assignFromItem(item.getMetadata());
        EXPECT_EQ(record.formatMajor, 3u);
        const Bytes stored = recordBytes(record);
        // The record is searched for as one unbroken run of bytes, which avoids fixing its offset
        // in the document here.
        EXPECT_NE(std::search(document.begin(), document.end(), stored.begin(), stored.end()),
                  document.end());
    }
}

TEST_F(SoundInfo, ACloneHasItsOwnCopyOfTheMetadata) {
    SoundInfoItem item;
    item.getMetadata() = richMetadata();
    const auto copy = item.clone();
    // The original is changed after cloning; a copy that shared the metadata or its tree would
    // change along with it.
    item.getMetadata().name = "changed";
    item.getMetadata().typeTree.clear();
    const auto& copied = static_cast<const SoundInfoItem&>(*copy).getMetadata();
    EXPECT_TRUE(copied == richMetadata());
    EXPECT_NE(copy->getId(), item.getId());
    // A class question is also answered with yes for the base class, but not for a class outside
    // the item's own line.
    EXPECT_TRUE(copy->isClass(ClassSoundInfoItem, kItemMagic));
    EXPECT_TRUE(copy->isClass(ClassItem, kItemMagic));
    EXPECT_FALSE(copy->isClass(ClassPreset, kItemMagic));
}

// The first list supplies at most three entries. If its first entry is exactly QS8 and the kind is
// 0, the kind becomes 1; a kind that is already set stays. An empty first list is not replaced by
// the second, so a QS8 there has no effect.
TEST_F(SoundInfo, RecordsKeepThreeBankPathEntriesOfTheFirstListAndApplyTheQs8Rule) {
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> lists;
        int32_t kind;
        std::vector<std::string> bankPath;
        int32_t kindBack;
    } cases[] = {
        {"five entries", {{"a", "b", "c", "d", "e"}}, 1, {"a", "b", "c"}, 1},
        {"two lists", {{"first"}, {"second", "third"}}, 2, {"first"}, 2},
        {"no list", {}, 0, {}, 0},
        {"an empty first list", {{}, {"QS8"}}, 0, {}, 0},
        {"QS8 without a kind", {{"QS8", "Leads"}}, 0, {"QS8", "Leads"}, 1},
        {"QS8 of an effect", {{"QS8"}}, 2, {"QS8"}, 2},
        {"QS8 not first", {{"Leads", "QS8"}}, 0, {"Leads", "QS8"}, 0},
        {"qs8 in lower case", {{"qs8"}}, 0, {"qs8"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordShape shape;
        shape.bankPathLists = c.lists;
        shape.deviceKind = c.kind;
        const Bytes bytes = shape.bytes();
        SoundInfoData record;
        const RecordRead read = readRecord(record, bytes);
        ASSERT_EQ(read.code, ResultSuccess);
        // Entries and lists that are dropped must still be read over, or the attributes behind
        // them would be taken from the wrong place.
        EXPECT_EQ(read.position, static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(record.bankPath, c.bankPath);
        EXPECT_EQ(record.deviceKind, c.kindBack);
        EXPECT_EQ(record.name, "Glass Pad");
        EXPECT_EQ(record.numInputs, -1);
        EXPECT_EQ(record.tempoTimes10, 1200u);
        EXPECT_EQ(record.loadTime, 5u);
        EXPECT_EQ(record.attributeUserSets, (SoundInfoData::TextMap{{"Airy Pad", "Mine"}}));
        // Written back, the record holds one list.
        SoundInfoData again;
        ASSERT_EQ(readRecord(again, recordBytes(record)).code, ResultSuccess);
        // A second pass changes nothing more: the path is down to one short list, and the kind
        // from the QS8 rule is already stored.
        EXPECT_TRUE(again == record);
    }
}

TEST_F(SoundInfo, StreamElementsGoThroughTheEditingRules) {
    RecordShape shape;
    // Empty texts are ignored and duplicates fall together, without failing the read.
    shape.attributes = {"", "Dry", "Dry"};
    // An empty user set erases nothing that was not there; a second pair for the same attribute wins.
    shape.userSets = {{"Dry", ""}, {"", "Mine"}, {"Chord", "First"}, {"Chord", "Second"}};
    // For a property the first value wins, so k stays a, while for user sets the later pair
    // replaces the earlier one. Pairs with an empty name or an empty value leave nothing behind.
    shape.properties = {{"k", "a"}, {"k", "b"}, {"", "x"}, {"gone", ""}};
    SoundInfoData record;
    ASSERT_EQ(readRecord(record, shape.bytes()).code, ResultSuccess);
    // Chord is not among the attributes of the stream; its user set brought it in.
    EXPECT_EQ(record.attributes, (SoundInfoData::TextSet{"Chord", "Dry"}));
    EXPECT_EQ(record.attributeUserSets, (SoundInfoData::TextMap{{"Chord", "Second"}}));
    EXPECT_EQ(record.properties, (SoundInfoData::TextMap{{"k", "a"}}));
}

TEST_F(SoundInfo, EditingOperationsAnswerWhetherTheyChangedSomething) {
    SoundInfoData r;
    // An index may replace an existing entry or append directly behind the last one, but not leave
    // a gap, and 2 is the highest allowed.
    EXPECT_FALSE(r.setBankPathItem(1, "x")) << "index 1 of an empty list";
    EXPECT_TRUE(r.setBankPathItem(0, "Factory"));
    EXPECT_TRUE(r.setBankPathItem(1, "Pads"));
    EXPECT_TRUE(r.setBankPathItem(0, "User"));
    EXPECT_TRUE(r.setBankPathItem(2, "Soft"));
    EXPECT_FALSE(r.setBankPathItem(3, "x"));
    EXPECT_FALSE(r.setBankPathItem(-1, "x"));
    EXPECT_FALSE(r.setBankPathItem(1, ""));
    EXPECT_EQ(r.bankPath, (std::vector<std::string>{"User", "Pads", "Soft"}));
    std::string entry = "left";
    EXPECT_TRUE(r.getBankPathItem(2, entry));
    EXPECT_EQ(entry, "Soft");
    EXPECT_FALSE(r.getBankPathItem(3, entry));
    // A failed query empties the output instead of leaving the old text in it.
    EXPECT_EQ(entry, "");

    // The steps run in order on the same record, so each answer depends on those before. An empty
    // user set adds a missing attribute, or removes the user set of an existing one and keeps the
    // attribute; it answers false when neither applies.
    const struct {
        const char* attribute;
        const char* userSet;
        bool answer;
    } steps[] = {
        {"", "Mine", false},   {"Dry", "", true},      {"Dry", "", false},
        {"Dry", "Mine", true}, {"Dry", "Mine", false}, {"Dry", "Theirs", true},
        {"Dry", "", true},     {"Dry", "", false},     {"Chord", "Mine", true},
    };
    for (const auto& s : steps)
        EXPECT_EQ(r.setAttribute(s.attribute, s.userSet), s.answer) << s.attribute << " / " << s.userSet;
    EXPECT_EQ(r.attributes, (SoundInfoData::TextSet{"Chord", "Dry"}));
    EXPECT_EQ(r.attributeUserSets, (SoundInfoData::TextMap{{"Chord", "Mine"}}));
    EXPECT_FALSE(r.addAttribute(""));
    EXPECT_FALSE(r.addAttribute("Dry"));
    EXPECT_TRUE(r.addAttribute("FM"));
    // Erasing an attribute takes its user set along, which the check for an empty map below
    // confirms.
    EXPECT_TRUE(r.eraseAttribute("Chord")) << "with its user set";
    EXPECT_TRUE(r.eraseAttribute("FM"));
    EXPECT_FALSE(r.eraseAttribute("FM"));
    EXPECT_TRUE(r.attributeUserSets.empty());

    EXPECT_FALSE(r.setProperty("", "v"));
    EXPECT_TRUE(r.setProperty("k", "a"));
    // Answers true, yet the first value stays, as the next line shows. To replace a value, the key
    // must be erased first by setting it to an empty text.
    EXPECT_TRUE(r.setProperty("k", "b"));
    EXPECT_EQ(r.properties.at("k"), "a");
    EXPECT_TRUE(r.setProperty("k", ""));
    EXPECT_FALSE(r.setProperty("k", ""));
    EXPECT_TRUE(r.setProperty("z", "1"));
    EXPECT_TRUE(r.clearProperties());
    EXPECT_TRUE(r.properties.empty());

    r.clear();
    EXPECT_TRUE(r == SoundInfoData());
    EXPECT_EQ(r.formatMajor, 1u);
    EXPECT_EQ(r.numOutputs, -1);
}

// A count is refused before its elements are read, both for the bare record and for the item
// around it.
TEST_F(SoundInfo, ForgedCountsEndTheReadAtOnceWithTheMetadataUntouched) {
    // The values include some whose product wraps in 32 bits: 0x40000000 times 4, 0x20000000 times
    // 8 and 0x10000000 times 16 are each 2^32, which would look like zero bytes. The 1000 does not
    // wrap but is more than the rest of the record can hold.
    const struct {
        const char* count;
        uint32_t value;
    } cases[] = {
        {"lists", 0xFFFFFFFFu},      {"lists", 0x40000000u},      {"entries0", 0xFFFFFFFFu},
        {"entries0", 1000},          {"attributes", 0xFFFFFFFFu}, {"attributes", 0x20000000u},
        {"userSets", 0xFFFFFFFFu},   {"userSets", 0x10000000u},   {"properties", 0xFFFFFFFFu},
        {"properties", 0x7FFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " " + std::to_string(c.value));
        RecordShape shape;
        Bytes bytes = shape.bytes();
        // Valid only after bytes() above, which fills the map.
        const size_t at = shape.countAt.at(c.count);
        patch32(bytes, at, c.value);

        SoundInfoData record;
        record.name = "untouched";
        const RecordRead read = readRecord(record, bytes);
        EXPECT_EQ(read.code, ResultSoundInfoFailed);
        // Nothing was read past the count: no looping over reads that cannot succeed.
        EXPECT_EQ(read.position, static_cast<int64_t>(at + 4));
        EXPECT_EQ(record.name, "untouched");

        SoundInfoItem item;
        // Rich metadata as the starting point, so that a partly finished conversion would show in
        // some field.
        item.getMetadata() = richMetadata();
        EXPECT_EQ(readInto(item, soundInfoDocument(bytes)), ResultSoundInfoFailed);
        EXPECT_TRUE(item.getMetadata() == richMetadata());
    }
}

TEST_F(SoundInfo, CutRecordsAndOtherVersionsFailWithoutChangingAnything) {
    RecordShape shape;
    const Bytes bytes = shape.bytes();
    // Tries each prefix from no bytes at all to one byte short of the full record, so the end
    // falls once at each place within the fields.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        SoundInfoData record;
        record.name = "untouched";
        ASSERT_EQ(readRecord(record, prefix).code, ResultSoundInfoFailed) << cut;
        ASSERT_EQ(record.name, "untouched");
    }
    // 0x02000000 is the valid 2 with its bytes in reverse order, which must not be accepted
    // either.
    for (uint32_t version : {0u, 1u, 3u, 0x02000000u}) {
        RecordShape other;
        other.version = version;
        SoundInfoData record;
        record.name = "untouched";
        EXPECT_EQ(readRecord(record, other.bytes()).code, ResultBadVersion) << version;
        EXPECT_EQ(record.name, "untouched");
        SoundInfoItem item;
        item.getMetadata().name = "untouched";
        EXPECT_EQ(readInto(item, soundInfoDocument(other.bytes())), ResultBadVersion);
        EXPECT_EQ(item.getMetadata().name, "untouched");
    }
    SoundInfoItem item;
    item.getMetadata().name = "untouched";
    // Here the record itself is valid and only the version word in front of it is wrong.
    EXPECT_EQ(readInto(item, soundInfoDocument(bytes, 2)), ResultBadVersion) << "own-data version 2";
    EXPECT_EQ(item.getMetadata().name, "untouched");

    // A frame that ends inside its record: the texts read on into the children block.
    Bytes shortFrame = soundInfoDocument(bytes);
    constexpr size_t kFrameStart = 40;
    // The first frame stores its length at byte 40. It is reduced by six while the bytes stay in
    // place, so the read has to fail at the end of the frame although the stream goes on.
    patch64(shortFrame, kFrameStart, get64(shortFrame, kFrameStart) - 6);
    EXPECT_EQ(readInto(item, shortFrame), ResultSoundInfoFailed);
    EXPECT_EQ(item.getMetadata().name, "untouched");
}

TEST_F(SoundInfo, AnExceptionWhileReadingAnswers2AndIsTracedWithTheOption) {
    RecordShape shape;
    const Bytes bytes = shape.bytes();
    // The failure is answered the same way in both cases; the option decides only whether a trace
    // line appears.
    const struct {
        std::vector<const char*> arguments;
        std::string trace;
    } cases[] = {
        {{"halvion"}, ""},
        {{"halvion", "-OVS"}, "OVS: exception in SoundInfo::read (medium removed)\n"},
    };
    for (const auto& c : cases) {
        OV::GP::recordCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
        // The three version words take 12 bytes, so position 40 lies among the texts. Reading is
        // then under way, and the name must still be the old one afterwards.
        ThrowingStorage storage(bytes, 40);
        OV::GP::Stream stream(&storage);
        SoundInfoData record;
        record.name = "untouched";
        // Capturing starts just before the read and ends right after it, so that only the output
        // of this call is compared, including its line break.
        testing::internal::CaptureStderr();
        const uint32_t code = record.read(stream);
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, ResultSoundInfoFailed);
        EXPECT_EQ(record.name, "untouched");
        EXPECT_EQ(trace, c.trace);
    }
    // The command line is kept beyond this test; without this call the trace option would stay on
    // for tests that run later in the same process.
    const char* plain[] = {"halvion"};
    OV::GP::recordCommandLine(1, plain);
}

TEST_F(SoundInfo, AnItemDerivedFurtherTravelsAsAGenericSoundInfoItem) {
    SoundInfoItem item;
    item.getMetadata() = richMetadata();
    // A plain item is written first to obtain real own data, which is then placed into a document
    // of a further derived class.
    const auto [code, plainDocument] = writeOut(item);
    ASSERT_EQ(code, ResultSuccess);
    // The own data of the written 108 frame: after the item header, the frame header and the
    // 24-byte frame of class 1.
    constexpr size_t kFrameStart = 40;
    const uint64_t frameLength = get64(plainDocument, kFrameStart);
    // The own data starts at 40 + 20 + 24 = 84 and runs to the end of the frame at 40 +
    // frameLength.
    const Bytes soundInfoOwn(plainDocument.begin() + kFrameStart + 20 + 24,
                             plainDocument.begin() + static_cast<long>(kFrameStart + frameLength));

    ItemShape shape;
    shape.id = idOf(9);
    // The number 1 as a 32-bit word, low byte first, as put32 writes it.
    Bytes outer = {1, 0, 0, 0};
    put32(outer, 0xC0FFEE);
    // Class 140 has no class of its own in the factory, so the next frame decides and the item is
    // created as a generic kind of sound-information item.
    shape.frames = {FrameShape{140, outer}, FrameShape{ClassSoundInfoItem, soundInfoOwn},
                    FrameShape{ClassItem}};
    const Bytes document = build(shape);
    const auto generic = getItemFactory().createFromFrames(peekFrames(document));
    ASSERT_EQ(generic->getClassName(), "GenericSoundInfoItem");
    EXPECT_TRUE(generic->isClass(ClassSoundInfoItem, kItemMagic));
    ASSERT_EQ(readInto(*generic, document), ResultSuccess);
    EXPECT_EQ(dynamic_cast<SoundInfoItem&>(*generic).getMetadata().name, "Glass Pad");
    // The output must match byte for byte, including the own data of class 140. The version stamps
    // do not disturb this, since the record came from a write that had already set them to 1.7.14.
    EXPECT_EQ(writeOut(*generic).second, document);
}
