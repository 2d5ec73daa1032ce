// The first version's records read from bytes laid out by the tests' own writer: channel layouts
// by version, insert and main slots, buses and their limits, group buses, pages, presets, whole
// mixers through the document loop, and damaged records.
#include "DocumentBuilder.h"
#include "Vesk1RecordWriter.h"

#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::VESK1;
using namespace OV::V2IMPORT::TESTING;

namespace {

// A read-only memory stream over a copy of the bytes, in the given order.
class Source {
public:
    // The bytes move into the object before the stream opens over them, so a temporary string can
    // be passed in and the buffer stays valid for as long as the Source does.
    Source(std::string bytes, bool big) : bytes_(std::move(bytes)) {
        stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes_.data(), bytes_.size());
        // Big-endian records are read by swapping, little-endian ones as they lie. The writer and
        // this flag must agree, so tests pass the same `big` to both.
        stream.setByteOrder(big ? GP::Stream::Reversed : GP::Stream::AsStored);
    }
    GP::MemoryStream stream;

private:
    std::string bytes_;
};

// Ends the record with an empty input bus name and overwrites whatever tail the caller had set.
// Tests that need a named input bus therefore call channelRecord directly.
std::string soundChannel(bool big, ChannelFields fields = {}) {
    fields.tail = noBusName(big);
    return channelRecord(big, fields);
}

// The sound info as it follows a nested sound's mixer record: the tag, a word of 1 and then the
// XML text.
std::string framedInfo(bool big, const std::string& name) {
    const std::string xml = soundInfoXml(name);
    return Vesk1Bytes(big).u32(GP::fourCC("XML ")).u32(1).str(xml).bytes();
}

// A mixer whose Main Out holds one sound channel with a nested sound `depth` levels deep.
std::string nestedMixer(bool big, int depth) {
    // Builds from the inside out by calling itself. Depth 0 is a mixer whose one channel keeps the
    // writer's default main slot; depth 2 is a mixer in a main slot of a mixer in a main slot of
    // the outer mixer.
    MixerFields mixer;
    ChannelFields channel;
    // At depth 0 the slot is left alone, which ends the recursion and gives the innermost channel
    // an empty main slot.
    if (depth > 0) {
        channel.mainSlot =
            Vesk1Bytes(big).u32(2).raw(nestedMixer(big, depth - 1)).raw(framedInfo(big, "Level")).bytes();
    }
    mixer.mainOut.push_back({eSoundChannel, 0, soundChannel(big, channel)});
    return mixerRecord(big, mixer);
}

// Makes one channel on Main Out of a fresh mixer and reads a record into it at once. The mixer
// owns the bus that holds the channel, so the raw pointer is good only while this object lives.
struct ChannelUnderTest {
    ImportSoundMixer mixer;
    ImportChannelBase* channel = nullptr;
    bool read = false;

    ChannelUnderTest(std::uint32_t kind, std::int32_t index, const std::string& record, bool big) {
        channel = mixer.buses().mainOut->createChannel(&mixer, kind, index);
        // The source ends with the constructor. Tests that check where reading stopped build their
        // own Source instead of using this type.
        Source source(record, big);
        read = channel->read(source.stream, &mixer);
    }
};

} // namespace

// --- Channel records ------------------------------------------------------------------------------

TEST(Vesk1ChannelRecord, LayoutFlagsInsertsAndPresetsFollowTheRecordVersion) {
    // One row per step in the layout. The versions lie on both sides of each change: 288 and 289
    // for the insert kind word and the preset block, 289 and 290 for b1, b2 and f1, 290 and 291
    // for the flags.
    struct Case {
        std::uint32_t version;
        bool newLayout;      // b1, b2, f1 stored
        bool invertedFlags;  // up to 290
        bool levelReplaced;  // f2 = 0.75 up to 288
        bool insertKindWord; // from 289
        bool presetBlock;    // from 289
    };
    const Case cases[] = {
        {288, false, true, true, false, false}, {289, false, true, false, true, true},
        {290, true, true, false, true, true},   {291, true, false, false, true, true},
        {305, true, false, false, true, true},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << (big ? " big" : " little"));
            ChannelFields fields;
            fields.version = c.version;
            // Each insert holds "state 0" to "state 3", seven bytes, which is the capacity checked
            // further down.
            for (int i = 0; i < 4; ++i) {
                Vesk1Bytes insert(big);
                // Before 289 an insert is the bare state block. Writing the kind word there would
                // make the reader take it for the block's length and lose its place in the record.
                if (c.insertKindWord) insert.u32(1);
                insert.block("state " + std::to_string(i));
                fields.inserts[i] = insert.bytes();
            }
            // A preset table of version 5 with one page of values; the page count of 1 is what
            // pageValues() must show after reading.
            if (c.presetBlock) fields.presets = channelPresets(big, 5, 1);
            fields.presetContent = "kept";
            ChannelUnderTest t(eSoundChannel, 0, soundChannel(big, fields), big);
            // A failed read stops the test here and prints the channel's own failure text, since
            // the field checks below would say nothing useful about a half-read channel.
            ASSERT_TRUE(t.read) << (t.channel->lastFailure() ? t.channel->lastFailure() : "");
            ImportChannelBase& ch = *t.channel;
            EXPECT_EQ(ch.version, c.version);
            EXPECT_EQ(ch.channelKey, 7u);
            EXPECT_EQ(ch.name, "Lead");
            EXPECT_EQ(ch.b3, 13);
            EXPECT_EQ(ch.b4, 14);
            // Fields that the older layout does not store must keep the zero they were made with,
            // not pick up bytes of their neighbours.
            EXPECT_EQ(ch.b1, c.newLayout ? 11 : 0);
            EXPECT_EQ(ch.b2, c.newLayout ? 12 : 0);
            EXPECT_FLOAT_EQ(ch.f1, c.newLayout ? 0.5f : 0.0f);
            // The writer's level of 0.25 comes through from 289 on; for 288 the channel must show
            // 0.75 whatever the record says.
            EXPECT_FLOAT_EQ(ch.f2, c.levelReplaced ? 0.75f : 0.25f);
            EXPECT_FLOAT_EQ(ch.f3, -0.5f);
            EXPECT_FLOAT_EQ(ch.sends[2].level, 0.2f);
            EXPECT_FLOAT_EQ(ch.sends[2].pan, -0.2f);
            // Version 290 must give state flags {0, 1, 0, 1} where 291 gives {1, 0, 1, 0}. The
            // late flags below are expected the same in every version, so the inversion must not
            // reach them.
            const std::uint8_t set = c.invertedFlags ? 0 : 1;
            const std::uint8_t clear = c.invertedFlags ? 1 : 0;
            EXPECT_EQ(ch.furtherFlag, set);
            EXPECT_EQ(ch.stateFlags, (std::array<std::uint8_t, 4>{set, clear, set, clear}));
            EXPECT_EQ(ch.lateFlags, (std::array<std::uint8_t, 4>{1, 1, 0, 0}));
            EXPECT_EQ(ch.position, 3);
            for (const ImportInsertSlot& slot : ch.inserts) {
                // All four are plug-ins even at 288, where no kind word says so: a state block
                // with content is enough.
                EXPECT_EQ(slot.kind, ImportInsertSlot::ePlugIn);
                ASSERT_NE(slot.plugInState, nullptr);
                EXPECT_EQ(slot.plugInState->memoryStorage.getCapacity(), 7u);
            }
            // A table holds 129 presets. Without the block the vector stays empty; it is not
            // filled with unused presets.
            ASSERT_EQ(ch.presets.size(), c.presetBlock ? 129u : 0u);
            if (c.presetBlock) {
                EXPECT_EQ(ch.presets[3].used, 1);
                EXPECT_EQ(ch.presets[3].name, "Preset 3");
                EXPECT_EQ(ch.presets[4].used, 0);
            }
            EXPECT_EQ(ch.pageValues().size(), c.presetBlock ? 1u : 0u);
            // The preset content comes after the optional preset block, so its four bytes, "kept",
            // also show that the reader stood in the right place after it.
            ASSERT_NE(ch.presetContent(), nullptr);
            EXPECT_EQ(ch.presetContent()->memoryStorage.getCapacity(), 4u);
        }
    }
}

