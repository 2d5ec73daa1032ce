// The MIDI modules' object chunks: 'msmo' around every MIDI sound module, the player's 'mplm' in
// both forms with its track container ('mply'), track list ('mptc') and tracks ('mpkt' versions
// 0 to 3), the step sequencer's 'sseq' and 'seqs'; read directly and through whole 'vmid'
// documents in both byte orders, and damaged.
#include "ImporterTestSupport.h"
#include "MidiChunkWriter.h"

#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MIDI_NoteModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/model/TrackContainer_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::DESC;
using GP::fourCC;
using namespace OV::V2IMPORT::TESTING;

namespace {

using PlayState = PUBLIC::MIDI_PLAYER::ePlayState;

// Bytes written to a stream of the byte order, handed back as a stream of exactly those bytes.
class Scratch {
public:
    // A test writes to the public stream, then calls rewound() to get a reader over what was
    // written. The byte order is kept because the reader has to be set to the same one.
    explicit Scratch(std::int32_t order = GP::Stream::AsStored) : order_(order) {
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024);
        stream.setByteOrder(order);
    }
    GP::MemoryStream& rewound() {
        const std::uint8_t* data = stream.memoryStorage.data();
        // The write position marks the end of the data, so unused room in the storage is not
        // copied. A reader that asks for too much then meets the true end of the bytes.
        bytes_.assign(data, data + stream.memoryStorage.getPosition());
        // The bytes live in a member so that the buffer given to the reader stays valid after this
        // call. Calling rewound() again replaces them and starts the reader afresh.
        reader.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes_.data(), bytes_.size());
        reader.setByteOrder(order_);
        return reader;
    }
    // Meaningful after rewound(). It fails when a read stops early, which would leave a following
    // record starting at the wrong place.
    bool allRead() const { return reader.memoryStorage.getPosition() == bytes_.size(); }

    GP::MemoryStream stream;
    GP::MemoryStream reader;

private:
    std::int32_t order_;
    std::vector<std::uint8_t> bytes_;
};

// The word follows the Universal MIDI Packet layout: the top four bits give the message type, 2
// for channel voice and 1 for system messages, followed by the status and data bytes. Thus 90 3C
// 64 becomes 0x20903C64.
std::uint32_t wordOf(const TrackEvent& e) {
    return e.event.messageWord();
}

// Gives back the module's own result code, which the tests compare with eLoadRead and eLoadFailed.
// The source covers exactly the given bytes, so a shortened vector acts as a cut-off document.
std::int32_t loadInto(const std::vector<std::uint8_t>& bytes, SoundModule& module) {
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return module.loadFromStream(source);
}

class MidiChunkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TESTING::startXmlLayer();
        TESTING::createPathRegistryOnce();
        engine.setUp();
    }
    // Runs while the owner scope is still alive, so the engine is taken down on the thread that
    // counts as its owner.
    void TearDown() override { engine.deinit(); }

    // Declared before the engine so that it is constructed first and destroyed last. The whole
    // life of the engine, including its destructor, falls inside the scope.
    TESTING::OwnerThreadScope owner;

    // Creates a module by type number, 13 for the player and 15 for the step sequencer here, and
    // puts it into the engine's main structure before handing it out. A type that does not match M
    // is reported as a test failure and gives null.
    template <class M> M* make(std::int32_t typeId) {
        Module* module = engine.factory()->create(typeId);
        engine.mainModule()->structure()->insertSlot(99, nullptr, eSlotOrdinary, module);
        auto* made = dynamic_cast<M*>(module);
        EXPECT_NE(made, nullptr) << typeId;
        return made;
    }
    static SimpleParameter<PlayState>& playState(MIDI_PlayerModule& player) {
        return *dynamic_cast<SimpleParameter<PlayState>*>(
            player.findParameter(MIDI_PlayerModule::playStateId));
    }
    static SimpleParameter<int>& selectedTrack(MIDI_PlayerModule& player) {
        return *dynamic_cast<SimpleParameter<int>*>(player.findParameter(MIDI_PlayerModule::selectedTrackId));
    }

    Engine engine;
};

} // namespace

