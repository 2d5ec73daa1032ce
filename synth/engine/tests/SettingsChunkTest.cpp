// The 'intc' settings chunk and the engine-settings sections: the default bytes, round trips,
// the older chunk versions, and the refusal of damaged controller maps.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "gp/MemoryStream_GP.h"
#include "synth/engine/tests/EngineInstrument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::EngineInstrument;
using Bytes = std::vector<uint8_t>;

// Little-endian byte builder for hand-made chunks.
struct Builder {
    Bytes bytes;
    // Each call returns the builder itself, so a chunk reads as one chain in stream order, and the
    // final `.bytes` copies the result out before the temporary builder is destroyed.
    Builder& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // The low byte goes first: 0x1234 becomes 0x34, 0x12. u32 stacks two of these, low half first,
    // so the order does not depend on the host.
    Builder& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Builder& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    // The bits are copied rather than converted, so NaN, infinity and negative values reach the
    // reader exactly as the test gives them.
    Builder& f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
};

// Fixture with one initialised engine and its instrument. The helpers turn a write call into bytes
// and feed bytes to a read call, so a test can compare exact layouts or carry state into a second
// engine.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The instrument needs its link back to the engine before init. A failed init ends the
        // test here, as the body does not run after a fatal failure in SetUp.
        instrument.engine = &engine;
        engine.sampleRate = 44100.0f;
        engine.blockSize = 16;
        ASSERT_TRUE(engine.init());
    }

    // Runs a writer on an in-memory stream and returns what it wrote. The result ends at the
    // storage's position, not at its capacity, so a writer has to leave the position behind its
    // last byte.
    Bytes written(const std::function<bool(OV::GP::Stream&)>& write) {
        OV::GP::MemoryStream stream;
        EXPECT_TRUE(stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256));
        EXPECT_TRUE(write(stream));
        return Bytes(stream.memoryStorage.data(),
                     stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    }
    // Returns the reader's own verdict. How many bytes it consumed is not checked, so a test that
    // cares about leftover or misaligned bytes has to look at the values read.
    bool readBytes(const Bytes& bytes, const std::function<bool(OV::GP::Stream&)>& read) {
        OV::GP::MemoryStream stream;
        EXPECT_TRUE(stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size()));
        return read(stream);
    }
    bool readChunk(HalvionAudio& target, const Bytes& bytes) {
        return readBytes(bytes, [&](OV::GP::Stream& s) { return target.readSettingsChunk(s); });
    }

    // Declared before the engine, which is given its address; members are destroyed in reverse
    // order, so the instrument outlives the engine.
    EngineInstrument instrument;
    HalvionAudio engine{&instrument};
};

TEST_F(Settings, DefaultChunkBytes) {
    // The layout is spelled out by hand because a round trip alone would still pass if writer and
    // reader changed together. It comes to 27 bytes: 16 up to the tune, two flags, 4 for the map
    // version, 1 for the count and 4 for the channel.
    const Bytes expected = Builder()
                               .u32(8)  // version
                               .u32(3)  // global quality: follow the sound
                               .u32(16) // maximum voices
                               .f32(0.0f)
                               .u8(0) // external sync
                               .u8(1) // envelope hold release
                               .u32(1)
                               .u8(0)           // controller map: version 1, no bindings
                               .u32(0xFFFFFFFF) // omni
                               .bytes;
    EXPECT_EQ(written([&](OV::GP::Stream& s) { return engine.writeSettingsChunk(s); }), expected);
}