// Covers the four outcomes of an insert's kind word: a plug-in with state, a plug-in with an empty
// block, an internal effect and a kind with no reader.
TEST(Vesk1ChannelRecord, InsertSlotsByKind) {
    for (bool big : {false, true}) {
        ChannelFields fields;
        fields.inserts[0] = Vesk1Bytes(big).u32(1).block("plug").bytes();
        // A plug-in whose state block has length zero counts as an empty slot: its kind becomes
        // eEmpty and no state stream is made.
        fields.inserts[1] = Vesk1Bytes(big).u32(1).block("").bytes();
        fields.inserts[2] =
            Vesk1Bytes(big).u32(2).raw(internalEffect(big, 22, "Chorus", {0.5f, 0.25f})).bytes();
        // Nothing follows the unknown kind 9. The record still reads to its end, so the reader
        // must take no bytes beyond the word and leave the slot empty.
        fields.inserts[3] = Vesk1Bytes(big).u32(9).bytes();
        ChannelUnderTest t(eSoundChannel, 0, soundChannel(big, fields), big);
        ASSERT_TRUE(t.read);
        const auto& in = t.channel->inserts;
        EXPECT_EQ(in[0].kind, ImportInsertSlot::ePlugIn);
        EXPECT_EQ(in[1].kind, ImportInsertSlot::eEmpty);
        EXPECT_EQ(in[1].plugInState, nullptr);
        ASSERT_EQ(in[2].kind, ImportInsertSlot::eInternal);
        EXPECT_EQ(in[2].effect->effectId, 22u);
        EXPECT_EQ(in[2].effect->name, "Chorus");
        EXPECT_EQ(in[2].effect->values, (std::vector<float>{0.5f, 0.25f}));
        EXPECT_EQ(in[3].kind, ImportInsertSlot::eEmpty);
    }
}

