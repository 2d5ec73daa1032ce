// The first version's MIDI objects and a channel's MIDI part: objects by kind, both event-record
// layouts, old and new times, tracks, the structure and direct readers, and the copies into the
// channel's filter, modifier and tracks.
#include "Vesk1RecordWriter.h"

#include "gp/MemoryStream_GP.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"
#include "importer/vesk1/SeqObjects_V2IMPORT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::VESK1;
using namespace OV::V2IMPORT::TESTING;

namespace {

// Bytes together with a read stream over them. The buffer is opened in the constructor body
// because `stream` is declared before `bytes_` and so is initialised first; by then the parameter
// has been moved from, so the member has to be used.
class Source {
public:
    Source(std::string bytes, bool big = false) : bytes_(std::move(bytes)) {
        stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes_.data(), bytes_.size());
        // The flag has to match the order the bytes were written in, since nothing here looks at
        // the bytes to find out.
        stream.setByteOrder(big ? GP::Stream::Reversed : GP::Stream::AsStored);
    }
    GP::MemoryStream stream;

private:
    std::string bytes_;
};

// A sound channel whose MIDI block holds `block`, read on a mixer of its own.
struct MidiChannel {
    // The channel is created on this mixer's main bus, and the struct keeps just a plain pointer
    // to it, which it does not delete.
    ImportSoundMixer mixer;
    ImportChannelBase* channel = nullptr;
    // Kept as a result instead of being asserted here, so that tests of malformed blocks can
    // expect false.
    bool read = false;

    // Wraps the block in a complete channel record, so a test passes through the same channel
    // reader as any other record. The byte order given must be the one the block itself was built
    // with.
    explicit MidiChannel(const std::string& block, bool big = false) {
        ChannelFields fields;
        fields.midiBlock = block;
        fields.tail = noBusName(big);
        channel = mixer.buses().mainOut->createChannel(&mixer, eSoundChannel, 0);
        // The source ends with the constructor, so tests see what the channel kept from the read,
        // not the stream.
        Source source(channelRecord(big, fields), big);
        read = channel->read(source.stream, &mixer);
    }
    ImportChannelBaseMidi& midi() { return channel->midi; }
};

// Each child must be a complete object with its own header, because the children are joined
// without separators and just their number is written ahead of them.
std::string structureBlock(std::uint32_t version, const std::vector<std::string>& children) {
    Vesk1Bytes w;
    objectHeader(w, version, 1, "Structure");
    w.u32(static_cast<std::uint32_t>(children.size()));
    for (const std::string& child : children)
        w.raw(child);
    // Versions up to 6 carry seven more words after the last child. The test that uses this helper
    // passes 4, 5 and 6, so its blocks all end with them.
    if (version <= 6) w.u32(2).u32(0).u32(1).u32(2).u32(3).u32(4).u32(7);
    return w.bytes();
}

// The bytes of one track on their own, fit both for a stream of their own and as a child of a
// structure block.
std::string trackBytes(const TrackFields& t) {
    Vesk1Bytes w;
    trackObject(w, t);
    return w.bytes();
}

// What iconv makes of the bytes as Windows-1252 text; empty when iconv cannot run.
std::string iconvFromWindows1252(const std::string& bytes) {
    // A writable array, because mkstemp replaces the X characters in place. The text goes through
    // a file so that arbitrary bytes need no shell quoting; the command line contains nothing but
    // this path.
    char path[] = "/tmp/ov-vesk1-iconv-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    FILE* file = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffered bytes, which must be on disk before iconv opens the file.
    std::fclose(file);
    const std::string command = std::string("iconv -f WINDOWS-1252 -t UTF-8 ") + path;
    std::string out;
    // A missing iconv still lets popen start a shell, but nothing arrives on its standard output,
    // so the result stays empty just as when popen itself fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    // pclose has waited for the command by now, so the file is no longer being read.
    std::remove(path);
    return out;
}

} // namespace

// --- Objects and event records --------------------------------------------------------------------

