// Motion slots: sync settings and their clamps, the step range, the control tick's rates and the
// listener's pending requests, voice starts and copies, and the state record with its older forms.
#include "synth/modules/MotionBase_DSP.h"

#include "ModulationTestSupport.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/MotionListener_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::ReadStream;
using TEST::TestEngine;

// Records what the motion slot asks of its listener.
class SpyListener : public MotionListener {
public:
    // The kind is fixed to kindLfo. The two state methods below succeed without touching the
    // stream, so this listener adds no bytes to a record.
    explicit SpyListener(EngineContext* owner) : MotionListener(owner, kindLfo) {}
    bool writeState(OV::GP::Stream&) override { return true; }
    bool readState(OV::GP::Stream&, int32_t) override { return true; }
    // The base call sets motion and slot, which the tests read; detach relies on its own base call
    // in the same way to clear motion.
    void attach(MotionBase* owner, int32_t slotIndex) override {
        MotionListener::attach(owner, slotIndex);
        calls.push_back("attach");
    }
    void detach() override {
        MotionListener::detach();
        calls.push_back("detach");
    }
    void advanceBy(double beats) override { advanced.push_back(beats); }
    void startVoice(int32_t voice) override { started.push_back(voice); }
    void resetAll() override { calls.push_back("resetAll"); }
    void process() override { calls.push_back("process"); }
    void stepRangeChanged() override { calls.push_back("stepRangeChanged"); }
    void copyVoice(int32_t dst, int32_t src) override { copies.emplace_back(dst, src); }

    // Calls logged by name, in order. advanceBy, startVoice and copyVoice go to their own lists
    // and do not show up here.
    std::vector<std::string> calls;
    std::vector<double> advanced;
    std::vector<int32_t> started;
    std::vector<std::pair<int32_t, int32_t>> copies;
};

class MotionSlot : public ::testing::Test {
protected:
    void SetUp() override {
        // The second number is the maximum voice count. Ten voices fill three groups of four
        // lanes, so polyphonic rates are worked out for lanes 0 to 11.
        engine.setVoices(4, 10);
        // Rate and block size must be in place before setSampleRate derives the steps per tick:
        // 48000 / 32 gives 1500 ticks a second.
        motion.sampleRate = 48000.0f;
        motion.blockSize = 32;
        motion.init();
        motion.setSampleRate();
    }

    // Members are built in this order and destroyed in reverse, so the instrument and the engine
    // outlive the slot and the spy that point to them.
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    MotionBase motion{&engine, 2};
    SpyListener spy{&engine};
};

TEST_F(MotionSlot, InitBindsTheSlotsAndSetsQuarterNotes) {
    // Slot 2 has its four parameters at ids four apart, from 60 on; the test of the old rate scale
    // uses 60 as the rate's id.
    EXPECT_EQ(motion.rateSaturn.parameterId.load(), 60);
    EXPECT_EQ(motion.ampSaturn.parameterId.load(), 64);
    EXPECT_EQ(motion.crossfadeSaturn.parameterId.load(), 68);
    EXPECT_EQ(motion.levelSaturn.parameterId.load(), 72);
    EXPECT_EQ(motion.rateSaturn.slotCount.load(), 1u);
    // A base value from 0 to 1 maps to semitones from -108 to 36, a span of 144.
    EXPECT_EQ(motion.rateSaturn.offset.load(), -108.0f);
    EXPECT_EQ(motion.rateSaturn.upper.load(), 36.0f);
    // The mapping 1 - x inverts the crossfade, so 0.25 comes out as 0.75.
    EXPECT_EQ(motion.crossfadeSaturn.offset.load(), 1.0f);
    EXPECT_EQ(motion.crossfadeSaturn.scale.load(), -1.0f);
    EXPECT_EQ(motion.denominatorIndex.load(), 2);
    EXPECT_EQ(motion.denominator, 4);
    EXPECT_EQ(motion.tempo, 120.0f);
    // The clock's 4/4: one cycle per bar.
    EXPECT_FLOAT_EQ(motion.cyclesPerBeat.load(), 0.25f);
    // At one cycle per second, the 1500 ticks of a second add up to 512 points, or 6.283 radians.
    EXPECT_FLOAT_EQ(motion.pointsPerTick, 512.0f / 1500.0f);
    EXPECT_FLOAT_EQ(motion.radiansPerTick, 6.283f / 1500.0f);
    EXPECT_NE(instrument.refreshBits() & refreshSettings, 0u);
}