TEST_F(Settings, ChunkRoundTrip) {
    // Every value set here differs from the default chunk's, so a field that is dropped on the way
    // shows up in the copy.
    instrument.controllers = {{1, 9}, {74, 33}, {127, 201}};
    instrument.channel = 5;
    engine.setGlobalQualityMode(1);
    engine.setMaxVoices(8);
    engine.setGlobalTune(-2.5f);
    engine.setExternalSync(true);
    engine.setEnvelopeHoldRelease(false);
    const Bytes bytes = written([&](OV::GP::Stream& s) { return engine.writeSettingsChunk(s); });
    // 27 bytes is the chunk without bindings; each binding adds one byte of controller number and
    // two of parameter id, so three bindings give 36.
    EXPECT_EQ(bytes.size(), 27u + 3u * 3u);

    EngineInstrument other;
    HalvionAudio copy(&other);
    // Same order as in SetUp: link, rate and block size, then init, and only then the read.
    other.engine = &copy;
    copy.sampleRate = 44100.0f;
    copy.blockSize = 16;
    ASSERT_TRUE(copy.init());
    ASSERT_TRUE(readChunk(copy, bytes));
    EXPECT_EQ(copy.globalQuality(), 1);
    EXPECT_EQ(copy.maxVoices.load(), 8);
    EXPECT_FLOAT_EQ(copy.globalTune.load(), -2.5f);
    EXPECT_TRUE(copy.externalSyncOn());
    EXPECT_FALSE(copy.envelopeHoldReleaseOn());
    EXPECT_EQ(other.controllers, instrument.controllers);
    EXPECT_EQ(other.channel, 5);
    // Reading the voice limit also moves parameter 186, which maps 1-64 voices onto 0-1: 8 voices
    // give (8 - 1) / 63. The host is told of this one parameter, once.
    EXPECT_FLOAT_EQ(other.values[186], 7.0f / 63.0f);
    EXPECT_EQ(other.hostParameterChanges, (std::vector<int32_t>{186}));
    // Writing the copy again catches differences in any stored field that has no check of its own
    // above.
    EXPECT_EQ(written([&](OV::GP::Stream& s) { return copy.writeSettingsChunk(s); }), bytes);
}

TEST_F(Settings, OlderVersions) {
    // Version 6 counted the quality modes from 1.
    struct QualityCase {
        uint32_t stored, applied;
    };
    // Stored 0 stays 0, while 1 and 2 move up by one to 2 and 3.
    for (const QualityCase& c : {QualityCase{0, 0}, QualityCase{1, 2}, QualityCase{2, 3}}) {
        // The engine starts from a mode other than the expected one (2 when 0 is expected,
        // otherwise 0), so a reader that ignored the field would fail.
        engine.setGlobalQualityMode(c.applied == 0 ? 2 : 0);
        const Bytes v6 =
            Builder().u32(6).u32(c.stored).u32(16).f32(0).u8(0).u32(1).u8(0).u32(0xFFFFFFFF).bytes;
        EXPECT_TRUE(readChunk(engine, v6));
        EXPECT_EQ(engine.globalQuality(), int32_t(c.applied)) << c.stored;
    }

    // Version 7 has no hold-release byte: the option turns on.
    engine.setEnvelopeHoldRelease(false);
    // The option was switched off just before, so finding it on proves that the read set it. The
    // binding and channel behind the gap show that the later fields still line up without that
    // byte.
    const Bytes v7 = Builder().u32(7).u32(2).u32(16).f32(0).u8(0).u32(1).u8(1).u8(10).u16(9).u32(2).bytes;
    EXPECT_TRUE(readChunk(engine, v7));
    EXPECT_TRUE(engine.envelopeHoldReleaseOn());
    EXPECT_EQ(instrument.controllers, (std::map<int32_t, int32_t>{{10, 9}}));
    EXPECT_EQ(instrument.channel, 2);

    // Version 3: no quality mode, an old table of 128 int32, the map, no channel.
    Builder v3;
    v3.u32(3).u32(12).f32(1.0f).u8(0);
    // The 512 bytes are filler that the reader has to step over. If it skipped too few, it would
    // take the map's version from the filler instead of the 1 that follows.
    for (int i = 0; i < 128; ++i)
        v3.u32(0xDEADBEEF);
    v3.u32(1).u8(1).u8(20).u16(44);
    // With no channel in the chunk, the instrument's present one has to survive the read.
    instrument.channel = 7;
    EXPECT_TRUE(readChunk(engine, v3.bytes));
    EXPECT_EQ(instrument.controllers, (std::map<int32_t, int32_t>{{20, 44}}));
    EXPECT_EQ(instrument.channel, 7);
    // The 12 voices stored give (12 - 1) / 63.
    EXPECT_FLOAT_EQ(instrument.values[186], 11.0f / 63.0f);
    EXPECT_FLOAT_EQ(engine.globalTune.load(), 1.0f);

    // A newer chunk is refused before any of its fields is taken, whatever version it claims.
    for (uint32_t version : {9u, 10u, 0xFFFFFFFFu}) {
        // The state set here differs from the chunk in every field checked below. Even the voice
        // parameter does: the chunk's 16 voices would make it 15 / 63, about 0.238, not 0.25.
        engine.setGlobalQualityMode(2);
        engine.setGlobalTune(0.0f);
        engine.setExternalSync(false);
        engine.setEnvelopeHoldRelease(false);
        instrument.controllers = {{1, 2}};
        instrument.channel = 7;
        instrument.values[186] = 0.25f;
        const Bytes newer = Builder()
                                .u32(version)
                                .u32(0)
                                .u32(16)
                                .f32(3.0f)
                                .u8(1)
                                .u8(1)
                                .u32(1)
                                .u8(1)
                                .u8(10)
                                .u16(9)
                                .u32(3)
                                .bytes;
        EXPECT_FALSE(readChunk(engine, newer)) << version;
        EXPECT_EQ(engine.globalQuality(), 2);
        EXPECT_FLOAT_EQ(engine.globalTune.load(), 0.0f);
        EXPECT_FALSE(engine.externalSyncOn());
        EXPECT_FALSE(engine.envelopeHoldReleaseOn());
        EXPECT_FLOAT_EQ(instrument.values[186], 0.25f);
        EXPECT_EQ(instrument.controllers, (std::map<int32_t, int32_t>{{1, 2}}));
        EXPECT_EQ(instrument.channel, 7);
    }
}