TEST(Vesk1MidiObjects, MadeByKindWithTheirNames) {
    // Kinds 3 and 99 have no type of their own here, yet they still give an object that keeps the
    // requested kind. Kinds 1 and 2 share the placeholder name, so their types are checked
    // separately below.
    struct Case {
        std::uint32_t kind;
        const char* name;
    };
    const Case cases[] = {{1, "<no name>"},  {2, "<no name>"},    {4, "Track"},          {12, "Midi Out"},
                          {15, "Midi In"},   {16, "Midi Filter"}, {17, "Midi Modifier"}, {18, "Midi Mapper"},
                          {19, "Midi Gate"}, {3, "<no name>"},    {99, "<no name>"}};
    for (const Case& c : cases) {
        std::unique_ptr<SEQ::Object> object = SEQ::createObject(c.kind);
        EXPECT_EQ(object->kind, c.kind);
        EXPECT_EQ(object->name, c.name) << c.kind;
    }
    EXPECT_NE(dynamic_cast<SEQ::Structure*>(SEQ::createObject(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<SEQ::Input*>(SEQ::createObject(2).get()), nullptr);
    auto track = SEQ::createObject(4);
    // A cast to a reference throws on a wrong type, so the checks below cannot run on a null
    // pointer.
    const auto& t = dynamic_cast<SEQ::Track&>(*track);
    // -1 marks a track that has read no clips yet; a track that was read holds the real count.
    EXPECT_EQ(t.clipCount, -1);
    EXPECT_EQ(t.positionB, AB::BeatTickTime(4, 0));
    EXPECT_EQ(t.positionC, AB::BeatTickTime(4, 0));
    EXPECT_EQ(t.t, -1);
    const SEQ::MidiModifier modifier;
    EXPECT_EQ(modifier.mapping[0], 1) << "inputs below 1 map to the first output";
    EXPECT_EQ(modifier.mapping[127], 127);
}

TEST(Vesk1MidiObjects, EventRecordsOfBothLayouts) {
    // `floats` is written for versions up to 4 and `bytes` for later ones; the other list stays
    // empty. The last fields are what both layouts must come to once read.
    struct Case {
        const char* what;
        std::uint32_t version;
        std::vector<float> floats; // versions up to 4
        std::vector<std::uint8_t> bytes;
        std::uint8_t status, data1, data2;
        std::uint32_t messageClass;
    };
    // In the float layout the type picks the status in steps of 0x10 from 0x80: type 1 gives 0x90
    // and type 3 gives 0xB0, while 7 and 15 both end at 0xF0. The first data value is taken as it
    // is and limited to 127, the second is scaled by 127 and cut off: 0.5 gives 63.5, stored as
    // 63. NaN and infinity count as 0, so infinity does not become 127.
    const Case cases[] = {
        {"note on bytes", 5, {}, {0x91, 60, 100}, 0x91, 60, 100, SEQ::eChannelMessage},
        {"data bytes keep 7 bits", 5, {}, {0x80, 0xFF, 0x80}, 0x80, 0x7F, 0x00, SEQ::eChannelMessage},
        {"system byte", 5, {}, {0xF8}, 0xF8, 0, 0, SEQ::eSystemMessage},
        {"later items ignored", 5, {}, {0xB0, 7, 64, 99, 98}, 0xB0, 7, 64, SEQ::eChannelMessage},
        {"type 1 float", 4, {1.0f, 64.0f, 0.5f}, {}, 0x90, 64, 63, SEQ::eChannelMessage},
        {"type 7 float", 4, {7.0f}, {}, 0xF0, 0, 0, SEQ::eSystemMessage},
        {"type 15 float", 3, {15.0f}, {}, 0xF0, 0, 0, SEQ::eSystemMessage},
        {"clamped first data", 4, {3.0f, 300.0f, 1.0f}, {}, 0xB0, 127, 127, SEQ::eChannelMessage},
        {"values that are no numbers",
         4,
         {std::nanf(""), std::nanf(""), std::numeric_limits<float>::infinity()},
         {},
         0x80,
         0,
         0,
         SEQ::eChannelMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vesk1Bytes w;
        w.u32(c.version).u32(1);
        // Both branches store a time of two beats and a fraction. The newer form holds beats and
        // ticks; the older is a double in 24ths of a beat, so 60.0 is 2.5 beats, or 2 beats and
        // 120000 ticks.
        if (c.version > 3)
            w.i32(2).u32(60000);
        else
            w.f64(60.0);
        if (c.version > 4) {
            w.u32(static_cast<std::uint32_t>(c.bytes.size()));
            for (std::uint8_t d : c.bytes)
                w.u8(d);
        } else {
            w.u32(static_cast<std::uint32_t>(c.floats.size()));
            for (float f : c.floats)
                w.f32(f);
            // The float layout has one more byte between its items and the closing word. Without
            // it the closing word would be read one byte off.
            w.u8(0);
        }
        w.u32(9);
        Source source(w.bytes());
        SEQ::Event event;
        ASSERT_TRUE(SEQ::readMidiEvent(source.stream, event));
        // Shows that the reader passes over surplus items as well: the case with five bytes uses
        // three, but all five must be consumed for the closing word to come out as 9.
        EXPECT_TRUE(source.stream.isAtEnd());
        EXPECT_EQ(event.status(), c.status);
        EXPECT_EQ(event.data1(), c.data1);
        EXPECT_EQ(event.data2(), c.data2);
        EXPECT_EQ(event.messageClass(), c.messageClass);
        EXPECT_EQ(event.kind, 48u);
        EXPECT_EQ(event.word1, 1u);
        EXPECT_EQ(event.word2, 9u);
        EXPECT_EQ(event.time, c.version > 3 ? AB::BeatTickTime(2, 60000) : AB::BeatTickTime(2, 120000));
    }
    // Version 5 is the newest event layout accepted, so 6 must be refused even though enough bytes
    // follow.
    Source newer(Vesk1Bytes().u32(6).u32(0).i32(0).u32(0).u32(0).u32(0).bytes());
    SEQ::Event event;
    EXPECT_FALSE(SEQ::readMidiEvent(newer.stream, event));
    Source forged(Vesk1Bytes().u32(4).u32(0).i32(0).u32(0).u32(0x7FFFFFFF).bytes());
    EXPECT_FALSE(SEQ::readMidiEvent(forged.stream, event)) << "an item count beyond the bytes";
}

// A beat has 240000 ticks, so one stored unit is 10000. For example 36.0 is 1.5 beats: 1 beat and
// 120000 ticks.
TEST(Vesk1MidiObjects, OldTimesCountTwentyFourthsOfABeat) {
    struct Case {
        double stored;
        AB::BeatTickTime time;
    };
    for (const Case& c :
         {Case{96.0, {4, 0}}, Case{0.0, {0, 0}}, Case{36.0, {1, 120000}}, Case{1.0, {0, 10000}}}) {
        Source source(Vesk1Bytes().f64(c.stored).bytes());
        AB::BeatTickTime time;
        ASSERT_TRUE(SEQ::readOldTime(source.stream, time));
        EXPECT_EQ(time, c.time) << c.stored;
    }
}

TEST(Vesk1MidiObjects, TracksByVersion) {
    // The same stored values give different tracks by version. Below 10 a loop byte of 0 clears C,
    // while from 10 on C stands whatever the byte says. T counts from version 9 and is -1 before
    // that; F counts from 11 and is 0 before that.
    struct Case {
        std::uint32_t version;
        std::uint8_t loop;
        AB::BeatTickTime c;
        std::int32_t t;
        std::uint8_t flagF;
    };
    // Stored: A 1, B 2, C 8 beats, T 60, F 1.
    const Case cases[] = {
        {6, 1, {8, 0}, -1, 0}, {6, 0, {0, 0}, -1, 0},  {8, 0, {0, 0}, -1, 0},  {9, 0, {0, 0}, 60, 0},
        {9, 1, {8, 0}, 60, 0}, {10, 0, {8, 0}, 60, 0}, {11, 0, {8, 0}, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " loop " << int(c.loop));
        TrackFields fields;
        fields.version = c.version;
        fields.loop = c.loop;
        fields.a = 1.0;
        fields.b = 2.0;
        fields.c = 8.0;
        fields.t = 60;
        fields.flagF = 1;
        fields.events = {{0x90, 60, 100}, {0x80, 60, 0}};
        Source source(trackBytes(fields));
        SEQ::Track track;
        ASSERT_TRUE(track.read(source.stream));
        EXPECT_TRUE(source.stream.isAtEnd());
        EXPECT_EQ(track.positionA, AB::BeatTickTime(1, 0));
        EXPECT_EQ(track.positionB, AB::BeatTickTime(2, 0));
        EXPECT_EQ(track.positionC, c.c);
        EXPECT_EQ(track.t, c.t);
        EXPECT_EQ(track.flagF, c.flagF);
        // The events of one stored track arrive as a single clip.
        ASSERT_EQ(track.clips.size(), 1u);
        EXPECT_EQ(track.clipCount, 1);
        ASSERT_EQ(track.clips[0].events.size(), 2u);
        EXPECT_EQ(track.clips[0].events[1].status(), 0x80);
        // The fields give message bytes without times, so the one beat here comes from the record
        // writer, which spaces the events.
        EXPECT_EQ(track.clips[0].events[1].time, AB::BeatTickTime(1, 0));
        track.clearContent();
        EXPECT_TRUE(track.clips.empty());
    }
    SEQ::Track old;
    Source tooOld(Vesk1Bytes().u32(2).u32(4).str("x").bytes());
    EXPECT_FALSE(old.read(tooOld.stream));
}

TEST(Vesk1MidiObjects, FilterModifierMapperAndInputRecords) {
    // The records below are written back to back into one stream and must be read in the same
    // order. A reader that takes too much or too little spoils each record after it, and the check
    // for the end of the stream covers the last one.
    FilterFields f;
    f.low = 20;
    f.high = 90;
    f.channel = 3;
    f.switches = {1, 0, 1, 0, 0, 1};
    Vesk1Bytes w;
    filterObject(w, 8, f);
    modifierObject(w, 8, ModifierFields{5, 2, {10, 100, 20, 110}});
    // The nines differ from the defaults, so they would show up if a version 7 record were taken
    // to have settings.
    modifierObject(w, 7, ModifierFields{9, 9, {9, 9, 9, 9}});
    objectHeader(w, 8, 18, "Map");
    w.u32(1).u32(2).u32(3);
    objectHeader(w, 5, 15, "In");
    w.u32(7).u8(0).u8(0);
    Source source(w.bytes());
    SEQ::MidiFilter filter;
    ASSERT_TRUE(filter.read(source.stream));
    EXPECT_EQ(filter.low, 20u);
    EXPECT_EQ(filter.high, 90u);
    EXPECT_EQ(filter.channel, 3u);
    EXPECT_EQ(filter.switches, (std::array<std::uint8_t, 6>{1, 0, 1, 0, 0, 1}));
    SEQ::MidiModifier modifier;
    ASSERT_TRUE(modifier.read(source.stream));
    EXPECT_EQ(modifier.offset, 5);
    EXPECT_EQ(modifier.curveType, 2);
    EXPECT_EQ(modifier.values, (std::array<std::int32_t, 4>{10, 100, 20, 110}));
    // Input 5 lies below the input low of 10, so it maps to the output low, 20. With the default
    // values it would map to 5.
    EXPECT_EQ(modifier.mapping[5], 20) << "the mapping follows the read values";
    SEQ::MidiModifier older;
    ASSERT_TRUE(older.read(source.stream));
    EXPECT_EQ(older.offset, 0) << "records up to 7 hold no settings";
    EXPECT_EQ(older.values, (std::array<std::int32_t, 4>{1, 127, 1, 127}));
    SEQ::MidiMapper mapper;
    ASSERT_TRUE(mapper.read(source.stream));
    EXPECT_EQ((std::array<std::int32_t, 3>{mapper.v1, mapper.v2, mapper.v3}),
              (std::array<std::int32_t, 3>{1, 2, 3}));
    SEQ::MidiIn in;
    ASSERT_TRUE(in.read(source.stream));
    EXPECT_EQ(in.value, 7);
    EXPECT_EQ(in.name, "In");
    EXPECT_TRUE(source.stream.isAtEnd());
}

// --- The channel's MIDI part ----------------------------------------------------------------------

TEST(Vesk1MidiPart, BlockVersionsBelowFourLeaveThePartEmpty) {
    // These versions still count as a successful read. The two words after the version are not
    // taken as content, and the part keeps its starting values: no tracks, mask 0 and no selected
    // track.
    for (std::uint32_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        MidiChannel t(Vesk1Bytes().u32(w).u32(0xFFFFFFFF).u32(17).bytes());
        ASSERT_TRUE(t.read);
        EXPECT_EQ(t.midi().trackContainer.trackCount(), 0u);
        EXPECT_EQ(t.midi().filter.channelMask, 0u);
        EXPECT_EQ(t.midi().selectedTrack, -1);
    }
}

TEST(Vesk1MidiPart, StructureBlocks) {
    // The children mix tracks with other kinds on purpose. Numbers follow the order of the tracks,
    // not the position among the children: "Second" is the sixth child but gets number 2. The
    // input and the object of kind 3 are read past and add no track.
    for (std::uint32_t version : {4u, 5u, 6u}) {
        SCOPED_TRACE(version);
        Vesk1Bytes filter, modifier, in, other;
        FilterFields f;
        f.channel = 2;
        filterObject(filter, version, f);
        modifierObject(modifier, version, ModifierFields{});
        objectHeader(in, version, 15, "In");
        in.u32(0).u8(1).u8(1);
        objectHeader(other, version, 3, "Three");
        TrackFields first;
        first.version = version;
        first.name = "First";
        first.loop = 0;
        TrackFields second = first;
        second.name = "Second";
        second.loop = 1;
        MidiChannel t(structureBlock(version, {filter.bytes(), trackBytes(first), in.bytes(), other.bytes(),
                                               modifier.bytes(), trackBytes(second)}));
        ASSERT_TRUE(t.read) << (t.channel->lastFailure() ? t.channel->lastFailure() : "");
        const DESC::TrackContainer& c = t.midi().trackContainer;
        ASSERT_EQ(c.trackCount(), 2u);
        EXPECT_EQ(c.trackAt(0)->name(), "First");
        EXPECT_EQ(c.trackAt(1)->name(), "Second");
        EXPECT_EQ(c.trackIdCounter(), 2);
        EXPECT_EQ(c.trackIndexOfId(1), 0);
        EXPECT_EQ(c.trackIndexOfId(2), 1);
        EXPECT_FALSE(c.trackAt(0)->loopOn()) << "old tracks without loop lose their loop length";
        // The test sets no loop length, so the 8 beats are the default of the track fields.
        EXPECT_EQ(c.trackAt(1)->loopLength(), AB::BeatTickTime(8, 0));
        EXPECT_TRUE(c.trackAt(1)->loopOn());
        // Stored channel 2 clears bit 1 of a full 16-bit mask: 0xFFFF without 0x0002 is 0xFFFD.
        EXPECT_EQ(t.midi().filter.channelMask, 0xFFFDu);
    }
    // A structure that does not read fails the channel.
    MidiChannel broken(Vesk1Bytes().u32(5).u32(1).str("S").u8(0).bytes());
    // The block ends one byte into the four-byte child count that should follow the name.
    EXPECT_FALSE(broken.read);
}

TEST(Vesk1MidiPart, DirectRecordsNumberTracksByVersion) {
    // `stored` holds the numbers in the record, `numbers` the ones each track must end up with; 0
    // there means that the track gets none.
    struct Case {
        std::uint32_t version;
        std::vector<std::uint32_t> stored;
        std::vector<std::uint32_t> numbers; // in track order
        std::uint32_t counter;
    };
    // Up to version 10 the tracks are numbered from 1 in order and the counter ends at their
    // count, 3, not at the 40 in the fields. From 11 on the numbers and the counter come from the
    // record. In the last case the second 5 is already taken, so that track stays in the container
    // without a number.
    const Case cases[] = {
        {7, {}, {1, 2, 3}, 3},
        {10, {}, {1, 2, 3}, 3},
        {11, {7, 3, 9}, {7, 3, 9}, 40},
        {13, {5, 5, 6}, {5, 0, 6}, 40},
    };
    for (bool big : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.version << (big ? " big" : " little"));
            DirectMidiFields fields;
            fields.version = c.version;
            fields.tracks.resize(3);
            fields.numbers = c.stored;
            fields.counter = 40;
            // Each case's third number belongs to a real track, so the selection must survive
            // unchanged.
            fields.selected = static_cast<std::int32_t>(c.numbers[2]);
            MidiChannel t(directMidi(big, fields), big);
            ASSERT_TRUE(t.read) << (t.channel->lastFailure() ? t.channel->lastFailure() : "");
            const DESC::TrackContainer& container = t.midi().trackContainer;
            ASSERT_EQ(container.trackCount(), 3u);
            std::size_t numbered = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                // A track without a number reports -1, which keeps it out of the count below.
                const std::int32_t id = container.idOfTrack(container.trackAt(i));
                if (id >= 0) ++numbered;
                if (c.numbers[i] == 0) {
                    EXPECT_EQ(id, -1) << "a taken number enters nothing";
                    continue;
                }
                EXPECT_EQ(id, static_cast<std::int32_t>(c.numbers[i])) << i;
                EXPECT_EQ(container.trackIndexOfId(id), static_cast<std::int32_t>(i));
            }
            // The version stands in for the case with the repeated number, the one above 12. A new
            // case above 12 without a repeat, or a repeat at a lower version, needs this line
            // changed.
            EXPECT_EQ(numbered, c.version > 12 ? 2u : 3u);
            EXPECT_EQ(container.trackIdCounter(), static_cast<std::int32_t>(c.counter));
            EXPECT_EQ(t.midi().selectedTrack, static_cast<std::int32_t>(c.numbers[2]));
            const ImportChannelBaseMidi& m = t.midi();
            // Each setting joins the record at its own version: the first at 9, the third at 10,
            // the fourth at 12 and the fifth at 13. Earlier records leave the defaults, and the
            // fourth's default is -1, not 0.
            EXPECT_EQ(m.playerSetting1, c.version > 8 ? 21 : 0);
            EXPECT_EQ(m.playerSetting3, c.version > 9 ? 23u : 0u);
            EXPECT_EQ(m.playerSetting4, c.version > 11 ? 24 : -1);
            EXPECT_EQ(m.playerSetting5, c.version > 12 ? 25 : 0);
        }
}

TEST(Vesk1MidiPart, SelectedTracksAndFailures) {
    struct Case {
        std::int32_t selected;
        std::int32_t expected;
    };
    // Version 10 numbers the two tracks 1 and 2. A selection of zero or more that matches no track
    // becomes -1, while a negative one is kept as stored, so -7 stays -7.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{0, -1}, Case{-1, -1}, Case{-7, -7}}) {
        DirectMidiFields fields;
        fields.version = 10;
        fields.tracks.resize(2);
        fields.selected = c.selected;
        MidiChannel t(directMidi(false, fields));
        ASSERT_TRUE(t.read);
        EXPECT_EQ(t.midi().selectedTrack, c.expected) << c.selected;
    }
    DirectMidiFields newer;
    // Version 13 is read above; 14 is one past it and must be refused.
    newer.version = 14;
    EXPECT_FALSE(MidiChannel(directMidi(false, newer)).read);
    // A track count no record could hold fails before any track is made.
    Vesk1Bytes forged;
    // A valid filter and modifier come first, because the track count follows them in the block;
    // the failure is then down to the count.
    forged.u32(10);
    filterObject(forged, 8, FilterFields{});
    modifierObject(forged, 8, ModifierFields{});
    forged.i32(0x7FFFFFFF);
    MidiChannel t(forged.bytes());
    EXPECT_FALSE(t.read);
    EXPECT_EQ(t.midi().trackContainer.trackCount(), 0u);
}