TEST_F(MidiChunkFixture, PlayerDocumentsInBothByteOrders) {
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed})
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "order " << order << (compressed ? " zlib" : " raw"));
            auto* writer = make<MIDI_PlayerStructureModule>(13);
            // The state must be set before the document is written, so that the file describes a
            // running player.
            playState(*writer).setValue(static_cast<PlayState>(1), AB::eThreadImmediate);
            const std::vector<std::uint8_t> bytes = playerDocument(*writer, twoTracks(), order, compressed);

            auto* player = make<MIDI_PlayerStructureModule>(13);
            // Gives the player a track of its own. If loading added to the tracks instead of
            // replacing them, the count below would be 3.
            player->insertTrack(-1, -1);
            TESTING::RecordingSubscriber stateChanges;
            // Subscribed just around the load, so the count covers changes made by reading and
            // nothing else.
            playState(*player).subscribe(&stateChanges, 1);
            ASSERT_EQ(loadInto(bytes, *player), eLoadRead);
            playState(*player).unsubscribe(&stateChanges);
            // Read as running, then stopped and started again once the tracks are in.
            const std::vector<int> changes = stateChanges.messages();
            // The three are the stored 1, the stop and the restart. The unary plus turns the
            // constant into a plain value for comparison with the recorded integers.
            EXPECT_EQ(std::count(changes.begin(), changes.end(), +eMessageValueChanged), 3)
                << testing::PrintToString(changes);
            ASSERT_EQ(player->trackCount(), 2u) << "the stored tracks replace the player's";
            const Vesk2Track& riff = *player->trackAt(0);
            const Vesk2Track& pad = *player->trackAt(1);
            EXPECT_EQ(riff.name(), "Riff");
            EXPECT_EQ(pad.name(), "Pad");
            EXPECT_EQ(riff.loopLength(), AB::BeatTickTime(8, 0));
            EXPECT_EQ(pad.loopLength(), AB::BeatTickTime(16, 0));
            EXPECT_EQ(riff.selectingNote(), 36);
            EXPECT_EQ(riff.start(), AB::BeatTickTime(1, 0));
            EXPECT_EQ(riff.contentLength(), AB::BeatTickTime(6, 120000));
            EXPECT_TRUE(riff.loopOn());
            EXPECT_TRUE(riff.secondFlag());
            ASSERT_EQ(riff.events().size(), 2u);
            EXPECT_EQ(riff.events()[0].time, AB::BeatTickTime(0, 10));
            EXPECT_EQ(wordOf(riff.events()[0]), 0x20903C64u);
            EXPECT_EQ(wordOf(riff.events()[1]), 0x10F80000u);
            ASSERT_EQ(pad.events().size(), 1u);
            EXPECT_EQ(wordOf(pad.events()[0]), 0x20803C7Fu) << "data bytes keep seven bits";
            // Ids are independent of positions: id 4 sits at index 0 and id 2 at index 1. Code
            // that keeps an id has to go through this lookup to find the track.
            EXPECT_EQ(player->trackIndexOfId(4), 0);
            EXPECT_EQ(player->trackIndexOfId(2), 1);
            // The counter is taken from the document. The highest id in use is 4, so it cannot
            // have been worked out from the tracks.
            EXPECT_EQ(player->trackIdCounter(), 9);
            EXPECT_EQ(player->stopNote(), 100);
            // The file list shows the read tracks; a running player runs again.
            ASSERT_EQ(player->fileList().size(), 2u);
            EXPECT_EQ(std::get<0>(player->fileList().row(1)), "Pad");
            // This column carries the track's id, the same 4 that trackIndexOfId resolves to index
            // 0.
            EXPECT_EQ(std::get<5>(player->fileList().row(0)), 4);
            EXPECT_EQ(static_cast<int>(playState(*player).getValue()), 1);
        }
}

