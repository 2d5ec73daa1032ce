// The instrument's options and its part of the sound document: the options in the user's settings
// (checked in the settings file with the sqlite3 tool), the chunks 'intc', 'guis' and 'prst' with the
// older settings layouts, sounds saved and opened again (the browser database's row checked with
// sqlite3), new sounds and the shell's queries.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "gp/MemoryStream_GP.h"
#include "gp/Registry_GP.h"
#include "soundlib/tests/SoundFileFixture.h"

#include <cstring>
#include <fstream>
#include <map>

namespace OV::HALVION::TESTS {
namespace {

namespace fs = std::filesystem;
using OV::SND::fourCC;
using OV::SND::TESTS::Bytes;
using OV::SND::TESTS::Dialogs;
using OV::SND::TESTS::shell;

// Returns the bytes from the start of the storage up to the write position, so the result holds
// what the chunk wrote and nothing of the reserved space. The second order check makes sure the
// writer leaves the stream in the order it was given, whatever order the chunk itself uses.
std::vector<uint8_t> writeChunk(HalvionInstrument& instrument, uint32_t id, int32_t order) {
    OV::GP::MemoryStream out;
    EXPECT_TRUE(out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 4096, 4096));
    out.setByteOrder(order);
    EXPECT_TRUE(instrument.writeStateChunk(id, out, 0));
    EXPECT_EQ(out.getByteOrder(), order);
    return {out.memoryStorage.data(), out.memoryStorage.data() + out.memoryStorage.tell64()};
}

// The result is returned instead of expected, so that callers can test refusals too. The order
// check runs for failed reads as well: a reader that gives up half way must still leave the
// stream's byte order as it found it.
bool readChunk(HalvionInstrument& instrument, uint32_t id, const std::vector<uint8_t>& bytes, int32_t order) {
    OV::GP::MemoryStream in;
    EXPECT_TRUE(in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size()));
    in.setByteOrder(order);
    const bool read = instrument.readStateChunk(id, in, 0, bytes.size());
    EXPECT_EQ(in.getByteOrder(), order);
    return read;
}

// An 'intc' chunk of any version, laid out as that version stores it.
struct SettingsChunk {
    // The defaults describe a new instrument's settings: `SettingsChunk{}.bytes()` gives the same
    // 27 bytes that the default chunk test spells out. A test therefore sets only the fields it is
    // about.
    uint32_t version = 8;
    uint32_t quality = 3;
    uint32_t voices = 16;
    float tune = 0.0f;
    uint8_t sync = 0;
    uint8_t hold = 1;
    std::vector<std::pair<uint8_t, uint16_t>> bindings;
    int32_t channel = -1;

    // Fields appear or vanish with the version, and their order is fixed. Version 5 with two
    // bindings, for example, is version, voices, tune and sync (13 bytes), the table's leading
    // word and count (5), two bindings (6) and the channel (4): 28 bytes, with no quality, hold
    // flag or filler.
    std::vector<uint8_t> bytes() const {
        Bytes b;
        b.u32(version);
        if (version >= 6) b.u32(quality);
        b.u32(voices);
        // The float's bit pattern is copied, because a cast would store a rounded integer: -3.5
        // has to go in as 0xC0600000.
        uint32_t tuneBits = 0;
        std::memcpy(&tuneBits, &tune, 4);
        b.u32(tuneBits).u8(sync);
        if (version >= 8) b.u8(hold);
        // Versions 2 to 4 have 512 bytes here, between the fixed fields and the table. The filler
        // is not zero, so a version 3 reader that fails to step over it would take it for the
        // table and yield wrong bindings.
        if (version >= 2 && version <= 4)
            for (int i = 0; i < 128; ++i)
                b.u32(0xDDDDDDDD);
        // The count is one byte, then each binding takes three: the controller and the parameter
        // id, low byte first. Id 1003 is written as 235, 3, since 3 * 256 + 235 = 1003; the second
        // byte is what lets ids above 255 survive.
        if (version >= 3) {
            b.u32(1).u8(uint8_t(bindings.size()));
            for (const auto& [cc, id] : bindings)
                b.u8(cc).u8(uint8_t(id)).u8(uint8_t(id >> 8));
        }
        // A channel of -1 goes in as 0xFFFFFFFF.
        if (version >= 4) b.u32(uint32_t(channel));
        return b.data;
    }
};