// cyclesPerBeat is denominator / numerator / 4, after the numerator is limited to 1..32 and an
// index above 7 to 7. A numerator of 3 with index 3 has the denominator 8, which gives 8 / 3 / 4 =
// 2/3.
TEST_F(MotionSlot, NumeratorAndDenominatorAreClampedAndSetTheSyncRate) {
    struct Case {
        int32_t numerator;
        int32_t denominatorIndex;
        int32_t storedNumerator;
        int32_t denominator;
        float cyclesPerBeat;
    } cases[] = {
        {1, 2, 1, 4, 1.0f},        {0, 0, 1, 1, 0.25f},  {33, 7, 32, 32, 0.25f},
        {3, 3, 3, 8, 2.0f / 3.0f}, {-5, 8, 1, 32, 8.0f}, {16, 4, 16, 12, 12.0f / 64.0f},
    };
    for (const Case& c : cases) {
        motion.setNumerator(c.numerator);
        motion.setDenominatorIndex(c.denominatorIndex);
        EXPECT_EQ(motion.numerator, c.storedNumerator);
        EXPECT_EQ(motion.denominator, c.denominator);
        EXPECT_FLOAT_EQ(motion.cyclesPerBeat.load(), c.cyclesPerBeat)
            << c.numerator << "/" << c.denominatorIndex;
    }
    // The denominators do not simply double: 12 and 24 sit between the powers of two, so a shift
    // by the index cannot replace the table.
    const int32_t table[] = {1, 2, 4, 8, 12, 16, 24, 32};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(MotionBase::syncDenominator(i), table[i]);
}

// The last step is limited to 0..15 and the first step to 0..last. So 10..4 becomes 4..4: a
// reversed range shrinks to its end instead of being swapped.
TEST_F(MotionSlot, StepRangesStayInsideTheSteps) {
    struct Case {
        int32_t a, b, first, last;
    } cases[] = {{-3, 20, 0, 15}, {10, 4, 4, 4}, {2, 9, 2, 9}, {16, 20, 15, 15}, {0, -1, 0, 0}};
    for (const Case& c : cases) {
        motion.setStepRange(c.a, c.b);
        EXPECT_EQ(motion.firstStep.load(), c.first) << c.a << ".." << c.b;
        EXPECT_EQ(motion.lastStep.load(), c.last) << c.a << ".." << c.b;
    }
}

TEST_F(MotionSlot, TheTickTakesPendingRequestsOnce) {
    // setListener attaches at once but leaves a reset request, which the next tick carries out
    // before process.
    motion.setListener(&spy);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"attach"}));
    motion.tick();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"attach", "resetAll", "process"}));
    spy.calls.clear();
    motion.setStepRange(3, 6);
    // The first tick takes the request and the second finds none, so the range change is passed on
    // once.
    motion.tick();
    motion.tick();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"stepRangeChanged", "process", "process"}));
    spy.calls.clear();
    motion.setMono(true);
    motion.setMono(true);
    motion.tick();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"resetAll", "process"}));
    spy.calls.clear();
    // Unchanged settings request nothing.
    motion.setSync(false);
    motion.setRestart(false);
    motion.setStepRange(3, 6);
    motion.tick();
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"process"}));
}

TEST_F(MotionSlot, ResetRestartsTheClockAtTheNextTick) {
    motion.setListener(&spy);
    motion.tick();
    motion.jumpTo(OV::AB::BeatTickTime(7, 1000));
    motion.stop(false);
    motion.reset();
    // reset leaves a request: the clock still stands at the beat it jumped to until tick restarts
    // it.
    EXPECT_EQ(motion.blockStart.beat, 7);
    motion.tick();
    EXPECT_TRUE(motion.playing);
    EXPECT_EQ(motion.blockStart, OV::AB::BeatTickTime());
    // The position is exactly zero here, so the tick that restarts the clock adds no time of its
    // own.
    EXPECT_EQ(motion.songPosition(), 0.0);
    motion.suspend();
    // After suspend, the tick leaves the clock stopped instead of starting it again.
    motion.tick();
    EXPECT_FALSE(motion.playing);
}