TEST_F(MidiChunkFixture, TrackRecordsByVersion) {
    struct Case {
        std::uint32_t version;
        // The same bytes 00 64 3C 90 appear twice. In version 1 the leading 0 turns them round to
        // 90 3C 64, while version 3 takes them as they stand, with 0 as the status, giving
        // 0x2000643C.
        std::array<std::uint8_t, 4> bytes;
        // Holds three message bytes at most, so the fourth stored byte is dropped: 90 3C 64 55 in
        // version 3 still gives 0x20903C64.
        std::uint32_t word;
    };
    // Versions 0 to 2 keep the bytes as they lay in memory: a leading 0 means the other way round.
    const Case cases[] = {
        {3, {0xF8, 0, 0, 0}, 0x10F80000},       {3, {0x90, 0x3C, 0x64, 0x55}, 0x20903C64},
        {2, {0x90, 0x3C, 0x64, 0}, 0x20903C64}, {1, {0, 0x64, 0x3C, 0x90}, 0x20903C64},
        {0, {0, 0x40, 0x07, 0xB2}, 0x20B20740}, {3, {0, 0x64, 0x3C, 0x90}, 0x2000643C},
    };
    // The expected word is the same in both orders, so the reversed stream order must not disturb
    // the order of the event bytes.
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << c.version << " order " << order);
            StoredTrack stored;
            stored.version = c.version;
            stored.events = {{3, 7, c.bytes}};
            // Start, content and loop get different lengths, 2, 5 and 12 beats, so that fields
            // read in the wrong order would show.
            stored.start = {2, 0};
            stored.content = {5, 0};
            stored.loop = {12, 0};
            stored.loopOn = 1;
            stored.secondFlag = 1;
            stored.note = 61;
            // The last letter takes two bytes in UTF-8, so a name handled as plain ASCII would not
            // come back equal.
            stored.name = "Caf\xC3\xA9";
            Scratch scratch(order);
            writeTrack(scratch.stream, stored);

            TrackContainer container;
            auto* track = new Vesk2Track(&container);
            // The qualified name runs the init of the PropertyOwner base directly, without virtual
            // dispatch, before the track joins the container.
            track->PropertyOwner::init();
            container.appendTrack(track);
            ASSERT_TRUE(track->readPlayerTrack(scratch.rewound(), TOOLS::eStreamVariables));
            ASSERT_EQ(track->events().size(), 1u);
            EXPECT_EQ(track->events()[0].time, AB::BeatTickTime(3, 7));
            EXPECT_EQ(wordOf(track->events()[0]), c.word);
            EXPECT_EQ(track->start(), AB::BeatTickTime(2, 0));
            EXPECT_EQ(track->contentLength(), AB::BeatTickTime(5, 0));
            EXPECT_EQ(track->loopLength(), AB::BeatTickTime(12, 0));
            EXPECT_TRUE(track->loopOn());
            EXPECT_TRUE(track->secondFlag());
            EXPECT_EQ(track->selectingNote(), 61);
            EXPECT_EQ(track->name(), "Caf\xC3\xA9");
            // Checked for each version, because tracks lie one after another in a list and a
            // leftover byte would shift the tag of the next.
            EXPECT_TRUE(scratch.allRead()) << "the whole record is taken";
        }
    // Without the variables flag nothing is read; a newer version or another tag is refused.
    TrackContainer container;
    Vesk2Track track(&container);
    Scratch empty;
    // The stream has no bytes at all, so success here shows that the flag is tested before the tag
    // is read.
    EXPECT_TRUE(track.readPlayerTrack(empty.rewound(), TOOLS::eStreamStructure));
    // Each pair has one thing wrong: the right tag with version 4, one above the newest accepted,
    // and a wrong tag with the valid version 3.
    for (const auto& [tag, version] : {std::pair{fourCC("mpkt"), 4u}, std::pair{fourCC("mpkk"), 3u}}) {
        Scratch scratch;
        scratch.stream.writeUInt32(tag);
        scratch.stream.writeUInt32(version);
        scratch.stream.writeInt32(0);
        EXPECT_FALSE(track.readPlayerTrack(scratch.rewound(), TOOLS::eStreamVariables)) << version;
    }
}