using Table = std::map<int32_t, int32_t>;

// Adds to the instrument fixture what these tests compare against: the controller table as a map,
// the raw rows of the settings file, and a restart that keeps the settings but not the instrument.
class InstrumentDocument : public HalvionInstrumentFixture {
protected:
    void SetUp() override {
        HalvionInstrumentFixture::SetUp();
        // What the start showed (the new sound database) is not the commands' business.
        Dialogs::reset();
    }
    // Keyed by controller, so that comparisons do not depend on the order in which the instrument
    // lists its bindings.
    Table table() const {
        ControllerBinding list[128];
        Table out;
        const int32_t n = instrument->controllerBindings(list, 128);
        for (int32_t i = 0; i < n; ++i)
            out[list[i].controller] = list[i].parameter;
        return out;
    }
    fs::path registryFile() const { return folder / "user" / "registry.db"; }
    // Gives the type number, a space and the data in upper-case hex, read by a separate process so
    // that the file itself is checked and not the instrument's view of it. A name with no row
    // gives an empty string, which the tests read as "never stored". The name goes into the query
    // unescaped, so pass plain option names.
    std::string registryValue(const std::string& name) const {
        return shell("sqlite3 '" + registryFile().string() +
                     "' \"SELECT type || ' ' || hex(data) FROM vals WHERE name = '" + name + "';\"");
    }
    // The old instrument is shut down and destroyed before the next one is made on the same host
    // and settings folder. What the new one knows can then come only from the stored settings.
    void restart() {
        instrument->exit();
        instrument.reset();
        instrument = std::make_unique<HalvionInstrument>(&parameterHost);
        ASSERT_TRUE(instrument->init());
    }
};

// Options ---------------------------------------------------------------------------------------------

TEST_F(InstrumentDocument, OptionsReadTheirDefaultsAndStoredValuesNormalised) {
    // Nothing has been stored yet, so these are the fallbacks of the readers.
    EXPECT_EQ(instrument->readGlobalQualityMode(), 3u);
    EXPECT_EQ(instrument->readMaxNumVoices(), 16);
    EXPECT_EQ(instrument->readGlobalTune(), 0.0f);
    EXPECT_FALSE(instrument->readExternalSync());
    EXPECT_TRUE(instrument->readEnvelopeHoldRelease());
    EXPECT_EQ(instrument->readHitCountMode(), 0u);
    EXPECT_EQ(instrument->defaultAuthorName(), "");

    // The first four fields are written to the settings, the last four are what the readers must
    // make of them.
    struct Case {
        int32_t voices;
        float tune;
        uint32_t quality;
        uint32_t hitCount;
        int32_t readVoices;
        float readTune;
        uint32_t readQuality;
        uint32_t readHitCount;
    };
    // Voices are clamped to 1..64 (0 and -3 read 1, 100 reads 64). A tune outside -24..24 is not
    // clamped but falls back to 0, as 30, -24.5 and NaN show, while both limits themselves are
    // accepted. A quality above 3 reads 3, and a hit count mode above 2 reads 0.
    for (const Case& c : {Case{0, 30.0f, 4, 3, 1, 0.0f, 3, 0}, Case{100, -24.5f, 7, 9, 64, 0.0f, 3, 0},
                          Case{64, 24.0f, 2, 2, 64, 24.0f, 2, 2}, Case{1, -24.0f, 0, 1, 1, -24.0f, 0, 1},
                          Case{-3, std::nanf(""), 1, 0, 1, 0.0f, 1, 0}}) {
        SCOPED_TRACE(c.voices);
        // Written straight to the settings, past the instrument's own store calls, so that
        // out-of-range values really reach the readers.
        OV::GP::Registry::writeInt("MaxNumVoices", c.voices, 0);
        OV::GP::Registry::writeFloat("GlobalTune", c.tune, 0);
        OV::GP::Registry::writeUInt("GlobalQualityMode", c.quality, 0);
        OV::GP::Registry::writeUInt("HitCountMode", c.hitCount, 0);
        EXPECT_EQ(instrument->readMaxNumVoices(), c.readVoices);
        EXPECT_EQ(instrument->readGlobalTune(), c.readTune);
        EXPECT_EQ(instrument->readGlobalQualityMode(), c.readQuality);
        EXPECT_EQ(instrument->readHitCountMode(), c.readHitCount);
    }
}