TEST_F(Settings, ControllerMaps) {
    // Count 0 is a sound without bindings: the table becomes empty, the default map stays out.
    instrument.controllers = {{1, 2}};
    // Cleared so that the flag can only come from the read that follows.
    instrument.fellBackToDefault = false;
    EXPECT_TRUE(
        readChunk(engine, Builder().u32(8).u32(3).u32(16).f32(0).u8(0).u8(1).u32(1).u8(0).u32(0).bytes));
    EXPECT_FALSE(instrument.fellBackToDefault);
    EXPECT_TRUE(instrument.controllers.empty());

    // A table of a newer version makes the map fall back to its default.
    instrument.controllers = {{1, 2}};
    // An unknown map version is not an error of the chunk: the read still returns true, and only
    // the bindings are replaced by the default.
    EXPECT_TRUE(
        readChunk(engine, Builder().u32(8).u32(3).u32(16).f32(0).u8(0).u8(1).u32(2).u8(0).u32(0).bytes));
    EXPECT_TRUE(instrument.fellBackToDefault);

    // A controller number outside 0-127 refuses the record; the map keeps its bindings.
    instrument.controllers = {{1, 2}};
    // The first binding (5 to 9) is valid and only the second is bad. Since the old table has to
    // remain whole, the reader must check all bindings before it applies any.
    const Bytes bad = Builder()
                          .u32(8)
                          .u32(3)
                          .u32(16)
                          .f32(0)
                          .u8(0)
                          .u8(1)
                          .u32(1)
                          .u8(2)
                          .u8(5)
                          .u16(9)
                          .u8(200)
                          .u16(3)
                          .u32(0)
                          .bytes;
    EXPECT_FALSE(readChunk(engine, bad));
    EXPECT_EQ(instrument.controllers, (std::map<int32_t, int32_t>{{1, 2}}));

    // Parameter ids outside the instrument's (0-201 and the performance controls 1000-1003) refuse
    // the record the same way; the edges of both ranges are taken.
    struct IdCase {
        uint16_t id;
        bool taken;
    };
    // Each range is tried at its edges and one step outside: 201 and 202, 999 and 1000, 1003 and
    // 1004. The id under test comes second, behind a valid binding, so a partly applied record
    // would show.
    for (const IdCase& c :
         {IdCase{0, true}, IdCase{201, true}, IdCase{202, false}, IdCase{999, false}, IdCase{1000, true},
          IdCase{1003, true}, IdCase{1004, false}, IdCase{0xFFFF, false}}) {
        instrument.controllers = {{1, 2}};
        const Bytes chunk = Builder()
                                .u32(8)
                                .u32(3)
                                .u32(16)
                                .f32(0)
                                .u8(0)
                                .u8(1)
                                .u32(1)
                                .u8(2)
                                .u8(5)
                                .u16(9)
                                .u8(6)
                                .u16(c.id)
                                .u32(0)
                                .bytes;
        EXPECT_EQ(readChunk(engine, chunk), c.taken) << c.id;
        const std::map<int32_t, int32_t> expected =
            c.taken ? std::map<int32_t, int32_t>{{5, 9}, {6, c.id}} : std::map<int32_t, int32_t>{{1, 2}};
        EXPECT_EQ(instrument.controllers, expected) << c.id;
        // The section form of the map answers the same.
        instrument.controllers = {{1, 2}};
        // The section holds the map alone: version, count and bindings, with no channel behind
        // them.
        const Bytes section = Builder().u32(1).u8(1).u8(6).u16(c.id).bytes;
        EXPECT_EQ(readBytes(section, [&](OV::GP::Stream& st) { return engine.readControllerMapSection(st); }),
                  c.taken)
            << c.id;
        // A taken section replaces the table, so the old binding of controller 1 disappears; a
        // refused one leaves it in place.
        EXPECT_EQ(instrument.controllers.count(1) == 1, !c.taken) << c.id;
    }

    // A count beyond the bytes present is refused too.
    const Bytes cut = Builder().u32(8).u32(3).u32(16).f32(0).u8(0).u8(1).u32(1).u8(5).u8(5).u16(9).bytes;
    EXPECT_FALSE(readChunk(engine, cut));
    EXPECT_EQ(instrument.controllers, (std::map<int32_t, int32_t>{{1, 2}}));
}