TEST_F(MidiChunkFixture, TrackListIdsAndForgedCounts) {
    // An id listed twice keeps its first track; a negative id enters none.
    StoredList list = twoTracks();
    // The copy is made before the ids change. The ids start as 4 and 2 and end as 4, 4 and -3,
    // giving one duplicate and one negative id.
    list.tracks.push_back(list.tracks[1]);
    list.tracks[1].id = 4;
    list.tracks[2].id = -3;
    TrackContainer container;
    container.insertTrack(-1, -1);
    Scratch scratch;
    writeTrackList(scratch.stream, list);
    ASSERT_TRUE(container.readTrackContainer(scratch.rewound()));
    ASSERT_EQ(container.trackCount(), 3u);
    EXPECT_EQ(container.trackIndexOfId(4), 0);
    // Tracks without an entry are still kept in the container and can be reached by position;
    // asking for their id answers -1.
    EXPECT_EQ(container.idOfTrack(container.trackAt(1)), -1);
    EXPECT_EQ(container.idOfTrack(container.trackAt(2)), -1);

    // Counts no document could hold fail before any track is made: 2^31 events, 1025 tracks,
    // 2^32 - 1 tracks.
    struct Forged {
        const char* what;
        std::uint32_t trackCount;
        std::int32_t eventCount;
    };
    // 1025 is one more than the 1024 positions, 0 to 1023, that a new track-index descriptor
    // spans. The event count is the largest signed 32-bit value and the last track count the
    // largest unsigned one.
    for (const Forged& f : {Forged{"events", 1, 0x7FFFFFFF}, Forged{"1025 tracks", 1025, 0},
                            Forged{"2^32-1 tracks", 0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(f.what);
        Scratch forged;
        forged.stream.writeUInt32(fourCC("mply"));
        forged.stream.writeUInt32(1);
        forged.stream.writeUInt32(fourCC("mptc"));
        forged.stream.writeUInt32(1);
        forged.stream.writeUInt32(f.trackCount);
        forged.stream.writeUInt32(fourCC("mpkt"));
        forged.stream.writeUInt32(1);
        forged.stream.writeInt32(f.eventCount);
        // Adds 8000 bytes, so the stream does not simply end after the counts. They are still far
        // too few for the claimed number of events.
        for (int i = 0; i < 2000; ++i)
            forged.stream.writeUInt32(0);
        TrackContainer target;
        EXPECT_FALSE(target.readTrackContainer(forged.rewound()));
        EXPECT_EQ(target.trackCount(), 0u);
    }
}

TEST_F(MidiChunkFixture, OlderPlayerFormReadsTheLayerFirst) {
    auto* writer = make<MIDI_PlayerStructureModule>(13);
    playState(*writer).setValue(static_cast<PlayState>(1), AB::eThreadImmediate);
    writer->insertTrack(-1, -1);
    writer->insertTrack(-1, -1);
    // Index 1 needs two tracks to be a valid selection, so the inserts come first. The assertion
    // after it makes sure that the written layer really carries 1.
    selectedTrack(*writer).setValue(1, AB::eThreadImmediate);
    ASSERT_EQ(selectedTrack(*writer).getValue(), 1);
    const std::uint32_t all = TOOLS::eStreamStructure | TOOLS::eStreamVariables;
    // The second pass carries structure alone. No track list is written for it, and the reader
    // must not look for one.
    for (const std::uint32_t flags : {all, std::uint32_t(TOOLS::eStreamStructure)}) {
        SCOPED_TRACE(flags);
        Scratch scratch;
        TESTING::writeLayerTree(scratch.stream, *writer, flags);
        if (flags & TOOLS::eStreamVariables) {
            scratch.stream.writeUInt32(fourCC("mplm"));
            scratch.stream.writeUInt32(1);
            writeTrackList(scratch.stream, twoTracks());
        }
        auto* player = make<MIDI_PlayerStructureModule>(13);
        player->insertTrack(-1, -1);
        ASSERT_TRUE(player->readPlayerModule(scratch.rewound(), flags));
        // In the structure pass the result is 0 although no tracks follow in the stream, so the
        // player's own track is removed whichever flags are given.
        EXPECT_EQ(player->trackCount(), flags == all ? 2u : 0u) << "the player's tracks go first";
        EXPECT_EQ(player->fileList().size(), player->trackCount());
        if (flags != all) continue;
        // The stored selection, read before the tracks, is kept aside and given to the selection
        // once they are read; the play state is what was stored.
        EXPECT_EQ(player->fileList().pendingSelection, 1);
        EXPECT_EQ(selectedTrack(*player).getValue(), 1);
        EXPECT_EQ(static_cast<int>(playState(*player).getValue()), 1);
    }
    // The older form's tracks must follow as 'mplm' version 1.
    Scratch wrong;
    // Everything up to the tag matches the older form that was accepted above. The version number
    // 2 alone makes the read fail, although the newer form allows it.
    TESTING::writeLayerTree(wrong.stream, *writer, all);
    wrong.stream.writeUInt32(fourCC("mplm"));
    wrong.stream.writeUInt32(2);
    writeTrackList(wrong.stream, twoTracks());
    EXPECT_FALSE(make<MIDI_PlayerStructureModule>(13)->readPlayerModule(wrong.rewound(), all));
    // The newer form goes up to version 2.
    Scratch newer;
    // Version 3 is one past the last accepted version. The layer and the tracks are the same kind
    // of content that loads with a valid version.
    writePlayerModule(newer.stream, *writer, all, twoTracks(), 3);
    EXPECT_FALSE(make<MIDI_PlayerStructureModule>(13)->readPlayerModule(newer.rewound(), all));
}

TEST_F(MidiChunkFixture, SoundModuleChunkWithAndWithoutItsMagic) {
    auto* writer = make<MIDI_StepSequencerModule>(15);
    const std::uint32_t all = TOOLS::eStreamStructure | TOOLS::eStreamVariables;
    struct Case {
        const char* what;
        bool magic;
        std::uint32_t version;
        bool reads;
        // Tells which source won: 0.75 comes from the controls after the layer, 0.25 from the
        // layer itself, and 0 means that the reader's own value was left alone.
        float morphX;
    };
    for (const Case& c : {Case{"magic", true, 1, true, 0.75f}, Case{"version 0", true, 0, true, 0.75f},
                          Case{"no magic: the layer alone", false, 0, true, 0.25f},
                          Case{"version 2", true, 2, false, 0.0f}}) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        if (c.magic) {
            scratch.stream.writeUInt32(midiSoundModuleMagic);
            scratch.stream.writeUInt32(fourCC("msmo"));
            scratch.stream.writeUInt32(c.version);
        }
        // The order of these steps matters. The layer is written while the value is 0.25, and the
        // value is then raised to 0.75 so that the later control records differ from it.
        writer->findParameter(SoundModule::morphXId)->setNormalized(0.25f, AB::eThreadImmediate);
        TESTING::writeLayerTree(scratch.stream, *writer, all);
        // The controls after the layer hold another value than the layer's own list.
        writer->findParameter(SoundModule::morphXId)->setNormalized(0.75f, AB::eThreadImmediate);
        // Without the magic no control records are written, and the step sequencer's own chunk
        // follows the layer directly.
        if (c.magic) {
            scratch.stream.writeUInt32(fourCC("SMCT"));
            scratch.stream.writeUInt32(1);
            for (const std::uint32_t id :
                 {SoundModule::morphXId, SoundModule::morphYId, SoundModule::variationRecallId})
                writer->findParameter(id)->write(scratch.stream, TOOLS::eStreamVariables);
        }
        // The step sequencer keeps its steps after the module chunk.
        scratch.stream.writeUInt32(fourCC("sseq"));
        scratch.stream.writeUInt32(1);
        scratch.stream.writeUInt32(fourCC("seqs"));
        scratch.stream.writeUInt32(1);
        scratch.stream.writeUInt32(2);
        for (std::int32_t s = 0; s < 2; ++s) {
            // One step takes 14 bytes: two single-byte flags and three 32-bit numbers. For s = 1
            // these are 1, 1, 61, 100 and -1, the values expected from row(1) below.
            scratch.stream.writeUInt8(1);
            scratch.stream.writeUInt8(static_cast<std::uint8_t>(s));
            scratch.stream.writeInt32(60 + s);
            scratch.stream.writeInt32(100);
            scratch.stream.writeInt32(-s);
        }
        auto* reader = make<MIDI_StepSequencerModule>(15);
        // A known starting value of 0 makes it visible that the refused version changed nothing.
        reader->findParameter(SoundModule::morphXId)->setNormalized(0.0f, AB::eThreadImmediate);
        TESTING::RecordingSubscriber rows;
        reader->steps().subscribe(&rows, 1);
        EXPECT_EQ(reader->read(scratch.rewound(), all), c.reads);
        EXPECT_FLOAT_EQ(reader->findParameter(SoundModule::morphXId)->getNormalized(), c.morphX);
        reader->steps().unsubscribe(&rows);
        if (!c.reads) continue;
        ASSERT_EQ(reader->steps().size(), 2u);
        EXPECT_EQ(reader->steps().row(1), std::make_tuple(true, true, 61, 100, -1));
        const std::vector<int> messages = rows.messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), +eMessageRowChanged), 2)
            << "each row announced: " << testing::PrintToString(messages);
    }
}