TEST_F(InstrumentDocument, TheEngineStartsFromTheStoredOptions) {
    OV::GP::Registry::writeInt("MaxNumVoices", 100, 0);
    OV::GP::Registry::writeFloat("GlobalTune", 30.0f, 0);
    OV::GP::Registry::writeUInt("GlobalQualityMode", 1, 0);
    OV::GP::Registry::writeBool("EnvelopeHoldRelease", false, 0);
    // The engine of the running instrument does not see the values written above; the next start
    // has to pick them up.
    restart();
    // The engine gets the normalised values, not the stored ones: 100 voices become 64 and a tune
    // of 30 becomes 0.
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).maxVoices.load(), 64);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).globalTune.load(), 0.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).globalQuality(), 1);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).envelopeHoldReleaseOn(), false);
}

TEST_F(InstrumentDocument, StoredOptionsAreTypedValuesInTheSettingsFile) {
    // The engine stores what changes; the editor's options only when they change.
    instrument->setParameter(186, HalvionInstrument::indexToNormalized(23, 63), originUserInterface);
    HalvionInstrumentTestProbe::engine(*instrument).setGlobalTune(-2.0f);
    HalvionInstrumentTestProbe::engine(*instrument).setExternalSync(true);
    instrument->storeDefaultAuthorName("Ada");
    instrument->storeHitCountMode(2);
    instrument->setUseDefaultAuthorForNew(true);
    // Setting the value it already had leaves no row. The save-as option below does change, so it
    // is stored, as the zero in the table shows.
    EXPECT_EQ(registryValue("UseDefaultAuthorNameForNew"), "");
    instrument->setUseDefaultAuthorForSaveAs(false);

    struct Case {
        const char* name;
        const char* stored; // type, then the bytes in hex
    };
    // Numbers and switches are both stored as type 4, a 32-bit little-endian value. The voice
    // count is the parameter's index plus one: index 23 of 0..63 means 24 voices, which is 0x18
    // and reads 18000000.
    for (const Case& c :
         {Case{"MaxNumVoices", "4 18000000"}, Case{"ExternalSync", "4 01000000"},
          Case{"HitCountMode", "4 02000000"}, Case{"UseDefaultAuthorNameForSaveAs", "4 00000000"},
          // REG_SZ: UTF-16 with its terminator
          Case{"DefaultAuthorName", "1 4100640061000000"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registryValue(c.name), c.stored);
    }
    // Only the presence of the tune's row is checked here, not its bytes; the value is checked by
    // reading it back.
    EXPECT_FALSE(registryValue("GlobalTune").empty());
    EXPECT_EQ(instrument->readGlobalTune(), -2.0f);
    EXPECT_EQ(instrument->readMaxNumVoices(), 24);
    EXPECT_TRUE(instrument->readExternalSync());
    EXPECT_EQ(instrument->defaultAuthorName(), "Ada");
}

// Chunks ----------------------------------------------------------------------------------------------

TEST_F(InstrumentDocument, TheDefaultSettingsChunkIsLittleEndianInEitherDocumentOrder) {
    const std::vector<uint8_t> expected =
        Bytes().u32(8).u32(3).u32(16).u32(0).u8(0).u8(1).u32(1).u8(0).u32(0xFFFFFFFF).data;
    // Version, quality, voices and tune (16 bytes), sync and hold (2), the table's leading word
    // and its zero count (5), and the channel (4) make 27.
    ASSERT_EQ(expected.size(), 27u);
    // The chunk must ignore the document's order both when written and when read. In one of the
    // two orders, a reader that followed the stream would see version 8 as 0x08000000 and take it
    // for a newer chunk.
    for (const int32_t order : {OV::GP::Stream::AsStored, OV::GP::Stream::Reversed}) {
        SCOPED_TRACE(order);
        EXPECT_EQ(writeChunk(*instrument, fourCC("intc"), order), expected);
        EXPECT_TRUE(readChunk(*instrument, fourCC("intc"), expected, order));
    }
    // 'guis' is one zero in the document's order.
    EXPECT_EQ(writeChunk(*instrument, fourCC("guis"), OV::GP::Stream::Reversed), (Bytes().u32(0).data));
    // The reader accepts a value other than the zero that is written, but two bytes are too few
    // for the 32-bit word and fail.
    EXPECT_TRUE(readChunk(*instrument, fourCC("guis"), Bytes().u32(7).data, OV::GP::Stream::Reversed));
    EXPECT_FALSE(readChunk(*instrument, fourCC("guis"), {1, 2}, OV::GP::Stream::AsStored));
}

TEST_F(InstrumentDocument, OlderSettingsChunksApplyWhatTheirVersionHolds) {
    struct Case {
        // `storedQuality` reaches the chunk only from version 6 on. `table` and `channel` tell
        // whether the version carries them: the table from version 3, the channel from version 4.
        uint32_t version;
        uint32_t storedQuality;
        int32_t quality; // 0 stands for "not in the chunk": the engine keeps its mode
        bool table;
        bool channel;
    };
    // Version 6 counted the quality modes one lower: its stored 1 and 2 must arrive as 2 and 3.
    // Versions 7 and 8 store the mode as the engine uses it, so 1 stays 1 and 2 stays 2.
    for (const Case& c : {Case{2, 0, 0, false, false}, Case{3, 0, 0, true, false}, Case{5, 0, 0, true, true},
                          Case{6, 1, 2, true, true}, Case{6, 2, 3, true, true}, Case{7, 1, 1, true, true},
                          Case{8, 2, 2, true, true}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " quality " << c.storedQuality);
        // The state before each read is chosen to show what the chunk did. Quality 0 remains where
        // the chunk has none, hold and release start off so that a version before 8 has to turn
        // them on, and the binding of controller 1 survives only if no table is read.
        HalvionInstrumentTestProbe::engine(*instrument).setGlobalQualityMode(0);
        HalvionInstrumentTestProbe::engine(*instrument).setEnvelopeHoldRelease(false);
        instrument->setMidiReceiveChannel(-1);
        const ControllerBinding before[] = {{1, 2}};
        instrument->replaceControllerBindings(before, 1);

        SettingsChunk chunk;
        chunk.version = c.version;
        chunk.quality = c.storedQuality;
        chunk.voices = 9;
        chunk.tune = -3.5f;
        chunk.sync = 1;
        chunk.hold = 0;
        chunk.bindings = {{74, 33}, {7, 1003}};
        chunk.channel = 4;
        EXPECT_TRUE(readChunk(*instrument, fourCC("intc"), chunk.bytes(), OV::GP::Stream::Reversed));

        EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).globalQuality(), c.quality);
        // Nine voices show up in the voice parameter as index 8 of 0..63, so 8/63.
        EXPECT_FLOAT_EQ(instrument->parameterValue(186), 8.0f / 63.0f);
        EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).maxVoices.load(), 9);
        EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).globalTune.load(), -3.5f);
        EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).externalSyncOn(), true);
        // Before version 8 the envelopes always held and released.
        EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).envelopeHoldReleaseOn(), c.version < 8);
        // A table in the chunk replaces the present one and is not merged into it: controller 1 is
        // gone.
        EXPECT_EQ(table(), c.table ? (Table{{7, 1003}, {74, 33}}) : (Table{{1, 2}}));
        EXPECT_EQ(instrument->midiReceiveChannel(), c.channel ? 4 : -1);
        // The tune from the chunk has also been stored as the user's option, not just given to the
        // engine.
        EXPECT_EQ(instrument->readGlobalTune(), -3.5f);
    }
}