// --- Copies into the channel ----------------------------------------------------------------------

TEST(Vesk1MidiCopies, FilterChannelsKeysAndSwitches) {
    // Channels 1 to 16 clear one bit of a full mask, bit channel - 1: channel 5 clears bit 4 and
    // gives 0xFFEF. Any other value leaves the mask as it was, which is why 0x1234 is set
    // beforehand.
    struct ChannelCase {
        std::uint32_t channel;
        std::uint32_t mask;
    };
    for (const ChannelCase& c :
         {ChannelCase{1, 0xFFFE}, ChannelCase{16, 0x7FFF}, ChannelCase{5, 0xFFEF}, ChannelCase{0, 0x1234},
          ChannelCase{17, 0x1234}, ChannelCase{0xFFFFFFFF, 0x1234}}) {
        ImportChannelBaseMidi midi;
        midi.filter.channelMask = 0x1234;
        SEQ::MidiFilter stored;
        stored.channel = c.channel;
        midi.applyMidiFilter(stored);
        EXPECT_EQ(midi.filter.channelMask, c.mask) << c.channel;
    }
    // Both keys are limited to 127 and then put in order: 200 and 100 become 127 and 100, and end
    // as 100..127. `previousHigh` is the upper key before the copy; an old 50 must not hold down a
    // new range of 60..72.
    struct KeyCase {
        std::uint32_t low, high;
        std::int32_t previousHigh;
        std::int32_t keyLow, keyHigh;
    };
    for (const KeyCase& c :
         {KeyCase{200, 100, 127, 100, 127}, KeyCase{60, 72, 50, 60, 72}, KeyCase{72, 60, 127, 60, 72},
          KeyCase{300, 400, 127, 127, 127}, KeyCase{0, 127, 10, 0, 127}}) {
        ImportChannelBaseMidi midi;
        midi.filter.keyHigh = c.previousHigh;
        SEQ::MidiFilter stored;
        stored.low = c.low;
        stored.high = c.high;
        midi.applyMidiFilter(stored);
        EXPECT_EQ(midi.filter.keyLow, c.keyLow) << c.low << ".." << c.high;
        EXPECT_EQ(midi.filter.keyHigh, c.keyHigh) << c.low << ".." << c.high;
    }
    // The status bit for each stored switch, in switch order. The bits do not rise with the
    // switches: the fourth sets 0x04, the second 0x08.
    const std::uint32_t bits[] = {0x02, 0x08, 0x20, 0x04, 0x40, 0x10};
    for (std::size_t s = 0; s < 6; ++s) {
        ImportChannelBaseMidi midi;
        SEQ::MidiFilter stored;
        stored.switches[s] = 1;
        midi.applyMidiFilter(stored);
        EXPECT_EQ(midi.filter.statusMask, bits[s]) << "switch " << s + 1;
    }
    // Switches only add: bits already set stay, and the set keeps to eight bits.
    ImportChannelBaseMidi midi;
    // The six switches together are 0x7E. Joined with 0x181 that makes 0x1FF, and the bit above
    // the low eight is dropped.
    midi.filter.statusMask = 0x181;
    SEQ::MidiFilter stored;
    stored.switches = {1, 1, 1, 1, 1, 1};
    midi.applyMidiFilter(stored);
    EXPECT_EQ(midi.filter.statusMask, 0xFFu);
}