TEST_F(MotionSlot, RatesByMode) {
    motion.setListener(&spy);
    motion.rateSaturn.setBaseValue(0.75f); // -108 + 144 * 0.75 = 0 semitones
    motion.tick();
    const float hz = noteFrequency(0.0f);
    EXPECT_NEAR(hz, 8.1758f, 1e-3f);
    // Free running: every lane up to the maximum voice count (10, so three groups).
    for (int32_t v = 0; v < 12; ++v)
        EXPECT_EQ(motion.rate[v], hz) << v;
    // Ten voices round up to three whole groups, so lane 12 is the first one left untouched.
    EXPECT_EQ(motion.rate[12], 0.0f);

    motion.setSync(true);
    motion.setNumerator(1);
    // Clearing the lane first shows that the synced tick writes it. With numerator 1 and
    // denominator 4 the rate is 4 / 1 / 4 = 1, whatever the rate slot says.
    motion.rate[0] = 0.0f;
    motion.tick();
    EXPECT_EQ(motion.rate[0], 0.25f * 4.0f);

    motion.setSync(false);
    motion.setMono(true);
    motion.rateSaturn.setBaseValue(1.0f);
    // The lanes are cleared because mono fills lane 0 alone, and a leftover free-running rate in
    // lane 1 would hide that. A base value of 1 is 36 semitones, three octaves above 8.1758 Hz,
    // thus about 65.4 Hz.
    std::fill(std::begin(motion.rate), std::end(motion.rate), 0.0f);
    motion.tick();
    EXPECT_NEAR(motion.rate[0], 65.4f, 0.05f);
    EXPECT_EQ(motion.rate[1], 0.0f);
}