TEST_F(InstrumentDocument, ANewerSettingsChunkIsRefusedBeforeAnythingIsApplied) {
    SettingsChunk chunk;
    // `bytes()` lays version 9 out exactly like version 8, so only the version number can cause
    // the refusal. The other fields differ from the defaults, so any of them applied too early
    // would show.
    chunk.version = 9;
    chunk.voices = 3;
    chunk.tune = 5.0f;
    chunk.bindings = {{74, 33}};
    chunk.channel = 2;
    EXPECT_FALSE(readChunk(*instrument, fourCC("intc"), chunk.bytes(), OV::GP::Stream::AsStored));
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).maxVoices.load(), 16);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).globalTune.load(), 0.0f);
    EXPECT_TRUE(table().empty());
    EXPECT_EQ(instrument->midiReceiveChannel(), -1);
    // Cut short: the fields read are applied, the chunk fails.
    std::vector<uint8_t> cut = SettingsChunk{}.bytes();
    // Ten bytes hold the version, the quality and half of the voice count.
    cut.resize(10);
    EXPECT_FALSE(readChunk(*instrument, fourCC("intc"), cut, OV::GP::Stream::AsStored));
}

// Records whether the host could render while the values of a loaded sound reached the engine.
class SuspensionRecorder : public HalvionInstrument {
public:
    using HalvionInstrument::HalvionInstrument;
    using HalvionInstrument::setParameter;
    // Counts the calls with the user interface's origin, then passes every call on, so that the
    // values are really applied. A suspend count of zero at that moment means the host was free to
    // render.
    void setParameter(int32_t id, float value, int32_t origin) override {
        if (origin == originUserInterface && host != nullptr) {
            ++calls;
            if (host->suspendCount.load() == 0) ++whileRendering;
        }
        HalvionInstrument::setParameter(id, value, origin);
    }
    // Needed beside `whileRendering`: without proof that values passed through here at all, a zero
    // there would say nothing.
    int calls = 0;
    int whileRendering = 0;
};