TEST_F(MidiChunkFixture, StepListsOfForgedLengthFail) {
    auto* sequencer = make<MIDI_StepSequencerModule>(15);
    // The 28 bytes that follow hold exactly two steps of 14 bytes, so even a count of 3 is one too
    // many. The other two counts are the largest signed and unsigned 32-bit values.
    for (const std::uint32_t count : {3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Scratch scratch;
        scratch.stream.writeUInt32(fourCC("seqs"));
        scratch.stream.writeUInt32(1);
        scratch.stream.writeUInt32(count);
        for (int i = 0; i < 2 * 14; ++i)
            scratch.stream.writeUInt8(0);
        EXPECT_FALSE(sequencer->readSteps(scratch.rewound())) << count;
        // Three is the smallest claimed count, so a list grown to either huge count would fail
        // here.
        EXPECT_LE(sequencer->steps().size(), 3u) << "nothing grows beyond the bytes";
    }
}

TEST_F(MidiChunkFixture, DamagedPlayerDocumentsAnswerWithoutCrashing) {
    auto* writer = make<MIDI_PlayerStructureModule>(13);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        const std::vector<std::uint8_t> bytes = playerDocument(*writer, twoTracks(), order, false);
        // One player takes all the damaged documents of a byte order in turn, so whatever a failed
        // load leaves behind must not upset the next one.
        auto* player = make<MIDI_PlayerStructureModule>(13);
        // Starts with an empty document and lengthens it by three bytes at a time, which cuts
        // inside numbers as well as between them.
        for (std::size_t n = 0; n < bytes.size(); n += 3) {
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
            const std::int32_t result = loadInto(prefix, *player);
            // Any result code from 0 to 4 will do, since some changes may hit bytes that do not
            // decide whether the document loads.
            EXPECT_GE(result, 0);
            EXPECT_LE(result, 4);
        }
        for (std::size_t at = 0; at < bytes.size(); at += 5) {
            std::vector<std::uint8_t> flipped = bytes;
            // The mask has four bits set, so the byte is certain to change whatever it held.
            flipped[at] ^= 0xA5;
            const std::int32_t result = loadInto(flipped, *player);
            EXPECT_GE(result, 0);
            EXPECT_LE(result, 4);
        }
    }
    // A track claiming 2^31 events fails the document with 4.
    TESTING::DocumentBuilder document(317);
    TESTING::writeEffectHeader(document.chunk(fourCC("vmid")), MIDI_PlayerStructureModule::objectCodeValue,
                               2);
    TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Forged");
    GP::Stream& state = document.chunk(fourCC("prst"));
    const std::uint32_t all = TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections;
    // The module part is valid and written by the helper, while the callback supplies the player
    // part by hand. The reader therefore gets as far as the track record before it meets the
    // forged count.
    writeMidiSoundModule(state, *writer, all, [&] {
        state.writeUInt32(midiPlayerModuleMagic);
        state.writeUInt32(fourCC("mplm"));
        state.writeUInt32(2);
        state.writeUInt32(fourCC("mply"));
        state.writeUInt32(1);
        state.writeUInt32(fourCC("mptc"));
        state.writeUInt32(1);
        state.writeUInt32(1);
        state.writeUInt32(fourCC("mpkt"));
        state.writeUInt32(1);
        state.writeInt32(0x7FFFFFFF);
        // Puts 256 bytes after the count, so there is data to read as events but nowhere near the
        // claimed amount.
        for (int i = 0; i < 64; ++i)
            state.writeUInt32(0x90909090);
    });
    document.mark(fourCC("VMID"));
    auto* player = make<MIDI_PlayerStructureModule>(13);
    EXPECT_EQ(loadInto(document.finish(), *player), eLoadFailed);
    // The failed track must not stay behind half read: the new player still has none.
    EXPECT_EQ(player->trackCount(), 0u);
}