// A rate slot without per-voice modulation gives every group one rate; with a modulation source
// each group has its own. A source that adds nothing must leave the same bits as none, and the
// rates follow each change between ticks.
TEST_F(MotionSlot, SharedAndPerVoiceRatesAgree) {
    SaturnModulator macro;
    // The engine holds a plain pointer to this local modulator, so the test takes it out again at
    // its end; the engine belongs to the fixture and lives longer.
    engine.sources[Source::firstMacro] = &macro;
    MotionBase modulated{&engine, 3};
    modulated.sampleRate = 48000.0f;
    modulated.blockSize = 32;
    modulated.init();
    modulated.setSampleRate();
    modulated.rateSaturn.setSlotSource(0, Source::firstMacro);
    modulated.rateSaturn.setSlotAmount(0, 0.25f);
    motion.setListener(&spy);
    // One offset for each of the 64 lanes. The array is local, so the last case takes it out of
    // the slot again.
    alignas(16) float offsets[64] = {};

    struct Case {
        const char* name;
        // Runs before both slots tick. The cases build on one another: the base value of 0.3 from
        // the second case still holds in the last.
        std::function<void()> change;
        // Per voice: the rate slot's value before the range mapping, in the plain slot.
        std::function<float(int32_t)> plain;
        std::function<float(int32_t)> withSource;
    };
    const Case cases[] = {
        {"the base value",
         [&] { motion.rateSaturn.setBaseValue(0.6f), modulated.rateSaturn.setBaseValue(0.6f); },
         [](int32_t) { return 0.6f; }, [](int32_t) { return 0.6f + 0.25f * 0.0f; }},
        {"the base value moves",
         [&] { motion.rateSaturn.setBaseValue(0.3f), modulated.rateSaturn.setBaseValue(0.3f); },
         [](int32_t) { return 0.3f; }, [](int32_t) { return 0.3f; }},
        {"the source moves per voice",
         [&] {
             // The amount of 0.25 scales the source. Voice 10 outputs 0.1, so its value is 0.3 +
             // 0.025 = 0.325, which maps to -108 + 144 * 0.325 = -61.2 semitones.
             for (int32_t v = 0; v < 64; ++v)
                 macro.output[v] = 0.01f * static_cast<float>(v);
         },
         [](int32_t) { return 0.3f; },
         [](int32_t v) { return 0.3f + 0.25f * (0.01f * static_cast<float>(v)); }},
        {"an offset input per voice",
         [&] {
             for (int32_t v = 0; v < 64; ++v)
                 offsets[v] = 0.002f * static_cast<float>(v);
             // The offsets go to the plain slot alone. Voice 10 gets 0.3 + 0.02 = 0.32 there,
             // while the modulated slot keeps the rates of the case before.
             motion.rateSaturn.setOffsetInput(offsets);
         },
         [](int32_t v) { return 0.3f + 0.002f * static_cast<float>(v); },
         [](int32_t v) { return 0.3f + 0.25f * (0.01f * static_cast<float>(v)); }},
        {"no offset input again", [&] { motion.rateSaturn.setOffsetInput(nullptr); },
         [](int32_t) { return 0.3f; },
         [](int32_t v) { return 0.3f + 0.25f * (0.01f * static_cast<float>(v)); }},
    };
    // Results are compared bit by bit, so the mapping, the clamp and the conversion must round as
    // they do in the slot. Rearranging the sum may change the last bit.
    auto expected = [](float x) {
        return noteFrequency(std::clamp(MotionBase::rateOffset + MotionBase::rateScale * x,
                                        MotionBase::rateLower, MotionBase::rateUpper));
    };
    for (const Case& c : cases) {
        c.change();
        motion.tick();
        modulated.tick();
        // Every lane up to the maximum voice count (10, so three groups).
        for (int32_t v = 0; v < 12; ++v) {
            EXPECT_EQ(std::bit_cast<uint32_t>(motion.rate[v]), std::bit_cast<uint32_t>(expected(c.plain(v))))
                << c.name << ", voice " << v;
            EXPECT_EQ(std::bit_cast<uint32_t>(modulated.rate[v]),
                      std::bit_cast<uint32_t>(expected(c.withSource(v))))
                << c.name << ", voice " << v;
        }
    }
    engine.sources[Source::firstMacro] = nullptr;
}

// Free-running rates that every group shares stand while the rate slot's value and the groups stay
// as they were. A twin whose rate slot takes a per-voice input of zeros works every group's rate out
// each tick; after each change, made after a still stretch, both must hold the same rates' bits.
TEST_F(MotionSlot, StandingRatesFollowWhatMovesThem) {
    // The twin shares the engine, so one change of the voice counts reaches both slots.
    MotionBase twin{&engine, 2};
    twin.sampleRate = motion.sampleRate;
    twin.blockSize = motion.blockSize;
    twin.init();
    twin.setSampleRate();
    // Zeros leave the values as they are but make the rate a per-voice one. Static storage lets
    // the array outlive the twin.
    alignas(16) static const float zeros[EngineContext::voiceLanes] = {};
    twin.rateSaturn.setOffsetInput(zeros);
    // A listener holds one motion pointer, so the twin needs its own.
    SpyListener twinSpy{&engine};
    motion.setListener(&spy);
    twin.setListener(&twinSpy);
    auto both = [&](const std::function<void(MotionBase&)>& f) {
        f(motion);
        f(twin);
    };
    both([](MotionBase& m) { m.rateSaturn.setBaseValue(0.5f); });
    struct Change {
        const char* name;
        std::function<void()> change;
    };
    // The changes are cumulative. A maximum of 30 voices covers 32 lanes, so lane 50 has no
    // worked-out rate, and copying it onto voice 1 overwrites a standing rate. Likewise the synced
    // start writes rate[0] while the rate slot's value stays the same. In both cases the next tick
    // has to restore the rates although the slot's value did not move.
    const Change changes[] = {
        {"the start", [] {}},
        {"the rate moves", [&] { both([](MotionBase& m) { m.rateSaturn.setBaseValue(0.625f); }); }},
        {"the maximum voice count grows", [&] { engine.setVoices(4, 30); }},
        {"a voice beyond the rates is copied onto one within",
         [&] { both([](MotionBase& m) { m.copyVoice(1, 50); }); }},
        {"a synced voice starts and the slot runs free again before the tick",
         [&] {
             both([](MotionBase& m) {
                 m.setSync(true);
                 m.startVoice(0, 0);
                 m.setSync(false);
             });
         }},
        {"the slot turns mono", [&] { both([](MotionBase& m) { m.setMono(true); }); }},
        {"the slot turns polyphonic", [&] { both([](MotionBase& m) { m.setMono(false); }); }},
        {"the maximum voice count shrinks", [&] { engine.setVoices(4, 6); }},
        {"the rate moves back", [&] { both([](MotionBase& m) { m.rateSaturn.setBaseValue(0.5f); }); }},
    };
    for (const Change& c : changes) {
        c.change();
        // Twenty ticks without a change let the rates stand before the next change comes.
        for (int32_t t = 0; t < 20; ++t) {
            motion.tick();
            twin.tick();
            // Lanes above the maximum count are compared too, so both slots must hold the same
            // values there after the count shrinks.
            for (int32_t v = 0; v < EngineContext::voiceLanes; ++v)
                ASSERT_EQ(std::bit_cast<uint32_t>(motion.rate[v]), std::bit_cast<uint32_t>(twin.rate[v]))
                    << c.name << ", tick " << t << ", voice " << v;
        }
    }
}