// Effect 5008 stored with eleven values loses the second one, so {0, 1, 2, ...} becomes {0, 2, 3,
// ...}. Both the id and the count decide: ten values of 5008, or eleven of effect 19, stay whole.
TEST(Vesk1ChannelRecord, InternalEffectValues) {
    struct Case {
        std::uint32_t id;
        int stored;
        std::vector<float> kept;
    };
    const std::vector<float> eleven{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Case cases[] = {
        {5008, 11, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {5008, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {19, 11, eleven},
        {5008, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " with " << c.stored);
        const std::vector<float> stored(eleven.begin(), eleven.begin() + c.stored);
        ImportInternalFX fx;
        Source source(internalEffect(false, c.id, "fx", stored), false);
        // The effect is read with a null second argument, so its reader must get by without one.
        ASSERT_TRUE(fx.read(source.stream, nullptr));
        EXPECT_EQ(fx.values, c.kept);
        // The dropped value must still be taken from the stream, or whatever follows the effect
        // would be read four bytes too early.
        EXPECT_TRUE(source.stream.isAtEnd());
    }
}

// A block is a length and that many bytes. With length zero the callback must not run at all, so a
// reader never meets an empty stream.
TEST(Vesk1ChannelRecord, SubBlocksOfLengthZeroCallNoReader) {
    struct Case {
        std::string payload;
        int calls;
    };
    for (const Case& c : {Case{"", 0}, Case{"abcd", 1}}) {
        // The marker word after the block shows that the outer stream goes on right behind the
        // payload, whether or not the callback ran.
        Source source(Vesk1Bytes().block(c.payload).u32(0xAABBCCDD).bytes(), false);
        int calls = 0;
        std::uint32_t seen = 0;
        readSubBlock(source.stream, [&](GP::Stream& block) {
            ++calls;
            seen = block.readUInt32();
        });
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            // The bytes "abcd" read as a little-endian word: 'a' is 0x61 and lands in the lowest
            // byte, giving 0x64636261.
            EXPECT_EQ(seen, 0x64636261u);
        }
        EXPECT_EQ(source.stream.readUInt32(), 0xAABBCCDDu) << "reading goes on after the block";
    }
    // Through a channel: no MIDI block leaves the MIDI part as made.
    ChannelUnderTest t(eSoundChannel, 0, soundChannel(false), false);
    ASSERT_TRUE(t.read);
    // No tracks and a selected track of -1 are the values the MIDI part is made with, so a record
    // without the block must leave both.
    EXPECT_EQ(t.channel->midi.trackContainer.trackCount(), 0u);
    EXPECT_EQ(t.channel->midi.selectedTrack, -1);
}

TEST(Vesk1ChannelRecord, KindsMadeByABus) {
    struct Case {
        std::uint32_t kind;
        const char* name;
        std::int32_t index;
    };
    // Every kind is asked for with index 3. Only group and send channels keep it, and their names
    // count from one, giving "Group 4" and "Send 4"; the others answer -1.
    const Case cases[] = {
        {eInstrumentChannel, "Source", -1}, {eGroupChannel, "Group 4", 3}, {eFXChannel, "Send 4", 3},
        {eMasterChannel, "Master", -1},     {eSlaveChannel, "Slave", -1},  {eSoundChannel, "Source", -1},
    };
    ImportSoundMixer mixer;
    ImportAudioBus& bus = *mixer.buses().mainOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Asking for the next serial number does not use it up. The counter is static and shared
        // by all mixers, so tests compare against a value read just before and not against a fixed
        // number.
        const std::int32_t serial = ImportAudioBus::nextSerialNumber();
        ImportChannelBase* channel = bus.createChannel(&mixer, c.kind, 3);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->kind(), c.kind);
        EXPECT_EQ(channel->name, c.name);
        EXPECT_EQ(channel->index(), c.index);
        EXPECT_EQ(channel->serialNumber(), serial);
        // Making a channel also adds it to the owning mixer's list, in the order of creation,
        // which later tests rely on when they index that list.
        EXPECT_EQ(mixer.channels().back(), channel);
    }
    // The positions in the bus follow the table above: 0 is the instrument, 2 the send and 3 the
    // master.
    EXPECT_NE(dynamic_cast<InstrumentChannel*>(bus.channels()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<SoundChannel*>(bus.channels()[0].get()), nullptr) << "an instrument is an input";
    EXPECT_EQ(dynamic_cast<InstrumentChannel*>(bus.channels()[0].get())->privateBus().id(), 30);
    // A send channel starts with mode 2. Tests that read the mode from a record store another
    // value to tell the two apart.
    EXPECT_EQ(dynamic_cast<FXChannel*>(bus.channels()[2].get())->sendMode, 2u);
    // A master channel is tied to the Master Bus from the moment it is made, before any record is
    // read.
    EXPECT_EQ(bus.channels()[3]->inputBus(), mixer.buses().masterBus.get());
    // A kind without a class makes nothing but still takes a serial number.
    const std::int32_t before = ImportAudioBus::nextSerialNumber();
    EXPECT_EQ(bus.createChannel(&mixer, 5, 0), nullptr);
    EXPECT_EQ(ImportAudioBus::nextSerialNumber(), before + 1);
    // Six rows made six channels; the refused kind must not leave a null entry in the mixer's
    // list.
    EXPECT_EQ(mixer.channels().size(), 6u);
}

TEST(Vesk1ChannelRecord, KindFieldsAfterTheCommonRecord) {
    // Send channels: the send mode. Slave channels from 293: the target bus name.
    ChannelFields fx;
    // Stores 1 because a new send channel already holds 2, so the check below can only pass if the
    // word was read.
    fx.tail = Vesk1Bytes().u32(1).bytes();
    ChannelUnderTest send(eFXChannel, 0, channelRecord(false, fx), false);
    ASSERT_TRUE(send.read);
    EXPECT_EQ(dynamic_cast<FXChannel*>(send.channel)->sendMode, 1u);

    // The target bus name begins at 293. At 292 the record has no tail, and the name must stay
    // empty without the reader looking for one.
    for (std::uint32_t version : {292u, 293u}) {
        ChannelFields slave;
        slave.version = version;
        if (version > 292) slave.tail = Vesk1Bytes().str("Main Out").bytes();
        ChannelUnderTest t(eSlaveChannel, 0, channelRecord(false, slave, true), false);
        ASSERT_TRUE(t.read) << version;
        EXPECT_EQ(dynamic_cast<SlaveChannel*>(t.channel)->targetBusName, version > 292 ? "Main Out" : "");
    }

    // A master channel keeps its name and reads the Master Bus record.
    ChannelFields master;
    // The stored name must lose against the fixed one: the channel is still called "Master" after
    // reading.
    master.name = "Big Master";
    // The bus record inside the tail lists one sound channel. It must end up on the mixer's Master
    // Bus, not on the Main Out bus that holds the master channel.
    master.tail = busRecord(false, {{eSoundChannel, 0, soundChannel(false)}});
    ChannelUnderTest m(eMasterChannel, 0, channelRecord(false, master), false);
    ASSERT_TRUE(m.read);
    EXPECT_EQ(m.channel->name, "Master");
    EXPECT_EQ(m.mixer.buses().masterBus->channels().size(), 1u);
}

TEST(Vesk1ChannelRecord, InputBusesByName) {
    struct Case {
        std::string name;
        std::string expected; // empty: none
    };
    // "Main In" is another name for In 1. "Monitor 1 Out" is a bus of the mixer but is not taken
    // as an input, and it reads like an unknown or empty name: no bus and no failure.
    const Case cases[] = {
        {"Main Out", "Main Out"},     {"Main In", "In 1"},   {"In 1", "In 1"}, {"PFL Out", "PFL Out"},
        {"Master Bus", "Master Bus"}, {"Monitor 1 Out", ""}, {"Nowhere", ""},  {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelFields fields;
        fields.tail = Vesk1Bytes().str(c.name).bytes();
        // A bus that is found is read: an empty bus record follows.
        if (!c.expected.empty()) fields.tail += busRecord(false, {});
        ImportSoundMixer mixer;
        ImportChannelBase* channel = mixer.buses().in1->createChannel(&mixer, eSoundChannel, 0);
        Source source(channelRecord(false, fields), false);
        ASSERT_TRUE(channel->read(source.stream, &mixer));
        if (c.expected.empty())
            EXPECT_EQ(channel->inputBus(), nullptr);
        else
            EXPECT_EQ(channel->inputBus() ? channel->inputBus()->name() : "", c.expected);
        // Reaching the end proves both halves: the bus record is consumed when the name finds a
        // bus, and no byte is touched when it does not.
        EXPECT_TRUE(source.stream.isAtEnd());
    }
}

// Group n uses the bus with id n + 5, so groups 0 to 20 have ids 5 to 25 and 21 is the first
// without one.
TEST(Vesk1ChannelRecord, GroupChannelInputBuses) {
    struct Case {
        std::uint32_t group;
        std::int32_t index;
        std::int32_t busId; // -1: no bus
    };
    // The index names the channel's own bus (id index + 5); another group's bus is read as well.
    const Case cases[] = {{0, 0, 5}, {3, 3, 8}, {20, 20, 25}, {3, 1, 8}, {21, 21, -1}, {400, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " index " << c.index);
        ChannelFields fields;
        fields.tail = Vesk1Bytes().u32(c.group).bytes();
        // The bus record is written only for a group that has a bus. For groups 21 and 400 the
        // record ends after the number, and the reader must stop there too.
        if (c.busId >= 0) fields.tail += busRecord(false, {});
        ImportSoundMixer mixer;
        ImportChannelBase* channel = mixer.buses().mainOut->createChannel(&mixer, eGroupChannel, c.index);
        Source source(channelRecord(false, fields), false);
        ASSERT_TRUE(channel->read(source.stream, &mixer))
            << (channel->lastFailure() ? channel->lastFailure() : "");
        EXPECT_TRUE(source.stream.isAtEnd());
        if (c.busId < 0) {
            EXPECT_EQ(channel->inputBus(), nullptr);
            // The bus table stays empty as well, so a number out of range creates nothing on the
            // way to being ignored.
            EXPECT_TRUE(mixer.buses().groupBuses.empty());
        } else {
            ASSERT_NE(channel->inputBus(), nullptr);
            EXPECT_EQ(channel->inputBus()->id(), c.busId);
            EXPECT_EQ(channel->inputBus()->name(), "Group " + std::to_string(c.group + 1) + " Bus");
            // findGroupBus takes the bus id and not the group number: group 3 is looked up as 8.
            EXPECT_EQ(mixer.buses().findGroupBus(c.busId), channel->inputBus());
        }
    }
}

// --- Buses ----------------------------------------------------------------------------------------

TEST(Vesk1Bus, HoldsAtMost128ChannelsAndARecordListingMoreFails) {
    const std::string channel = soundChannel(false);
    // One count at the limit and one just past it.
    for (std::size_t count : {std::size_t(128), std::size_t(129)}) {
        SCOPED_TRACE(count);
        std::vector<ChannelEntry> entries(count, ChannelEntry{eSoundChannel, 0, channel});
        ImportSoundMixer mixer;
        // This bus stands outside the mixer's table. The mixer is passed to the read as the owner
        // of the channels made.
        ImportAudioBus bus(9, "Nine");
        Source source(busRecord(false, entries), false);
        const bool read = bus.read(source.stream, &mixer);
        // For 129 entries the first 128 channels stay on the bus; a failed read does not clear
        // what it has already made.
        EXPECT_EQ(bus.channels().size(), 128u);
        if (count == 128) {
            EXPECT_TRUE(read);
            EXPECT_EQ(bus.lastFailure(), nullptr);
        } else {
            EXPECT_FALSE(read);
            // The nil text, because the failure is createChannel returning null for the 129th
            // entry and not a check of the stored count.
            EXPECT_STREQ(bus.lastFailure(), streamNilMessage);
        }
        // The limit holds for direct calls too, not only while a record is read.
        EXPECT_EQ(bus.createChannel(&mixer, eSoundChannel, 0), nullptr);
    }
}

// Each row breaks one thing in a bus record and names the text it must fail with. The texts differ
// by cause, so a row also shows which check caught it.
TEST(Vesk1Bus, RecordChecks) {
    struct Case {
        const char* what;
        std::string bytes;
        bool withOwner;
        const char* failure; // null: reads
    };
    // One sound channel on the bus. The two rows that are cut short take a prefix of these same
    // bytes.
    const std::string good = busRecord(false, {{eSoundChannel, 0, soundChannel(false)}});
    // The hand-written rows spell out the layout: version, a word, the name, a 16-bit count, then
    // kind, index and record for each channel. Running out of bytes in the bus's own fields gives
    // the bad-stream text; running out inside a channel gives the false text, because the bus only
    // sees that the channel's read failed.
    const Case cases[] = {
        {"a good record", good, true, nullptr},
        {"no owner", good, false, streamNilMessage},
        {"another version", Vesk1Bytes().u32(289).u32(0).str("b").u16(0).bytes(), true, streamFalseMessage},
        {"a kind without a class", Vesk1Bytes().u32(288).u32(0).str("b").u16(1).u32(5).u32(0).bytes(), true,
         streamNilMessage},
        {"a channel that fails", Vesk1Bytes().u32(288).u32(0).str("b").u16(1).u32(7).u32(0).u32(306).bytes(),
         true, streamFalseMessage},
        {"a count beyond the bytes", Vesk1Bytes().u32(288).u32(0).str("b").u16(60000).bytes(), true,
         streamFalseMessage},
        {"cut short in its name", good.substr(0, 10), true, streamIsBadMessage},
        {"cut short in a channel", good.substr(0, 40), true, streamFalseMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportSoundMixer mixer;
        ImportAudioBus bus(9, "Nine");
        Source source(c.bytes, false);
        // A null owner must be refused with a message even though the bytes are good, since the
        // channels need a mixer to belong to.
        EXPECT_EQ(bus.read(source.stream, c.withOwner ? &mixer : nullptr), c.failure == nullptr);
        if (c.failure)
            EXPECT_STREQ(bus.lastFailure(), c.failure);
        else
            EXPECT_EQ(bus.channels().size(), 1u);
    }
    // A write-only storage is no stream to read from.
    GP::MemoryStream writeOnly;
    writeOnly.memoryStorage.open(GP::IStorage::ModeWrite, 16, 16);
    ImportSoundMixer mixer;
    ImportAudioBus bus(9, "Nine");
    EXPECT_FALSE(bus.read(writeOnly, &mixer));
    EXPECT_STREQ(bus.lastFailure(), streamFalseMessage);
}

TEST(Vesk1Bus, FixedBusesGroupBusesAndNames) {
    ImportSoundMixer mixer;
    ImportBusTable& b = mixer.buses();
    // The ids are not in the order of the table: the monitors have 3 and 4, group buses begin at 5
    // and PFL Out has 27, above the last group bus at 25.
    const std::pair<ImportAudioBus*, std::pair<std::int32_t, const char*>> fixed[] = {
        {b.masterBus.get(), {0, "Master Bus"}},
        {b.mainOut.get(), {1, "Main Out"}},
        {b.in1.get(), {2, "In 1"}},
        {b.pflOut.get(), {27, "PFL Out"}},
        {b.monitor1Out.get(), {3, "Monitor 1 Out"}},
        {b.monitor2Out.get(), {4, "Monitor 2 Out"}},
    };
    for (const auto& [bus, expected] : fixed) {
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->id(), expected.first);
        EXPECT_EQ(bus->name(), expected.second);
    }
    // Index 2 gives id 7 by adding 5, and the name "Group 3 Bus" by counting from one.
    ImportAudioBus* group = mixer.createGroupBus(2);
    EXPECT_EQ(group->id(), 7);
    EXPECT_EQ(group->name(), "Group 3 Bus");
    // Group buses are found by name through the same lookup as the fixed ones.
    EXPECT_EQ(b.findByName("Group 3 Bus"), group);
    EXPECT_EQ(mixer.groupBus(2), group) << "found, not made again";
    EXPECT_EQ(b.groupBuses.size(), 1u);
    // Setting up a sound mixer creates the six fixed buses only; these two lists start empty.
    EXPECT_TRUE(b.directOutBuses.empty());
    EXPECT_TRUE(b.inputBuses.empty());
    // A bare mixer has no buses and makes none.
    ImportMixer bare;
    EXPECT_EQ(bare.groupBus(2), nullptr);
    EXPECT_EQ(bare.buses().findByName("Main Out"), nullptr);
}

// --- Main slots, nesting, instruments -------------------------------------------------------------

TEST(Vesk1MainSlot, KindsAndPages) {
    for (bool big : {false, true}) {
        // A plug-in slot of a sound channel, record version 10: state, pages and page values.
        ChannelFields plugIn;
        // The first word, 10, is the slot's version and the second its kind. The pages and the
        // page values after the state are read only in this form.
        plugIn.mainSlot = Vesk1Bytes(big)
                              .u32(10)
                              .u32(1)
                              .block("plug-in state")
                              .raw(pageContainer(big, {"Page A", "Page B"}, 22))
                              .raw(pageValues(big, 293, 2))
                              .bytes();
        ChannelUnderTest t(eSoundChannel, 0, soundChannel(big, plugIn), big);
        ASSERT_TRUE(t.read) << (t.channel->lastFailure() ? t.channel->lastFailure() : "");
        const ImportMainSlot& slot = t.channel->mainSlot;
        EXPECT_EQ(slot.version, 10u);
        EXPECT_EQ(slot.kind, ImportMainSlot::ePlugIn);
        EXPECT_TRUE(slot.pagesFollow);
        ASSERT_NE(slot.plugInState, nullptr);
        // The length of "plug-in state", 13 bytes: the state is kept whole and without its length
        // word.
        EXPECT_EQ(slot.plugInState->memoryStorage.getCapacity(), 13u);
        ASSERT_NE(slot.pageHolder, nullptr);
        const auto& pages = slot.pageHolder->pageContainer().pages;
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[1]->name, "Page B");
        EXPECT_EQ(pages[1]->u2, 6u);
        EXPECT_EQ(pages[1]->i4, 8);
        // The writer gives each field of an assignment its own value, so two fields read in the
        // wrong order show up here.
        const ImportControllerAssignment& knob = pages[0]->assignments[3];
        EXPECT_EQ(knob.slot, 3);
        EXPECT_EQ(knob.name, "Page A/3");
        EXPECT_EQ((std::array<std::int32_t, 5>{knob.s1, knob.s2, knob.g2, knob.g1, knob.w}),
                  (std::array<std::int32_t, 5>{5, 6, 7, 8, 180}));
        EXPECT_EQ((std::array<std::uint8_t, 6>{knob.e1, knob.e2, knob.e3, knob.e4, knob.e5, knob.e6}),
                  (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(knob.onText, "On");
        EXPECT_EQ(knob.further, 63);
        ASSERT_EQ(knob.destinations.size(), 1u);
        EXPECT_FLOAT_EQ(knob.destinations[0].maximum, 1.0f);
        // Button slots 8..15 whose destination word b is 22 switch both switches on.
        for (std::size_t j = 0; j < 19; ++j) {
            const ImportControllerAssignment& a = pages[0]->assignments[j];
            EXPECT_EQ(a.isButton, j >= 8 && j <= 15) << j;
            // Both switches are expected at 1 on button slots; the other slots keep the 5 that was
            // stored.
            EXPECT_EQ(a.s1, a.isButton ? 1 : 5) << j;
        }
        const auto& values = slot.pageHolder->pageValues();
        ASSERT_EQ(values.size(), 2u);
        // Page values are indexed by page, then preset, then entry. Checking the last preset and
        // the last entry of the second page shows that the whole block was read in step.
        EXPECT_FLOAT_EQ((*values[1])[128][15].value, 128.15f);
        EXPECT_EQ((*values[1])[128][15].extra[4], 4);
        EXPECT_TRUE(t.mixer.pageValues().empty()) << "the holder keeps them, not the channel's mixer";
    }

    // Words below 10 are the kind itself and no pages follow; a group channel's slot has none
    // either, and other kinds read nothing more.
    struct Case {
        std::uint32_t channelKind;
        std::string slot;
        std::uint32_t kind;
        bool holder;
    };
    const Case cases[] = {
        {eSoundChannel, Vesk1Bytes().u32(1).block("s").bytes(), 1, true},
        {eFXChannel, Vesk1Bytes().u32(10).u32(1).block("s").bytes(), 1, true},
        {eSoundChannel, Vesk1Bytes().u32(10).u32(7).bytes(), 7, false},
        {eSoundChannel, Vesk1Bytes().u32(3).bytes(), 3, false},
    };
    for (const Case& c : cases) {
        ChannelFields fields;
        fields.mainSlot = c.slot;
        // The tail has to match the channel kind: an input bus name for a sound channel, a mode
        // word for a send channel. With the wrong one the record would not read.
        fields.tail = c.channelKind == eSoundChannel ? noBusName(false) : Vesk1Bytes().u32(2).bytes();
        ChannelUnderTest t(c.channelKind, 0, channelRecord(false, fields), false);
        ASSERT_TRUE(t.read);
        EXPECT_EQ(t.channel->mainSlot.kind, c.kind);
        // A plug-in slot gets its page holder even when no pages follow, so the holder alone does
        // not say that pages were stored; the other kinds get none.
        EXPECT_EQ(t.channel->mainSlot.pageHolder != nullptr, c.holder);
        if (c.holder) {
            EXPECT_TRUE(t.channel->mainSlot.pageHolder->pageContainer().pages.empty());
        }
    }
}

// Tries one level, the deepest one allowed and the first one refused.
TEST(Vesk1MainSlot, NestedSoundsReadEightDeepAndFailBeyond) {
    // Each nested sound is followed by its info as XML, so the XML layer must be running before
    // the mixer is read.
    startXmlLayer();
    for (int depth : {1, 8, 9}) {
        SCOPED_TRACE(depth);
        ImportSoundMixer mixer;
        Source source(nestedMixer(false, depth), false);
        // The mixer is passed as its own owner at the outermost level.
        const bool read = mixer.read(source.stream, &mixer);
        EXPECT_EQ(read, depth <= ImportMixer::maximumNesting);
        // After a refused read the levels are not looked into.
        if (!read) continue;
        // Walks down one level per round: the only channel of a mixer leads through its main slot
        // to the next mixer. The outer mixer is level 0, so the first nested one answers 1.
        const ImportSoundMixer* level = &mixer;
        for (int d = 0; d < depth; ++d) {
            ASSERT_EQ(level->channels().size(), 1u);
            const ImportMainSlot& slot = level->channels()[0]->mainSlot;
            ASSERT_EQ(slot.kind, ImportMainSlot::eNestedSound);
            level = slot.nestedSound.get();
            EXPECT_EQ(level->nesting(), d + 1);
            EXPECT_EQ(level->soundInfo().name, "Level");
        }
        // The walk must end at a channel with an empty slot, or more levels were read than were
        // written.
        EXPECT_EQ(level->channels()[0]->mainSlot.kind, ImportMainSlot::eNone);
    }
}

// An instrument's main slot lists slave channels instead of a plug-in or a sound. They go on the
// instrument's own bus, which has the usual limit of 128.
TEST(Vesk1MainSlot, InstrumentSlavesGoOnItsPrivateBus) {
    for (std::uint32_t count : {2u, 128u, 129u}) {
        SCOPED_TRACE(count);
        ChannelFields slave;
        slave.name = "Layer";
        slave.tail = Vesk1Bytes().str("Main Out").bytes();
        const std::string slaveRecord = channelRecord(false, slave, true);
        ChannelFields instrument;
        Vesk1Bytes slot;
        // A word of 0, the number of slaves, then an index and a full channel record for each.
        slot.u32(0).u32(count);
        for (std::uint32_t i = 0; i < count; ++i)
            slot.u32(i).raw(slaveRecord);
        instrument.mainSlot = slot.bytes();
        // The instrument's own input bus name comes after the common record, behind all the
        // slaves, so it is read correctly only if every slave took exactly its own bytes.
        instrument.tail = noBusName(false);
        ChannelUnderTest t(eInstrumentChannel, 0, channelRecord(false, instrument), false);
        auto& bus = dynamic_cast<InstrumentChannel*>(t.channel)->privateBus();
        // The count is checked as a whole. This differs from a bus record with 129 entries, which
        // keeps the first 128 channels.
        if (count > 128) {
            EXPECT_FALSE(t.read);
            EXPECT_TRUE(bus.channels().empty()) << "refused before any slave is made";
            continue;
        }
        ASSERT_TRUE(t.read);
        ASSERT_EQ(bus.channels().size(), count);
        EXPECT_EQ(bus.channels()[1]->name, "Layer");
        EXPECT_EQ(bus.channels()[1]->kind(), eSlaveChannel);
        // The extra one is the instrument itself, which was made first.
        EXPECT_EQ(t.mixer.channels().size(), count + 1) << "slaves join the mixer's list";
    }
}

// --- Pages and presets ----------------------------------------------------------------------------

TEST(Vesk1Pages, ForgedCountsAndBadStreamsThrowTheirTexts) {
    // Page containers report failure by throwing a text, unlike channels and buses, which return
    // false and keep the text.
    struct Case {
        const char* what;
        std::string bytes;
        const char* thrown;
    };
    // Counts that cannot fit give the false text, while bytes that merely run out give the
    // bad-stream text. The second row claims 2^30 destinations with 300 bytes left, so the count
    // must be compared with the remaining bytes before memory is set aside.
    const Case cases[] = {
        {"2^31 pages", Vesk1Bytes().u32(0x80000000u).bytes(), streamFalseMessage},
        {"a destination count beyond the bytes",
         Vesk1Bytes()
             .u32(1)
             .u16(2)
             .str("p")
             .u16(2)
             .str("a")
             .u32(0x40000000u)
             .raw(std::string(300, '\0'))
             .bytes(),
         streamFalseMessage},
        {"cut short", pageContainer(false, {"One"}).substr(0, 500), streamIsBadMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportPageContainer pages;
        Source source(c.bytes, false);
        // Stays null if nothing is thrown, and the comparison below then fails, so a read that
        // wrongly succeeds is caught as well.
        const char* thrown = nullptr;
        try {
            pages.read(source.stream);
        } catch (const char* text) {
            thrown = text;
        }
        EXPECT_STREQ(thrown, c.thrown);
    }
}

// Zero and negative counts mean no pages and read on; counts larger than the bytes can hold must
// throw before the list is resized.
TEST(Vesk1Pages, PageValueCountsAreCheckedBeforeAnythingGrows) {
    struct Case {
        std::int32_t count;
        bool reads;
    };
    for (const Case& c :
         {Case{0, true}, Case{-5, true}, Case{64, false}, Case{65, false}, Case{0x7FFFFFFF, false}}) {
        SCOPED_TRACE(c.count);
        // Only the first preset's count is forged; the bytes hold no page for it.
        Vesk1Bytes w;
        // A version word, then one page count for each of the 129 presets. After the forged count
        // only the 128 zero counts are left, 512 bytes.
        w.u32(293).i32(c.count);
        for (int preset = 1; preset < 129; ++preset)
            w.i32(0);
        ImportPageContainerOwner owner;
        Source source(w.bytes(), false);
        bool read = true;
        try {
            owner.readPageValues(source.stream);
        } catch (const char*) {
            read = false;
        }
        EXPECT_EQ(read, c.reads);
        // Empty in every row: a refused count must not leave pages behind that were made before
        // the throw.
        EXPECT_TRUE(owner.pageValues().empty());
    }
}

// Each table version from 1 to 5 adds fields to a preset. The expected -10 marks a field that the
// version does not store and that must keep its starting value.
TEST(Vesk1Presets, ChannelPresetTableByVersion) {
    struct Case {
        std::int32_t a;
        std::int32_t six1;  // -10 unset below 2
        std::string name;   // from 3
        std::int32_t link0; // from 4
        std::int32_t last;  // from 5
    };
    const Case cases[] = {
        {1, -10, "", -10, -10},        {2, 101, "", -10, -10},      {3, 101, "Preset 7", -10, -10},
        {4, 101, "Preset 7", 11, -10}, {5, 101, "Preset 7", 11, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        ImportSoundMixer mixer;
        ImportChannelBase* channel = mixer.buses().mainOut->createChannel(&mixer, eSoundChannel, 0);
        // Two pages are asked for in every row, but the check below expects them only from version
        // 3 on.
        Source source(channelPresets(false, c.a, 2), false);
        ASSERT_NO_THROW(channel->readPresets(source.stream));
        EXPECT_TRUE(source.stream.isAtEnd());
        const ImportChannelPreset& p = channel->presets[7];
        // Preset 7, entry 6 holds 7.6, so both the preset and the entry can be told from the
        // value.
        EXPECT_FLOAT_EQ(p.x[6], 7.6f);
        EXPECT_FLOAT_EQ(p.x[7], 0.5f);
        EXPECT_EQ(p.six[1], c.six1);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.links[0], c.link0);
        EXPECT_EQ(p.recordLast, c.last);
        EXPECT_EQ(channel->pageValues().size(), c.a > 2 ? 2u : 0u);
        if (c.a > 2) {
            EXPECT_FLOAT_EQ((*channel->pageValues()[1])[7][0].value, 701.0f);
        }
        // The four value blocks do not depend on the table version. The last entry of the last
        // block also shows that all earlier ones were read in full.
        ASSERT_EQ(channel->valueBlocks.size(), 4u);
        EXPECT_FLOAT_EQ(channel->valueBlocks[3][128][15], 3.0f);
    }
    ImportSoundMixer mixer;
    ImportChannelBase* channel = mixer.buses().mainOut->createChannel(&mixer, eSoundChannel, 0);
    // The first word is the record version, where 306 is the highest one read; the 5 after it
    // would be a good table version on its own.
    Source newer(Vesk1Bytes().u32(307).i32(5).bytes(), false);
    EXPECT_THROW(channel->readPresets(newer.stream), const char*);
}

// The mixer's own table comes first, then a block of presets for each channel. Every version step
// changes how many bytes a preset takes, so a wrong branch would also put the channel blocks out
// of step.
TEST(Vesk1Presets, MixerPresetsAndEveryChannelsBlock) {
    struct Case {
        std::uint32_t r;
        bool read;    // from 290
        bool strings; // from 306, when the byte c is 0
        bool pages;   // from 291
    };
    for (const Case& c : {Case{289, false, false, false}, Case{291, true, false, true},
                          Case{305, true, false, true}, Case{306, true, true, true}}) {
        SCOPED_TRACE(c.r);
        Vesk1Bytes w;
        w.u32(c.r);
        // At 289 nothing is stored for the mixer's presets, and the reader must go straight on to
        // the channel blocks.
        if (c.read) {
            for (int i = 0; i < 129; ++i) {
                w.i32(1000 + i).str("Mix " + std::to_string(i)).u32(1).u32(2);
                if (c.r > 305) {
                    // From 306 a float, two integers and a zero byte come before three strings;
                    // the last byte is the in-use mark. Older records have three integers in their
                    // place.
                    w.f32(0.5f).i32(3).i32(4).u8(0).str("x").str("y").str("z").u8(1);
                } else {
                    w.i32(5).i32(6).i32(7).u8(1);
                }
                // One page per preset with 16 entries. From 293 each entry carries five further
                // integers, so the row for 291 covers pages without them.
                if (c.r > 290) {
                    w.i32(1);
                    for (int e = 0; e < 16; ++e) {
                        w.f32(static_cast<float>(i));
                        if (c.r >= 293)
                            for (int k = 0; k < 5; ++k)
                                w.i32(k);
                    }
                }
            }
        }
        // The sound mixer's part: a version word and one preset block per channel.
        w.u32(306).block(channelPresets(false, 5)).block("");
        ImportSoundMixer mixer;
        // Two channels for the two blocks written above. The blocks are handed out in the order of
        // the mixer's channel list: the full one to the first, the empty one to the second.
        ImportChannelBase* first = mixer.buses().mainOut->createChannel(&mixer, eSoundChannel, 0);
        ImportChannelBase* second = mixer.buses().mainOut->createChannel(&mixer, eSoundChannel, 0);
        Source source(w.bytes(), false);
        ASSERT_NO_THROW(mixer.readPresets(source.stream));
        EXPECT_TRUE(source.stream.isAtEnd());
        const ImportMixerPreset& p = mixer.presets()[5];
        // Preset 5 was stored with index 1005. When no table is read it keeps its own position, 5,
        // and the name it was made with.
        EXPECT_EQ(p.index, c.read ? 1005 : 5);
        EXPECT_EQ(p.name, c.read ? "Mix 5" : "Untitled 0");
        EXPECT_EQ(p.s3, c.strings ? "z" : "");
        // The integer 5 is stored only in records from 290 to 305; both other forms must leave 0.
        EXPECT_EQ(p.k1, c.read && !c.strings ? 5 : 0);
        EXPECT_EQ(p.inUse, c.read ? 1 : 0);
        EXPECT_EQ(p.one, 1);
        EXPECT_EQ(mixer.pageValues().size(), c.pages ? 1u : 0u);
        ASSERT_EQ(first->presets.size(), 129u);
        EXPECT_EQ(first->presets[3].used, 1);
        EXPECT_TRUE(second->presets.empty()) << "an empty block reads no table";
    }
}

// --- Whole mixers ---------------------------------------------------------------------------------

namespace {

// A mixer of every channel kind: a sound channel with a nested sound, an instrument with two
// slaves, a send and a master on Main Out and the monitors, two group channels, mixer pages.
MixerFields everyKind(bool big) {
    // Callers count on this giving six channels in the mixer's list: the sound, the instrument,
    // its two slaves, the send and the master. Channels of the nested sound belong to its own
    // mixer and are not counted.
    MixerFields m;
    m.pages = pageContainer(big, {"Mixer Page"});
    m.presetContent = "mixer content";
    ChannelFields sound;
    sound.name = "Pad";
    sound.key = 41;
    // The nested mixer holds one more sound itself, so this channel leads two levels down.
    sound.mainSlot = Vesk1Bytes(big).u32(2).raw(nestedMixer(big, 1)).raw(framedInfo(big, "Inner")).bytes();
    sound.midiBlock = directMidi(big, DirectMidiFields{});
    m.mainOut.push_back({eSoundChannel, 0, soundChannel(big, sound)});
    ChannelFields slave;
    slave.tail = Vesk1Bytes(big).str("Keys Out").bytes();
    const std::string slaveRecord = channelRecord(big, slave, true);
    ChannelFields instrument;
    instrument.name = "Keys";
    instrument.mainSlot =
        Vesk1Bytes(big).u32(0).u32(2).u32(0).raw(slaveRecord).u32(1).raw(slaveRecord).bytes();
    // The tail names In 1, a bus that exists, so a bus record has to follow; an empty one keeps
    // the channel count unchanged.
    instrument.tail = Vesk1Bytes(big).str("In 1").raw(busRecord(big, {})).bytes();
    m.mainOut.push_back({eInstrumentChannel, 0, channelRecord(big, instrument)});
    ChannelFields send;
    send.name = "Echo";
    send.tail = Vesk1Bytes(big).u32(3).bytes();
    m.monitor1.push_back({eFXChannel, 1, channelRecord(big, send)});
    ChannelFields master;
    master.tail = busRecord(big, {});
    m.monitor2.push_back({eMasterChannel, 0, channelRecord(big, master)});
    return m;
}

// Groups 0 and 4 leave a gap, which shows that buses are made for the groups used and not for all
// up to the highest.
MixerFields withGroups(bool big) {
    MixerFields m = everyKind(big);
    for (std::uint32_t g : {0u, 4u}) {
        ChannelFields group;
        group.name = "Drums";
        group.tail = Vesk1Bytes(big).u32(g).raw(busRecord(big, {})).bytes();
        m.groups.push_back({g, g, channelRecord(big, group)});
    }
    return m;
}

// The order tested is the order of reading: Main Out with the slaves right behind their
// instrument, then the two monitors, then the groups.
void expectEveryKind(ImportSoundMixer& mixer, bool groups) {
    const auto& channels = mixer.channels();
    // A failed ASSERT here leaves only this helper; the test that called it carries on.
    ASSERT_EQ(channels.size(), groups ? 8u : 6u);
    EXPECT_EQ(channels[0]->name, "Pad");
    EXPECT_EQ(channels[0]->channelKey, 41u);
    EXPECT_EQ(channels[0]->mainSlot.nestedSound->soundInfo().name, "Inner");
    EXPECT_EQ(channels[0]->midi.trackContainer.trackCount(), 0u);
    EXPECT_EQ(channels[1]->kind(), eInstrumentChannel);
    EXPECT_EQ(channels[1]->inputBus(), mixer.buses().in1.get());
    EXPECT_EQ(channels[2]->kind(), eSlaveChannel);
    EXPECT_EQ(channels[3]->kind(), eSlaveChannel);
    EXPECT_EQ(channels[4]->name, "Echo");
    EXPECT_EQ(dynamic_cast<FXChannel*>(channels[4])->sendMode, 3u);
    EXPECT_EQ(channels[5]->name, "Master");
    EXPECT_EQ(mixer.pageContainer().pages.size(), 1u);
    ASSERT_NE(mixer.presetContent(), nullptr);
    // The length of "mixer content", 13 bytes.
    EXPECT_EQ(mixer.presetContent()->memoryStorage.getCapacity(), 13u);
    if (!groups) return;
    EXPECT_EQ(channels[6]->kind(), eGroupChannel);
    EXPECT_EQ(channels[6]->name, "Drums");
    EXPECT_EQ(channels[7]->inputBus()->name(), "Group 5 Bus");
    ASSERT_EQ(mixer.buses().groupBuses.size(), 2u);
    // The bus record inside each group channel is empty, so the one channel on this bus is a group
    // channel itself.
    EXPECT_EQ(mixer.buses().groupBuses[0]->channels().size(), 1u);
}

// Lays out a document as the loop meets it: the opening chunk, the sound info, the mixer record
// and the closing mark. The document's version and the record's version in `fields` are set apart
// from each other.
std::vector<std::uint8_t> mixerDocument(bool big, bool compressed, const MixerFields& fields,
                                        std::uint32_t version = 306, bool framedInfo = true) {
    DocumentBuilder document(version, big ? GP::Stream::Reversed : GP::Stream::AsStored, compressed);
    document.chunk(GP::fourCC("vsnd")).writeUInt32(2);
    document.stream().writeUInt32(0);
    if (framedInfo)
        writeFramedInfo(document.chunk(infoChunkTag), "Old Performance");
    else
        writeRawInfo(document.chunk(infoChunkTag), "Old Performance");
    const std::string record = mixerRecord(big, fields);
    document.chunk(GP::fourCC("gnrc")).write(record.data(), record.size());
    document.mark(GP::fourCC("VSND"));
    return document.finish();
}

// The stream reads straight from the caller's bytes, which must outlive the call. No byte order is
// set here, so for a big-endian document the loop has to find the order from the document itself.
std::int32_t loadInto(const std::vector<std::uint8_t>& bytes, ImportSoundMixer& mixer) {
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return loadDocument(source, mixer);
}

} // namespace

TEST(Vesk1Mixer, RecordOfEveryChannelKind) {
    startXmlLayer();
    for (bool big : {false, true}) {
        for (bool groups : {false, true}) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << (groups ? " with groups" : ""));
            ImportSoundMixer mixer;
            Source source(mixerRecord(big, groups ? withGroups(big) : everyKind(big)), big);
            ASSERT_TRUE(mixer.read(source.stream, &mixer))
                << (mixer.lastFailure() ? mixer.lastFailure() : "");
            // Nothing may be left over; a reader that skipped the last part would otherwise pass
            // the field checks.
            EXPECT_TRUE(source.stream.isAtEnd());
            EXPECT_EQ(mixer.recordVersion(), 306u);
            expectEveryKind(mixer, groups);
        }
    }
}

TEST(Vesk1Mixer, DocumentsReadThroughTheDocumentLoop) {
    startXmlLayer();
    for (bool big : {false, true}) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << (compressed ? " zlib" : " raw"));
            // The sound info may be wrapped in its tag and length or be plain XML, and both must
            // give the same name.
            for (bool framed : {true, false}) {
                ImportSoundMixer mixer;
                EXPECT_TRUE(mixer.isSoundSource());
                EXPECT_FALSE(mixer.isPerformanceSource());
                EXPECT_EQ(loadInto(mixerDocument(big, compressed, withGroups(big), 306, framed), mixer),
                          eLoadRead);
                EXPECT_EQ(mixer.soundInfo().name, "Old Performance")
                    << (framed ? "framed" : "bare") << " XML";
                expectEveryKind(mixer, true);
            }
        }
    }
    // The openings it takes: 'info' up to 304, 'vsnd' up to 306.
    struct Opening {
        std::uint32_t tag;
        std::uint32_t version;
        std::int32_t result;
    };
    const std::uint32_t info = infoChunkTag, vsnd = GP::fourCC("vsnd"), ssnd = GP::fourCC("ssnd");
    // Rows sit on both sides of each limit. The tag matters as well as the number: 305 is too new
    // for 'info' but would be fine for 'vsnd', and 'ssnd' is refused at a version that 'info'
    // accepts.
    const Opening openings[] = {{info, 300, eLoadRead},  {info, 304, eLoadRead}, {info, 305, eLoadFailed},
                                {vsnd, 288, eLoadRead},  {vsnd, 306, eLoadRead}, {vsnd, 307, eLoadFailed},
                                {ssnd, 300, eLoadFailed}};
    for (const Opening& o : openings) {
        SCOPED_TRACE(testing::Message() << std::hex << o.tag << std::dec << " " << o.version);
        DocumentBuilder document(o.version);
        // A document that opens with 'info' has no chunk before it; for the others the opening
        // chunk holds one word.
        if (o.tag != info) document.chunk(o.tag).writeUInt32(1);
        writeFramedInfo(document.chunk(infoChunkTag), "Opened");
        const std::string record = mixerRecord(false, everyKind(false));
        document.chunk(GP::fourCC("gnrc")).write(record.data(), record.size());
        ImportSoundMixer mixer;
        EXPECT_EQ(loadInto(document.finish(), mixer), o.result);
        // A refused opening must stop the load before the mixer record is touched, so no channel
        // exists afterwards.
        EXPECT_EQ(mixer.channels().size(), o.result == eLoadRead ? 6u : 0u);
    }
    // A record above 306 fails the document.
    MixerFields future = everyKind(false);
    // Only the record is too new; the document around it is still version 306, so the refusal
    // comes from the record's own check.
    future.version = 307;
    ImportSoundMixer refused;
    EXPECT_EQ(loadInto(mixerDocument(false, false, future), refused), eLoadFailed);
    EXPECT_STREQ(refused.lastFailure(), streamFalseMessage);
    ImportMixer bare;
    EXPECT_FALSE(bare.isSoundSource());
    // The record itself is good and reads in a sound mixer; only the plain mixer type turns it
    // down.
    Source source(mixerRecord(false, everyKind(false)), false);
    EXPECT_FALSE(bare.read(source.stream, &bare));
    EXPECT_STREQ(bare.lastFailure(), streamFalseMessage) << "a bare mixer reads no version";
}