// Track names are asked for by the index descriptors' texts from another thread while stored track
// lists replace the player's tracks.
class TrackListThreads : public MidiChunkFixture {};

TEST_F(TrackListThreads, ReadTracksWhileNamesAreAskedFor) {
    auto* player = make<MIDI_PlayerStructureModule>(13);
    StoredList list = twoTracks();
    // The second track is stored in an older version, so each round goes through both ways of
    // reading event bytes.
    list.tracks[1].version = 1;
    Scratch scratch;
    writeTrackList(scratch.stream, list);
    // Prepared once before the thread starts. Each round below seeks back to the start instead of
    // building the bytes again.
    GP::MemoryStream& stored = scratch.rewound();
    std::atomic<bool> done{false};
    // The answers are not checked in the thread, as a lookup may fall before, during or after a
    // replacement. Index 2 lies past the two tracks, so the text for a missing track is asked for
    // too.
    std::thread reader([&] {
        std::string text;
        while (!done.load())
            for (int i = 0; i < 3; ++i)
                player->selectedTrackDescriptor().valueToString(i, text);
    });
    for (int round = 0; round < 100; ++round) {
        stored.memoryStorage.seek64(0, GP::IStorage::FromStart);
        ASSERT_TRUE(player->readTrackContainer(stored));
    }
    // The flag has to be set before the join, because the reader loops until it sees it. Once
    // joined, no other thread uses the player and the tracks can be checked.
    done.store(true);
    reader.join();
    ASSERT_EQ(player->trackCount(), 2u);
    EXPECT_EQ(player->trackAt(1)->name(), "Pad");
}