TEST(Vesk1MidiCopies, Modifier) {
    ImportChannelBaseMidi midi;
    // With the link on, the linked value is the modifier's value plus the offset: 10 - 12 = -2.
    midi.modifier.linked = true;
    midi.modifier.value = 10;
    SEQ::MidiModifier stored;
    stored.offset = -12;
    stored.curveType = 6;
    stored.values = {20, 100, 30, 120};
    midi.applyMidiModifier(stored);
    EXPECT_EQ(midi.modifier.offset, -12);
    EXPECT_EQ(midi.modifier.linkedValue, -2);
    EXPECT_EQ(midi.modifier.curveType, MEDIA::MidiModifier::eCurveConcave4);
    EXPECT_EQ(midi.modifier.inputLow, 20);
    EXPECT_EQ(midi.modifier.inputHigh, 100);
    EXPECT_EQ(midi.modifier.outputLow, 30);
    EXPECT_EQ(midi.modifier.outputHigh, 120);
    // The table must be rebuilt from the new ranges: input 10 lies below 20 and gives the output
    // low, input 127 lies above 100 and gives the output high.
    EXPECT_EQ(midi.modifier.velocityTable[10], 30);
    EXPECT_EQ(midi.modifier.velocityTable[127], 120);
    // The setters keep their limits.
    stored.values = {127, 1, 300, 300};
    // Runs on the state left by the first copy, and the low input is set before the high one. 127
    // is held one below the current high of 100, giving 99; then 1 is held one above that, giving
    // 100. Outputs stop at 127.
    midi.applyMidiModifier(stored);
    EXPECT_EQ(midi.modifier.inputLow, 99);
    EXPECT_EQ(midi.modifier.inputHigh, 100);
    EXPECT_EQ(midi.modifier.outputHigh, 127);
}