TEST_F(InstrumentDocument, ASoundsStateChunkIsAppliedWhileTheHostRendersNothing) {
    // The assignment below builds the recorder before it destroys the old instrument, so the old
    // one is shut down first.
    instrument->exit();
    instrument = std::make_unique<SuspensionRecorder>(&parameterHost);
    ASSERT_TRUE(instrument->init());
    auto* recorder = static_cast<SuspensionRecorder*>(instrument.get());
    instrument->setParameterFromEditor(33, 0.3f);
    instrument->setParameterFromEditor(57, 0.7f);
    // The chunk holds 0.3 and 0.7. Both parameters are then moved away, so that only the chunk can
    // bring those values back.
    const std::vector<uint8_t> chunk = writeChunk(*instrument, fourCC("prst"), OV::GP::Stream::Reversed);
    instrument->setParameterFromEditor(33, 0.9f);
    instrument->setParameterFromEditor(57, 0.1f);
    // Values an earlier load left for the audio thread do not come back over the sound.
    HalvionInstrumentTestProbe::values(*instrument).pendingValues[33].store(0.5f);
    HalvionInstrumentTestProbe::values(*instrument).pendingFlag.store(1);

    // Start-up and the edits above may have been counted too; only the read below matters.
    recorder->calls = 0;
    recorder->whileRendering = 0;
    ASSERT_TRUE(readChunk(*instrument, fourCC("prst"), chunk, OV::GP::Stream::Reversed));
    // At least one call for each parameter; setting one twice is allowed.
    EXPECT_GE(recorder->calls, HalvionInstrument::parameterTotal);
    EXPECT_EQ(recorder->whileRendering, 0);
    // Each suspension during the read has been matched by a resume, or the host would stay silent.
    EXPECT_EQ(parameterHost.suspendCount.load(), 0);
    // The chunk was applied within the call and not put aside for later.
    EXPECT_EQ(HalvionInstrumentTestProbe::parkedPreset(*instrument), nullptr);
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.3f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(57), 0.7f);
    // The read has to drop the pending flag raised above. If it were still set, this call would
    // put 0.5 over the loaded 0.3.
    EXPECT_FALSE(instrument->applyPendingValues());
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.3f);

    // A chunk that cannot be read changes nothing.
    std::vector<uint8_t> cut = chunk;
    cut.resize(100);
    EXPECT_FALSE(readChunk(*instrument, fourCC("prst"), cut, OV::GP::Stream::Reversed));
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.3f);
    // The failing path must leave the host running as well.
    EXPECT_EQ(parameterHost.suspendCount.load(), 0);
}

// Sound commands --------------------------------------------------------------------------------------