TEST_F(MotionSlot, VoiceStartsCopiesAndTransport) {
    motion.setListener(&spy);
    motion.setSync(true);
    motion.startVoice(3, 1);
    EXPECT_EQ(motion.leaderVoice[3], 1);
    // The synced start sets the rate at once, without waiting for a tick.
    EXPECT_EQ(motion.rate[0], motion.cyclesPerBeat.load());
    EXPECT_EQ(spy.started, std::vector<int32_t>{3});

    motion.output[3] = 0.5f;
    motion.rate[3] = 2.0f;
    // The destination comes first: voice 6 takes over output, rate and leader from voice 3, and
    // the listener is told in the same order.
    motion.copyVoice(6, 3);
    EXPECT_EQ(motion.output[6], 0.5f);
    EXPECT_EQ(motion.rate[6], 2.0f);
    EXPECT_EQ(motion.leaderVoice[6], 1);
    ASSERT_EQ(spy.copies.size(), 1u);
    EXPECT_EQ(spy.copies[0], std::make_pair(6, 3));
    motion.setMono(true);
    motion.rate[3] = 9.0f;
    motion.copyVoice(7, 3);
    // In mono the rate of a voice is not copied, so lane 7 keeps its 0 instead of taking 9.
    EXPECT_EQ(motion.rate[7], 0.0f);

    motion.currentPosition.setFromBeats(3.0);
    // Without restart the listener advances by 0. With restart it gets the distance from the
    // current position, 5.5 - 3.0 = 2.5, so the first call did not move that position.
    motion.advanceByTransport(5.5);
    motion.setRestart(true);
    motion.advanceByTransport(5.5);
    EXPECT_EQ(spy.advanced, (std::vector<double>{0.0, 2.5}));
}

TEST_F(MotionSlot, SwitchingListenersDetachesTheOldOne) {
    SpyListener other(&engine);
    motion.setListener(&spy);
    // The mapping is altered on purpose, so that the checks below show setListener putting the
    // inverted one back.
    motion.crossfadeSaturn.setRange(0.0f, 1.0f, 0.0f, 1.0f);
    motion.setListener(&other);
    EXPECT_EQ(spy.motion, nullptr);
    EXPECT_EQ(other.motion, &motion);
    EXPECT_EQ(other.slot, 2);
    EXPECT_EQ(motion.crossfadeSaturn.offset.load(), 1.0f);
    EXPECT_EQ(motion.crossfadeSaturn.scale.load(), -1.0f);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"attach", "detach"}));
}