// The engine's mixer hands a first-version document to a first-version mixer of its own, which
// keeps what the document holds for the conversion at its end.
TEST(Vesk1Mixer, TheEnginesMixerReadsAFirstVersionDocumentIntoItsModel) {
    startXmlLayer();
    createPathRegistryOnce();
    // Declared before the engine so that it is still in force while the engine is destroyed.
    OwnerThreadScope owner;
    DESC::Engine engine;
    engine.setUp();
    ASSERT_NE(engine.createDefaultSlot(true, true).second, nullptr);
    // The default slot is the first one, and its module is expected to be the mixer under test.
    auto* mixer = dynamic_cast<DESC::MixerModule*>(engine.mainModule()->structure()->slotAt(0)->module());
    ASSERT_NE(mixer, nullptr);
    // The same mixer loads all four documents one after another. The exact channel counts below
    // hold only if each load starts from an empty model.
    for (bool big : {false, true}) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << (compressed ? " zlib" : " raw"));
            const std::vector<std::uint8_t> bytes = mixerDocument(big, compressed, withGroups(big));
            GP::MemoryStream source;
            source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
            ASSERT_EQ(mixer->loadFromStream(source), eLoadRead);
            ImportSoundMixer* model = mixer->version1Mixer();
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->soundInfo().name, "Old Performance");
            expectEveryKind(*model, true);
            // The conversion at the document's end makes one channel per first-version channel
            // and leaves the model as read.
            EXPECT_EQ(mixer->mixerStructure()->channelCount(), model->channels().size());
        }
    }
    // A record cut short fails the document; the model read so far stays with the mixer until the
    // next load.
    DocumentBuilder document(306);
    document.chunk(GP::fourCC("vsnd")).writeUInt32(1);
    writeFramedInfo(document.chunk(infoChunkTag), "Cut");
    const std::string record = mixerRecord(false, withGroups(false));
    // Half of the record is enough to fail in the middle of it, while the info chunk before it is
    // complete. That is why the name "Cut" is there to be found after the failure.
    document.chunk(GP::fourCC("gnrc")).write(record.data(), record.size() / 2);
    const std::vector<std::uint8_t> cut = document.finish();
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, cut.data(), cut.size());
    EXPECT_EQ(mixer->loadFromStream(source), eLoadFailed);
    ASSERT_NE(mixer->version1Mixer(), nullptr);
    EXPECT_EQ(mixer->version1Mixer()->soundInfo().name, "Cut");
    engine.deinit();
}