TEST_F(InstrumentDocument, ASavedSoundOpensWithItsParametersAndItsRowNamesItAndItsAuthor) {
    instrument->storeDefaultAuthorName("Ada Lovelace");
    instrument->setParameterFromEditor(33, 0.3f);
    instrument->setParameterFromEditor(57, 0.6f);
    const fs::path chosen = userSounds / "Warm Pad.ohsv";
    // Queued as the reply to the save dialog, so no window is needed.
    Dialogs::answers = {chosen.string()};
    // Cleared so that the bit checked below can come only from the save.
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    instrument->saveSoundAs();
    ASSERT_TRUE(fs::exists(chosen));
    EXPECT_TRUE(Dialogs::messages.empty());
    EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshSound, 0u);
    // The name is the file's name without its extension, and the author is the default author,
    // though the sound itself was given none.
    EXPECT_EQ(sqlite3("SELECT doc_name || '|' || Author || '|' || NumInputs || '|' || NumOutputs FROM "
                      "OVPresetMgrTable WHERE DocPath = '" +
                      chosen.string() + "';"),
              "Warm Pad|Ada Lovelace|0|2");

    // A sound file holds the sound alone: the user's map and channel stay as they are.
    instrument->newSound(true);
    // Makes sure the new sound moved the parameter; otherwise finding 0.3 after opening the file
    // would prove nothing.
    EXPECT_NE(instrument->parameterValue(33), 0.3f);
    // `assignController` takes the parameter first and the controller second, the reverse of
    // `ControllerBinding`: this binds controller 1 to parameter 40.
    instrument->midiControllerMap()->assignController(40, 1);
    instrument->setMidiReceiveChannel(3);
    ASSERT_TRUE(instrument->openSoundFile(chosen));
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.3f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(57), 0.6f);
    EXPECT_EQ(table(), (Table{{1, 40}}));
    EXPECT_EQ(instrument->midiReceiveChannel(), 3);
    EXPECT_EQ(instrument->documentName(), "Warm Pad");
    EXPECT_EQ(parameterHost.suspendCount.load(), 0);

    // Save writes the same file again; there is still one row.
    Dialogs::reset();
    instrument->saveSound();
    // Saving a sound that already has a file must not ask for a path.
    EXPECT_TRUE(Dialogs::requests.empty());
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE doc_name = 'Warm Pad';"), "1");
}

TEST_F(InstrumentDocument, TheHostsSavedStateKeepsParametersOptionsAndMap) {
    instrument->setParameterFromEditor(33, 0.3f);
    instrument->midiControllerMap()->assignController(33, 74);
    instrument->setMidiReceiveChannel(5);
    HalvionInstrumentTestProbe::engine(*instrument).setGlobalTune(2.5f);
    HalvionInstrumentTestProbe::engine(*instrument).setEnvelopeHoldRelease(false);
    OV::GP::MemoryStream state;
    ASSERT_TRUE(state.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 1 << 16, 1 << 16));
    ASSERT_TRUE(instrument->saveState(state));
    // Copied out, so that the saved state no longer depends on the stream or on the instrument
    // about to be replaced.
    const std::vector<uint8_t> bytes(state.memoryStorage.data(),
                                     state.memoryStorage.data() + state.memoryStorage.tell64());

    restart();
    // Everything saved is overwritten after the restart. This matters most for the tune and the
    // hold option: the engine stores them in the settings, so the new instrument starts with 2.5
    // and off, and the checks below would pass even if `loadState` did nothing.
    instrument->setParameterFromEditor(33, 0.9f);
    instrument->midiControllerMap()->assignController(40, 1);
    instrument->setMidiReceiveChannel(-1);
    HalvionInstrumentTestProbe::engine(*instrument).setGlobalTune(0.0f);
    HalvionInstrumentTestProbe::engine(*instrument).setEnvelopeHoldRelease(true);

    OV::GP::MemoryStream in;
    ASSERT_TRUE(in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size()));
    ASSERT_TRUE(instrument->loadState(in));
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.3f);
    EXPECT_EQ(table(), (Table{{74, 33}}));
    EXPECT_EQ(instrument->midiReceiveChannel(), 5);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).globalTune.load(), 2.5f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).envelopeHoldReleaseOn(), false);
    // Loading the host's state also updates the user's stored options.
    EXPECT_EQ(instrument->readGlobalTune(), 2.5f);
    EXPECT_FALSE(instrument->readEnvelopeHoldRelease());
    // The state's table plays but is not the user's map: the map file keeps its own.
    EXPECT_EQ(instrument->midiControllerMap()->currentName(), "MyDefaultCC");
    // False means there was nothing to write, so the loaded table did not mark the user's map as
    // changed.
    EXPECT_FALSE(instrument->midiControllerMap()->saveIfModified());
    EXPECT_EQ(parameterHost.suspendCount.load(), 0);
}