TEST_F(Settings, VoiceAndOscillatorSections) {
    // Parameter 187 maps 0-1 onto 1-64 unison voices, so 3 / 63 means 4, the second number of the
    // section below.
    engine.dispatchParameter(187, 3.0f / 63.0f, originUserInterface);
    engine.dispatchParameter(191, 1.0f, originUserInterface);
    engine.dispatchParameter(192, 0.5f, originUserInterface);
    engine.dispatchParameter(190, 1.0f, originUserInterface);
    engine.setBendRangeDown(-12.0f);
    engine.setBendRangeUp(7.0f);
    engine.setOscillatorRetrigger(false);
    engine.setPhaseReset(true);
    const Bytes voice = written([&](OV::GP::Stream& s) { return engine.writeVoiceSettingsSection(s); });
    // The bend ranges are stored in semitones with their sign, -12 down and 7 up, not in the
    // octaves that the engine reports.
    EXPECT_EQ(voice, Builder().u32(1).u32(4).u32(2).u32(1).u8(0).u8(0).u8(0).f32(-12).f32(7).u8(1).bytes);
    const Bytes osc = written([&](OV::GP::Stream& s) { return engine.writeOscillatorOptionsSection(s); });
    EXPECT_EQ(osc, Builder().u32(1).u8(0).u8(1).bytes);

    EngineInstrument other;
    HalvionAudio copy(&other);
    copy.sampleRate = 44100.0f;
    copy.blockSize = 16;
    ASSERT_TRUE(copy.init());
    ASSERT_TRUE(readBytes(voice, [&](OV::GP::Stream& s) { return copy.readVoiceSettingsSection(s); }));
    ASSERT_TRUE(readBytes(osc, [&](OV::GP::Stream& s) { return copy.readOscillatorOptionsSection(s); }));
    // The sections only leave pending values; the slow tick brings them into force, so it has to
    // run before the applied state is checked.
    copy.slowUpdate();
    EXPECT_EQ(copy.unisonCount, 4);
    EXPECT_EQ(copy.voiceSettings().voiceMode, 2);
    EXPECT_EQ(copy.voiceSettings().triggerMode, 1);
    // The range down is reported as a positive size: -12 semitones make 1 octave, and 7 semitones
    // up make 7 / 12.
    EXPECT_FLOAT_EQ(copy.bendRangeDownOctaves(), 1.0f);
    EXPECT_FLOAT_EQ(copy.bendRangeUpOctaves(), 7.0f / 12.0f);
    EXPECT_FALSE(copy.oscillatorRetriggerApplied());
    EXPECT_TRUE(copy.phaseResetApplied());

    // A section of a newer version is refused, and so is one of the right version that ends after
    // the unison count.
    EXPECT_FALSE(readBytes(Builder().u32(2).u32(4).bytes,
                           [&](OV::GP::Stream& s) { return copy.readVoiceSettingsSection(s); }));
    EXPECT_FALSE(readBytes(Builder().u32(1).u32(4).bytes,
                           [&](OV::GP::Stream& s) { return copy.readVoiceSettingsSection(s); }));
}

TEST_F(Settings, TheGlideTraversalModeIsInForceFromTheNextSlowTick) {
    EXPECT_FALSE(engine.glideTraversalEqual()) << "Rate at first";
    // The values alternate, starting opposite to the initial false, so the mode in force before
    // each tick is the reverse of the one just set.
    for (bool equal : {true, false, true}) {
        engine.setGlideTraversalEqual(equal);
        EXPECT_EQ(engine.glideTraversalEqual(), !equal) << "pending until the slow tick";
        engine.slowUpdate();
        EXPECT_EQ(engine.glideTraversalEqual(), equal);
    }
}