// A motion slot record built field by field: version, amp, crossfade and level records, range,
// mono, rate record, switches and (from version 2) the time signature.
TEST_F(MotionSlot, RecordRoundTripsThroughAStream) {
    motion.setStepRange(2, 11);
    motion.setMono(true);
    motion.setSync(true);
    motion.setPositionSync(false);
    motion.setRestart(true);
    motion.setNumerator(3);
    motion.setDenominatorIndex(5);
    motion.ampSaturn.setSlotSource(0, 21);
    motion.ampSaturn.setSlotAmount(0, 0.25f);
    const std::vector<uint8_t> bytes = TEST::recordOf(motion);

    TestEngine otherEngine(&instrument);
    MotionBase other(&otherEngine, 2);
    other.init();
    ReadStream in(bytes);
    ASSERT_TRUE(other.readState(in.stream, originUserInterface));
    // The reader must consume exactly what the writer made, or whatever follows in a stream would
    // be read from the wrong place.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(other.firstStep.load(), 2);
    EXPECT_EQ(other.lastStep.load(), 11);
    EXPECT_EQ(other.mono.load(), 1);
    EXPECT_EQ(other.sync.load(), 1);
    EXPECT_EQ(other.positionSync.load(), 0);
    EXPECT_EQ(other.restart.load(), 1);
    EXPECT_EQ(other.numerator, 3);
    EXPECT_EQ(other.denominatorIndex.load(), 5);
    // Index 5 stands for 16, and the sync rate follows from it as 16 / 3 / 4.
    EXPECT_EQ(other.denominator, 16);
    EXPECT_FLOAT_EQ(other.cyclesPerBeat.load(), 16.0f / 3.0f * 0.25f);
    EXPECT_EQ(other.ampSaturn.slotSource[0].load(), 21);
    // Writing the copy again has to give the same bytes, which covers the recorded fields not
    // checked one by one.
    EXPECT_EQ(TEST::recordOf(other), bytes);
    EXPECT_EQ(bytes[0], 4);
}

class MotionRecordVersions : public MotionSlot {
protected:
    // Version v of a record written by `motion`, with the parts older versions lack removed.
    std::vector<uint8_t> recordOfVersion(uint32_t v) {
        std::vector<uint8_t> bytes = TEST::recordOf(motion);
        // The version is a 32-bit word at the start with its low byte first, so changing one byte
        // is enough for these small numbers.
        bytes[0] = static_cast<uint8_t>(v);
        // The time signature is the last 8 bytes. It is cut off before the next step, which counts
        // its position from the shortened end.
        if (v < 2) bytes.resize(bytes.size() - 8);
        if (v < 4) {
            // The position-sync byte sits after the sync byte, before the restart byte.
            const size_t tail = v < 2 ? 1 : 9;
            // Erases the byte just before the tail. For version 3 the tail is the restart byte
            // plus 8 bytes of time signature, so the tenth byte from the end goes; for version 1,
            // already shortened, it is the second from the end.
            bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(tail) - 1);
        }
        return bytes;
    }
};

TEST_F(MotionRecordVersions, NewerRecordsChangeNothing) {
    std::vector<uint8_t> bytes = TEST::recordOf(motion);
    bytes[0] = 5;
    TestEngine otherEngine(&instrument);
    MotionBase other(&otherEngine, 2);
    other.init();
    other.setStepRange(1, 3);
    ReadStream in(bytes);
    EXPECT_FALSE(other.readState(in.stream, originUserInterface));
    EXPECT_EQ(other.firstStep.load(), 1);
    EXPECT_EQ(other.lastStep.load(), 3);
    // The read stops after the 4-byte version word, before it takes over a field.
    EXPECT_EQ(in.stream.memoryStorage.getPosition(), 4u);
}