TEST(Vesk1MidiCopies, Tracks) {
    SEQ::Track stored;
    stored.name = "Riff";
    stored.positionA = {1, 5};
    stored.positionB = {3, 0};
    stored.flagF = 1;
    stored.t = 64;
    stored.clips.resize(2);
    SEQ::Event on;
    // From the top byte down, the packed word holds the class, the status and the two data bytes:
    // 0x20, 0x90, 0x3C, 0x64.
    on.packed = 0x20903C64;
    on.word1 = 1;
    on.word2 = 0xFFFFFFFF;
    on.time = {0, 10};
    SEQ::Event off = on;
    off.packed = 0x20803C00;
    off.time = {1, 0};
    SEQ::Event clock = on;
    clock.packed = 0x10F80000;
    clock.word1 = 7;
    clock.word2 = 3;
    clock.time = {0, 10};
    // The second clip is out of time order, and the clock shares its time with the note in the
    // first clip. This tests both the sorting across clips and the order of equal times.
    stored.clips[0].events = {on};
    stored.clips[1].events = {off, clock};
    struct Case {
        AB::BeatTickTime loop;
        bool looping;
    };
    // Looping follows from the length alone: zero turns it off, and a single tick is enough to
    // turn it on.
    for (const Case& c : {Case{{0, 0}, false}, Case{{4, 0}, true}, Case{{0, 1}, true}}) {
        stored.positionC = c.loop;
        ImportChannelBaseMidi midi;
        DESC::Vesk2Track* track = midi.addTrackFromVersion1(stored);
        ASSERT_EQ(midi.trackContainer.trackCount(), 1u);
        // The returned pointer refers to the track inside the container, which owns it, so the
        // test must not delete it.
        EXPECT_EQ(midi.trackContainer.trackAt(0), track);
        EXPECT_EQ(track->owner(), &midi.trackContainer);
        EXPECT_EQ(midi.trackContainer.idOfTrack(track), -1) << "the caller numbers it";
        EXPECT_EQ(track->loopLength(), c.loop);
        EXPECT_EQ(track->loopOn(), c.looping);
        // A and B are the two times kept beside the loop length: start and the material's end.
        EXPECT_EQ(track->start(), AB::BeatTickTime(1, 5));
        EXPECT_EQ(track->contentLength(), AB::BeatTickTime(3, 0));
        EXPECT_TRUE(track->secondFlag());
        EXPECT_EQ(track->selectingNote(), 64);
        EXPECT_EQ(track->name(), "Riff");
        // In time order, an event after the earlier-stored ones of its time (clip order, then
        // list order).
        const std::vector<DESC::TrackEvent>& events = track->events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].time, AB::BeatTickTime(0, 10));
        EXPECT_EQ(events[0].event.messageWord(), 0x20903C64u);
        EXPECT_EQ(events[0].event.status(), 0x90);
        EXPECT_EQ(events[0].event.data1(), 0x3C);
        EXPECT_EQ(events[0].event.data2(), 0x64);
        EXPECT_EQ(events[0].event.kind, AB::MidiEvent::kindMidi);
        // The first stored word becomes the kind and the second the port, with 0xFFFFFFFF turning
        // into -1. The clock's 7 and 3 below confirm that both are carried over.
        EXPECT_EQ(events[0].event.port, -1);
        EXPECT_EQ(events[0].event.size, AB::MidiEvent::recordSize);
        EXPECT_EQ(events[1].time, AB::BeatTickTime(0, 10));
        EXPECT_EQ(events[1].event.messageWord(), 0x10F80000u);
        EXPECT_EQ(events[1].event.kind, 7);
        EXPECT_EQ(events[1].event.port, 3);
        EXPECT_EQ(events[2].time, AB::BeatTickTime(1, 0));
        EXPECT_EQ(events[2].event.messageWord(), 0x20803C00u);
    }
}