TEST_F(Settings, VoiceSectionValuesOutOfRangeRefuseTheSection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        uint32_t unison, mode, trigger;
        float down, up;
        bool taken;
    };
    // Taken are a unison of 1-64, modes and triggers of 0-2, and finite bends within 24 semitones.
    // The first two rows sit on the edges; each later row breaks a single rule. 0x80000000 and
    // 0xFFFFFFFF are negative as signed numbers, so a signed check of the upper limit alone would
    // let them in.
    const Case cases[] = {
        {1, 0, 0, 0.0f, 0.0f, true},   {64, 2, 2, -24.0f, 24.0f, true},  {0, 0, 0, 0.0f, 0.0f, false},
        {65, 0, 0, 0.0f, 0.0f, false}, {0x80000000u, 0, 0, 0, 0, false}, {0xFFFFFFFFu, 0, 0, 0, 0, false},
        {2, 3, 0, 0.0f, 0.0f, false},  {2, 0xFFFFFFFFu, 0, 0, 0, false}, {2, 0, 3, 0.0f, 0.0f, false},
        {2, 0, 0, nan, 0.0f, false},   {2, 0, 0, 0.0f, inf, false},      {2, 0, 0, -inf, 0.0f, false},
        {2, 0, 0, 24.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.unison << " " << c.mode << " " << c.trigger << " " << c.down << " " << c.up);
        // 5 occurs in no row, so it tells an untouched count from a stored one. Several refused
        // rows carry a valid unison of 2, which must not be stored either: the whole section is
        // checked before the count is taken.
        HalvionAudioTestProbe::pendingUnisonCount(engine).store(5);
        const Bytes bytes = Builder()
                                .u32(1)
                                .u32(c.unison)
                                .u32(c.mode)
                                .u32(c.trigger)
                                .u8(0)
                                .u8(0)
                                .u8(0)
                                .f32(c.down)
                                .f32(c.up)
                                .u8(0)
                                .bytes;
        EXPECT_EQ(readBytes(bytes, [&](OV::GP::Stream& s) { return engine.readVoiceSettingsSection(s); }),
                  c.taken);
        // This reads the count as set, still pending, so no slow tick is needed between read and
        // check.
        EXPECT_EQ(engine.unisonCountSet(), c.taken ? static_cast<int32_t>(c.unison) : 5);
    }
}

TEST_F(Settings, ATuneBeyondTwoOctavesIsNotTaken) {
    engine.setGlobalTune(3.0f);
    for (float tune :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -24.5f}) {
        SCOPED_TRACE(tune);
        // Only the tune is bad here. Unlike a damaged map, it does not stop the reader: the result
        // is false and the old tune stays, but the channel behind it arrives.
        const Bytes chunk = Builder().u32(8).u32(2).u32(12).f32(tune).u8(0).u8(1).u32(1).u8(0).u32(4).bytes;
        EXPECT_FALSE(readChunk(engine, chunk));
        EXPECT_FLOAT_EQ(engine.globalTune.load(), 3.0f);
        // The fields after it are still read, as for any chunk the reader reports.
        EXPECT_EQ(instrument.channel, 4);
        // Moved away from 4 so that the next round proves its own read of the channel.
        instrument.channel = -1;
    }
    // The limit itself, -24 semitones, is still taken.
    const Bytes chunk = Builder().u32(8).u32(2).u32(12).f32(-24.0f).u8(0).u8(1).u32(1).u8(0).u32(4).bytes;
    EXPECT_TRUE(readChunk(engine, chunk));
    EXPECT_FLOAT_EQ(engine.globalTune.load(), -24.0f);
}