// --- Damage ---------------------------------------------------------------------------------------

TEST(Vesk1Damage, EveryPrefixOfARecordFailsCleanly) {
    startXmlLayer();
    for (bool big : {false, true}) {
        // The mixer without groups, in both byte orders; it already takes the reader through
        // nested sounds, slaves, pages and a MIDI block.
        const std::string record = mixerRecord(big, everyKind(big));
        // Stops one short of the full length, because only the whole record may succeed. Length 0
        // is included, so an empty stream must fail too.
        for (std::size_t length = 0; length < record.size(); ++length) {
            // A new mixer each time, so channels from an earlier prefix cannot affect the next
            // one.
            ImportSoundMixer mixer;
            Source source(record.substr(0, length), big);
            ASSERT_FALSE(mixer.read(source.stream, &mixer)) << length;
            // A failed read must also leave a text; callers print it.
            ASSERT_NE(mixer.lastFailure(), nullptr);
        }
    }
}

// Only asks that loading comes back with a known result. A cut or changed document may still read,
// for example when the changed byte lies in a name, so success is accepted.
TEST(Vesk1Damage, EveryPrefixAndFlippedByteOfADocumentAnswers) {
    startXmlLayer();
    // Uncompressed, so that a cut or a flipped byte reaches the record's fields directly and is
    // not stopped at the decompression.
    const std::vector<std::uint8_t> document = mixerDocument(false, false, withGroups(false));
    for (std::size_t length = 0; length < document.size(); length += 3) {
        ImportSoundMixer mixer;
        const std::vector<std::uint8_t> prefix(document.begin(), document.begin() + length);
        const std::int32_t result = loadInto(prefix, mixer);
        ASSERT_GE(result, eLoadRead);
        ASSERT_LE(result, eLoadFailed);
    }
    // A step of 7 is not a multiple of 4, so the flips fall on each of the four bytes of a word in
    // turn: offsets 0, 7, 14 and 21 are bytes 0, 3, 2 and 1.
    for (std::size_t at = 0; at < document.size(); at += 7) {
        std::vector<std::uint8_t> flipped = document;
        // Turns over all eight bits, so a zero high byte in a count or length becomes 0xFF and
        // makes the number huge or negative.
        flipped[at] ^= 0xFF;
        ImportSoundMixer mixer;
        const std::int32_t result = loadInto(flipped, mixer);
        ASSERT_GE(result, eLoadRead);
        ASSERT_LE(result, eLoadFailed);
    }
}