TEST_F(InstrumentDocument, NewSoundsAreUntitledAndTakeTheDefaultAuthorWhenAsked) {
    instrument->storeDefaultAuthorName("Ada");
    struct Case {
        bool authorForNew;
        bool resetDocument;
        const char* author;
    };
    // The default author applies only when its option is on. Without it, a reset document loses
    // "Grace", and a new sound that leaves the document alone keeps her.
    for (const Case& c : {Case{true, true, "Ada"}, Case{false, true, ""}, Case{false, false, "Grace"}}) {
        SCOPED_TRACE(c.author);
        instrument->setText("Author", "Grace");
        instrument->setUseDefaultAuthorForNew(c.authorForNew);
        instrument->setParameterFromEditor(33, 0.95f);
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        instrument->newSound(c.resetDocument);
        EXPECT_EQ(instrument->documentName(), "Untitled Sound");
        std::string author = "unset";
        instrument->getText("Author", author);
        // A reset document starts without an author.
        EXPECT_EQ(author, c.resetDocument && !c.authorForNew ? "" : c.author);
        // The parameters return to their start values in all three cases, also when the document's
        // texts are kept.
        EXPECT_NE(instrument->parameterValue(33), 0.95f);
        EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshSound, 0u);
    }
}

TEST_F(InstrumentDocument, TheOpenDialogReportsASoundItCannotOpen) {
    fs::create_directories(userSounds);
    const fs::path broken = userSounds / "Broken.ohsv";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // dialog opens it.
    std::ofstream(broken) << "not a sound";
    Dialogs::answers = {broken.string()};
    instrument->openSoundFileDialog();
    // An assertion, because the next line reads the first request.
    ASSERT_EQ(Dialogs::requests.size(), 1u);
    EXPECT_EQ(Dialogs::requests[0].title.toStdString(), "Open SingleSound File...");
    EXPECT_EQ(Dialogs::messages, (std::vector<std::string>{"Couldn't open File."}));
    EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshSound, 0u);
}

TEST_F(InstrumentDocument, QueriesOfTheShell) {
    const OV::SND::SoundContent* factory = OV::SND::findContent("FactorySoundContent");
    ASSERT_NE(factory, nullptr);
    fs::path root;
    ASSERT_TRUE(factory->getRoot(root));
    // A marker value: a query that answers false must leave its output untouched.
    fs::path path = "unchanged";
    EXPECT_FALSE(instrument->defaultSoundPath(path));
    EXPECT_EQ(path, "unchanged");
    fs::create_directories(root);
    // The content is not a sound. The query only looks for the file and does not open it as one.
    std::ofstream(root / "Typewriter.ohsv") << "x";
    EXPECT_TRUE(instrument->defaultSoundPath(path));
    EXPECT_EQ(path, root / "Typewriter.ohsv");

    instrument->programList[3].name = "Bells";
    std::string name = "none";
    instrument->programListEnabled = false;
    EXPECT_FALSE(instrument->programListEntryName(3, name));
    instrument->programListEnabled = true;
    EXPECT_TRUE(instrument->programListEntryName(3, name));
    EXPECT_EQ(name, "Bells");
    // Entry 2 exists but was given no name; -1 and 128 have to be refused before they are used as
    // an index.
    for (const int32_t index : {2, -1, 128}) {
        name = "none";
        EXPECT_FALSE(instrument->programListEntryName(index, name)) << index;
        EXPECT_EQ(name, "none");
    }
    parameterHost.processingLoad = 0.25f;
    EXPECT_EQ(instrument->processingLoad(), 0.25f);
    // The identifiers are spelled out here so that an accidental change to one of them fails the
    // test.
    EXPECT_EQ(instrument->getTypeCode(), fourCC("OvHa"));
    EXPECT_STREQ(instrument->getDocumentTypeName(), "#OV#ToneCasing#Sound#");
    EXPECT_STREQ(instrument->getDocumentTypeId(), "com.orvalis.ToneCasing.sound");
    EXPECT_EQ(instrument->getDocumentVersion(), 305u);
}

} // namespace
} // namespace OV::HALVION::TESTS