TEST_F(Settings, MacroNamesSection) {
    engine.setMacroName(2, "Brightness");
    const Bytes bytes = written([&](OV::GP::Stream& s) { return engine.writeMacroNamesSection(s); });
    // Four bytes of version, eight names with a 4-byte length each, and the ten letters of
    // "Brightness": 46 bytes. Empty names still store their length.
    EXPECT_EQ(bytes.size(), 4u + 8u * 4u + 10u);

    Builder damaged;
    damaged.u32(1);
    // 0xFF cannot occur in UTF-8, and 0xC3 opens a two-byte character that the end of the name
    // cuts off. Both are dropped and the valid letters kept, so the section is accepted with "AB".
    const char invalid[] = {'A', char(0xFF), 'B', char(0xC3)};
    damaged.u32(4);
    for (char c : invalid)
        damaged.u8(uint8_t(c));
    // The other seven names are empty, which has to erase the "Brightness" set earlier rather than
    // leave it.
    for (int i = 1; i < 8; ++i)
        damaged.u32(0);
    instrument.infoChanged.clear();
    EXPECT_TRUE(readBytes(damaged.bytes, [&](OV::GP::Stream& s) { return engine.readMacroNamesSection(s); }));
    EXPECT_EQ(engine.macroName(0), "AB");
    EXPECT_EQ(engine.macroName(2), "");
    // One notice per macro, including those whose name was empty before and after.
    EXPECT_EQ(instrument.infoChanged.size(), 8u);

    // A length beyond the section's bytes is refused.
    EXPECT_FALSE(readBytes(Builder().u32(1).u32(1000).u8('x').bytes,
                           [&](OV::GP::Stream& s) { return engine.readMacroNamesSection(s); }));
    EXPECT_FALSE(readBytes(Builder().u32(2).bytes,
                           [&](OV::GP::Stream& s) { return engine.readMacroNamesSection(s); }));
}

TEST_F(Settings, TrackingSectionRoundTrip) {
    // Gives the curve a point of its own, which the value checks below can recognise after the
    // section has been read into another engine.
    HalvionAudioTestProbe::pitchKeyCurve(engine)->setPoint(2, 0.5f, 0.25f);
    HalvionAudioTestProbe::pitchKeyTrackers(engine)[1].setEditedMode(KeyTracker::modeCurve);
    HalvionAudioTestProbe::filterKeyTrackers(engine)[0].setEditedMode(KeyTracker::modeFixed);
    const Bytes bytes = written([&](OV::GP::Stream& s) { return engine.writeTrackingSection(s); });

    EngineInstrument other;
    HalvionAudio copy(&other);
    copy.sampleRate = 44100.0f;
    copy.blockSize = 16;
    ASSERT_TRUE(copy.init());
    // With 2 as the second argument the modes are live as soon as the read returns; the read with
    // 0 further down has to wait for the slow tick.
    ASSERT_TRUE(readBytes(bytes, [&](OV::GP::Stream& s) { return copy.readTrackingSection(s, 2); }));
    EXPECT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(copy)[1].liveMode.load(), KeyTracker::modeCurve);
    // Key 64 is halfway along a scale of 128, where the point set above gives 0.25, and 0.25 * 128
    // = 32. This shows that the curve itself arrived, not just the mode.
    EXPECT_NEAR(HalvionAudioTestProbe::pitchKeyTrackers(copy)[1].value(64.0f), 32.0f, 1e-3f);
    EXPECT_EQ(HalvionAudioTestProbe::filterKeyTrackers(copy)[0].liveMode.load(), KeyTracker::modeFixed);
    // The change bits are raised even though the modes are live already, so the next slow tick
    // still has the trackers to work through.
    EXPECT_EQ(copy.pendingChanges(HalvionAudio::ChangedWord::keyTrackers), 0xFFFFu);
    EXPECT_EQ(written([&](OV::GP::Stream& s) { return copy.writeTrackingSection(s); }), bytes);

    // Read while audio may run: nothing changes before the slow tick.
    HalvionAudio later(&other);
    later.sampleRate = 44100.0f;
    later.blockSize = 16;
    ASSERT_TRUE(later.init());
    ASSERT_TRUE(readBytes(bytes, [&](OV::GP::Stream& s) { return later.readTrackingSection(s, 0); }));
    // Still the mode of a fresh engine: the read has stored the edited state without touching what
    // a running render would use.
    EXPECT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(later)[1].liveMode.load(), KeyTracker::modeFollow);
    later.slowUpdate();
    EXPECT_EQ(HalvionAudioTestProbe::pitchKeyTrackers(later)[1].liveMode.load(), KeyTracker::modeCurve);
    EXPECT_NEAR(HalvionAudioTestProbe::pitchKeyTrackers(later)[1].value(64.0f), 32.0f, 1e-3f);

    // A curve of 17 points refuses the section.
    Bytes damaged = bytes;
    // Only the low byte of the stored point count changes; the rest is the section that was just
    // accepted, so the refusal comes from the count.
    damaged[4 + 12] = 17;
    EXPECT_FALSE(readBytes(damaged, [&](OV::GP::Stream& s) { return later.readTrackingSection(s, 2); }));
}

} // namespace
} // namespace OV::HALVION