TEST(Vesk1Damage, BlockLengthsPastTheEndFailBeforeAnyByteIsTaken) {
    // Eight bytes follow the length, so 9 is the smallest length that does not fit. The other two
    // catch a check that adds the length to the position and overflows, or that takes it as
    // signed.
    for (std::uint32_t length : {9u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        Source source(Vesk1Bytes().u32(length).u32(1).u32(2).bytes(), false);
        const char* thrown = nullptr;
        try {
            copyBlock(source.stream);
        } catch (const char* text) {
            thrown = text;
        }
        EXPECT_STREQ(thrown, streamIsBadMessage);
        // Position 4 is just behind the length word: the check has to come before any copying or
        // allocation.
        EXPECT_EQ(source.stream.memoryStorage.getPosition(), 4u) << "nothing read after the length";
    }
    // In a channel: its main slot's plug-in state claims more than the record holds.
    ChannelFields fields;
    fields.mainSlot = Vesk1Bytes().u32(1).u32(0x7FFFFFF0u).bytes();
    ChannelUnderTest t(eSoundChannel, 0, soundChannel(false, fields), false);
    EXPECT_FALSE(t.read);
    // The slot must not keep a stream for a state that was not read.
    EXPECT_EQ(t.channel->mainSlot.plugInState, nullptr);
}

TEST(Vesk1Damage, RecordsNestedWithoutEndFailAtTheirLimit) {
    // A sound channel reads the record of the bus it names as its input, whose channels may name
    // buses again: a forged chain of them ends at the nesting limit instead of at the end of the
    // stack (the four buses it cycles through never fill up before).
    const char* names[] = {"Master Bus", "Main Out", "In 1", "PFL Out"};
    for (int levels : {100, 300}) {
        SCOPED_TRACE(levels);
        // The innermost record is an empty bus; each round below wraps the record so far in one
        // more sound channel on one more bus.
        std::string record = busRecord(false, {});
        for (int level = 0; level < levels; ++level) {
            ChannelFields sound;
            sound.tail = Vesk1Bytes().str(names[level % 4]).raw(record).bytes();
            record = busRecord(false, {{eSoundChannel, 0, channelRecord(false, sound)}});
        }
        ImportSoundMixer mixer;
        Source source(record, false);
        // The comparison only separates the two cases, 100 levels that must read and 300 that must
        // not. With 300 levels over four buses each holds about 75 channels, so the bus limit of
        // 128 cannot be what ends the read.
        EXPECT_EQ(mixer.buses().mainOut->read(source.stream, &mixer), levels < 128);
    }
}