// The stored class bits are the player's message flags: a channel message read from a record
// is marked as one, a system message as the other.
TEST(Vesk1MidiCopies, ReadEventsKeepTheirMessageFlags) {
    TrackFields fields;
    // The second event has a status byte and no data, which is enough for a system message.
    fields.events = {{0x90, 60, 100}, {0xF8}};
    Source source(trackBytes(fields));
    SEQ::Track stored;
    ASSERT_TRUE(stored.read(source.stream));
    ImportChannelBaseMidi midi;
    DESC::Vesk2Track* track = midi.addTrackFromVersion1(stored);
    ASSERT_EQ(track->events().size(), 2u);
    EXPECT_EQ(track->events()[0].event.message[3], AB::MidiEvent::channelMessageFlag);
    EXPECT_EQ(track->events()[0].event.status(), 0x90);
    EXPECT_EQ(track->events()[1].event.message[3], AB::MidiEvent::systemMessageFlag);
    EXPECT_EQ(track->events()[1].event.status(), 0xF8);
}

TEST(Vesk1MidiCopies, TrackNamesAreWindows1252) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    // 0x80 is the euro sign in Windows-1252 but a control code in Latin-1, so it tells the two
    // apart; 0xE9 is the same letter in both. The space after \xE9 also ends the escape, which
    // would otherwise run on through any hex digits that follow.
    const Case cases[] = {{"\x80", "\xE2\x82\xAC"},
                          {"\xE9", "\xC3\xA9"},
                          {"Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
                          {"plain", "plain"}};
    for (const Case& c : cases) {
        ImportChannelBaseMidi midi;
        SEQ::Track stored;
        stored.name = c.stored;
        EXPECT_EQ(midi.addTrackFromVersion1(stored)->name(), c.expected);
        const std::string independent = iconvFromWindows1252(c.stored);
        // Without iconv the text is empty and this second opinion is skipped, so the test still
        // passes on the fixed expectations.
        if (!independent.empty()) {
            EXPECT_EQ(independent, c.expected) << "iconv agrees";
        }
    }
}