TEST_F(MotionRecordVersions, OlderRecordsDefaultPositionSyncAndTimeSignature) {
    motion.setPositionSync(false);
    motion.setSync(true);
    motion.setNumerator(5);
    for (uint32_t v : {1u, 3u}) {
        TestEngine otherEngine(&instrument);
        MotionBase other(&otherEngine, 2);
        other.init();
        // Starts switched off, so that the 1 expected below has to come from the read.
        other.setPositionSync(false);
        std::vector<uint8_t> bytes = recordOfVersion(v);
        // A marker behind the record: a read that takes too many or too few bytes would miss it.
        bytes.push_back(0xAB);
        ReadStream in(bytes);
        ASSERT_TRUE(other.readState(in.stream, originUserInterface)) << v;
        EXPECT_EQ(in.stream.readUInt8(), 0xAB) << v;
        EXPECT_EQ(other.positionSync.load(), 1) << v;
        EXPECT_EQ(other.sync.load(), 1) << v;
        // Version 1 has no time signature and gives 4; version 3 stores it and gives 5.
        EXPECT_EQ(other.numerator, v >= 2 ? 5 : 4) << v;
    }
}

TEST_F(MotionRecordVersions, TheOldRateScaleIsConverted) {
    // The old rate curve: x^3 * 27.9 + 0.1 Hz; the new value maps to the same Hz.
    const float c = 0.5f;
    const float amount = 0.25f;
    motion.rateSaturn.setSlotSource(0, 13);
    motion.rateSaturn.setSlotAmount(0, amount);
    std::vector<uint8_t> bytes = recordOfVersion(2);
    // The crossfade record is the second Saturn record; its version word follows the amp record.
    const size_t ampRecordSize = TEST::recordOf(motion.ampSaturn).size();
    // recordOfVersion sets the slot's own version word, so the one inside this Saturn record is
    // patched separately, behind 4 bytes of slot version and the amp record.
    bytes[4 + ampRecordSize] = 2;

    FakeInstrument oldInstrument;
    // The instrument holds the base value in the old scale before the read, and the read puts the
    // converted value back there.
    oldInstrument.values[60] = c;
    TestEngine otherEngine(&oldInstrument);
    MotionBase other(&otherEngine, 2);
    other.init();
    ReadStream in(bytes);
    ASSERT_TRUE(other.readState(in.stream, originUserInterface));
    // Old value to Hz, then to semitones, then into the range 0..1. For 0.5 that is 3.5875 Hz,
    // about -14.26 semitones and a new value of about 0.651.
    auto converted = [](double x) {
        const double semitones = std::log(x * x * x * 27.9 + 0.1) * 17.31234 - 36.37632;
        return (semitones + 108.0) / 144.0;
    };
    const double base = converted(c);
    EXPECT_NEAR(oldInstrument.values[60], base, 1e-5);
    // The old curve is not linear, so the amount is converted as the difference of its end points:
    // about 0.795 for 0.75, less 0.651, gives about 0.144.
    EXPECT_NEAR(other.rateSaturn.slotAmount[0].load(), converted(c + amount) - base, 1e-5);
    // The rate in Hz is what the old curve gave.
    EXPECT_NEAR(noteFrequency(-108.0f + 144.0f * oldInstrument.values[60]), 0.125 * 27.9 + 0.1, 0.01);
    ASSERT_FALSE(oldInstrument.parameterCalls.empty());
    // The converted value is announced with the origin that was handed to readState.
    EXPECT_EQ(oldInstrument.parameterCalls.back().origin, originUserInterface);
}

TEST_F(MotionRecordVersions, DamagedStepRangesAreLimited) {
    std::vector<uint8_t> bytes = TEST::recordOf(motion);
    // The range follows the version word and the amp, crossfade and level records, which are taken
    // to be of equal size.
    const size_t rangeAt = 4 + 3 * TEST::recordOf(motion.ampSaturn).size();
    const std::vector<uint8_t> range = TEST::Bytes().s32(40).s32(-7).data;
    std::copy(range.begin(), range.end(), bytes.begin() + static_cast<std::ptrdiff_t>(rangeAt));
    ReadStream in(bytes);
    // A range outside the steps does not fail the read. From 40 and -7 the last step is limited to
    // 0, and the first step cannot exceed it.
    ASSERT_TRUE(motion.readState(in.stream, originUserInterface));
    EXPECT_EQ(motion.firstStep.load(), 0);
    EXPECT_EQ(motion.lastStep.load(), 0);
}

} // namespace
} // namespace OV::HALVION
