// Event delivery at sample offsets and the engine's control rates: windows of the host's event
// list, events stamped before their window, the control tick with its slow tick every 128 samples
// (also for blocks above 64 samples), the reset request, the peak meter, the ramp step, the control
// values the ticks hand to the section slots, the noise lanes and the inserts, and the clock that
// follows the host's transport and loop.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "abFramework/InterfaceBase_AB.h"
#include "gp/AtomicRegularAllocator_GP.h"
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/modules/MotionBase_DSP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OV::HALVION {
namespace {

using OV::AB::MidiEvent;
using TEST::EngineInstrument;

// Records the sample position at which every parameter event arrives.
class RecordingInstrument : public EngineInstrument {
public:
    // The base class goes first, so the event takes its normal path into the engine before the
    // arrival is noted. The value doubles as the marker that identifies the event later.
    void setParameter(int32_t id, float value, int32_t origin) override {
        EngineInstrument::setParameter(id, value, origin);
        arrivals.push_back({value, position});
    }
    struct Arrival {
        float marker;
        uint32_t position;
    };
    std::vector<Arrival> arrivals;
    // Set by hand before a processEvents call, since the instrument has no clock of its own. Tests
    // that care only about order leave it at 0.
    uint32_t position = 0;
};

// Fixture with an initialised engine at 48000 Hz and a block of 16 samples, reading from an event
// list that the test fills. The list and its cursor belong to the fixture and the engine gets
// their addresses, so both have to outlive it.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        // The instrument is a member built before the engine, so its way back to the engine can be
        // set only now. It has to stand before init and before the first event is delivered.
        instrument.engine = &engine;
        engine.sampleRate = 48000.0f;
        engine.blockSize = 16;
        // init works from the rate and block size set above, so they come first. A test that
        // changes blockSize later has to call setSampleRate for the change to reach the derived
        // periods.
        ASSERT_TRUE(engine.init());
        engine.bindEvents(&list, &cursor);
    }
    // Runs before the members are destroyed, so the nodes go back while the pool they came from
    // still exists.
    void TearDown() override { list.clear(); }

    // A parameter event for macro 1 whose value marks its time.
    void addMarker(uint32_t time) {
        MidiEvent event;
        event.kind = MidiEvent::kindParameter;
        event.port = 0;
        event.setParameterValue(static_cast<float>(time));
        // The list keeps a copy, so the local event may go out of scope. A null result would mean
        // that no node was to be had. The ASSERT leaves just this helper, not the test that called
        // it.
        ASSERT_NE(list.insertCopy(time, event), nullptr);
    }
    std::vector<float> markers() const {
        std::vector<float> out;
        for (const auto& a : instrument.arrivals)
            out.push_back(a.marker);
        return out;
    }

    // The order of these members matters: the list takes its nodes from the pool, and the engine
    // holds pointers to the instrument, the list and the cursor. Destruction runs backwards, so
    // the engine goes first and the pool last.
    OV::GP::Atomic::RegularAllocator pool{HalvionAudio::MidiEventList::nodeSize, 64, 64, 0};
    HalvionAudio::MidiEventList list{pool};
    // The engine's place in the list, kept here between processEvents calls. It starts as null,
    // and the first window then begins with the first event.
    HalvionAudio::MidiEventList::Node* cursor = nullptr;
    RecordingInstrument instrument;
    HalvionAudio engine{&instrument};
};

// Covers both edges of a window, two events with the same time, and a window with nothing left to
// deliver.
TEST_F(Events, WindowsDeliverTheirEventsInOrder) {
    for (uint32_t t : {0u, 3u, 3u, 15u, 16u, 40u, 47u})
        addMarker(t);
    struct Window {
        uint32_t offset, count;
        std::vector<float> delivered;
        // The time of the first event still waiting after this window, or noEventTime when the
        // list is used up.
        uint32_t next;
    };
    // A window takes in its offset but not its end: 15 belongs to the window 0 to 15, and 16 waits
    // for the next one. The second window reports 40 although that time lies beyond its own end at
    // 31, so the caller learns the true time of the next event. Both events at time 3 arrive.
    const Window windows[] = {
        {0, 16, {0, 3, 3, 15}, 16},
        {16, 16, {16}, 40},
        {32, 16, {40, 47}, HalvionAudio::noEventTime},
        {48, 16, {}, HalvionAudio::noEventTime},
    };
    // The render passes the cursor of one window into the next.
    size_t seen = 0;
    uint32_t next = 0;
    for (const Window& w : windows) {
        engine.processEvents(w.offset, next, w.count);
        const std::vector<float> all = markers();
        // arrivals grows over the whole test, so the part after seen is what this window added.
        EXPECT_EQ(std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), w.delivered)
            << w.offset;
        seen = all.size();
        EXPECT_EQ(next, w.next) << w.offset;
    }
    // Parameter events take the instrument's path with the audio thread's origin.
    EXPECT_EQ(instrument.parameterCalls.back().origin, originAudio);
    // The last marker reached the engine's macro slot, limited to the normalised range.
    EXPECT_FLOAT_EQ(instrument.parameterCalls.back().value, 47.0f);
    // The target is read, not the value, because a control moves to its target over later ticks
    // and none has run here. The instrument saw the raw 47, while the slot holds 1.
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::globalControls(engine).target(28), 1.0f);
}

// The window covers 16 to 31 and the event at 5 is already past. It is neither dropped nor moved
// behind the event at 20: the window's end limits delivery, its start does not.
TEST_F(Events, AnEventBeforeItsWindowIsStillDelivered) {
    addMarker(5);
    addMarker(20);
    uint32_t next = 0;
    engine.processEvents(16, next, 16);
    EXPECT_EQ(markers(), (std::vector<float>{5, 20}));
    EXPECT_EQ(next, HalvionAudio::noEventTime);
}

TEST_F(Events, EventsLandInTheTickThatCoversTheirSample) {
    // The block render's schedule: a tick every 16 samples delivers the 16 samples before it, the
    // block end delivers the rest.
    const std::vector<uint32_t> times = {0, 1, 15, 16, 17, 31, 32, 50, 63};
    for (uint32_t t : times)
        addMarker(t);
    const uint32_t frames = 64;
    uint32_t next = 0;
    uint32_t lastTick = 0;
    // i is the sample at which the tick runs and i - 16 the start of the span it delivers, so an
    // event arrives up to 16 samples after its time stamp, never before it.
    for (uint32_t i = 16; i <= frames; i += 16) {
        instrument.position = i;
        engine.processEvents(i - 16, next, 16);
        lastTick = i;
    }
    instrument.position = frames;
    // With 64 frames the last tick falls on the block end, which leaves a window of length 0. The
    // size check below would show an event lost or delivered twice by it.
    engine.processEvents(lastTick, next, frames - lastTick);
    ASSERT_EQ(instrument.arrivals.size(), times.size());
    for (const auto& a : instrument.arrivals) {
        const uint32_t t = static_cast<uint32_t>(a.marker);
        // For example, 15 gives (0 + 1) * 16 = 16, 16 gives 32, and 50 and 63 both give 64.
        EXPECT_EQ(a.position, (t / 16 + 1) * 16) << t;
    }
}

// A note-on for key 60 and a MIDI start one sample later in the same window. The start message
// must leave the voice that has just begun alone.
TEST_F(Events, MidiEventsReachTheVoiceManager) {
    MidiEvent note = MidiEvent::midiMessage(0x90, 60, 100);
    list.insertCopy(4, note);
    MidiEvent start = MidiEvent::midiMessage(0xFA, 0, 0);
    list.insertCopy(5, start);
    uint32_t next = 0;
    engine.processEvents(0, next, 16);
    EXPECT_EQ(engine.voiceCount.load(), 1);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->voices[0].key, 60);
}

TEST_F(Events, SlowTickEveryEightControlTicksAtBlock16) {
    std::vector<int> slowTicks;
    for (int tick = 1; tick <= 24; ++tick) {
        // The slow tick shows itself by putting the UI count back to 0. Raising the count to 7
        // before each control tick makes a 0 afterwards a sure sign that the slow tick ran.
        while (engine.uiTicksCounted() < 7)
            engine.countUiTick();
        engine.controlUpdate();
        if (engine.uiTicksCounted() == 0) slowTicks.push_back(tick);
    }
    // The very first control tick is a slow one. After that it takes eight ticks of 16 samples,
    // which is 128 samples.
    EXPECT_EQ(slowTicks, (std::vector<int>{1, 9, 17}));
    while (engine.uiTicksCounted() < 50)
        engine.countUiTick();
    // The call returns the count after adding one, and the count runs on well past 7 as long as no
    // slow tick clears it.
    EXPECT_EQ(engine.countUiTick(), 51);
}

TEST_F(Events, BlocksAboveSixtyFourSamplesKeepTheSlowTick) {
    engine.blockSize = 128;
    // init has derived the tick periods for a block of 16, so they have to be derived again for
    // 128.
    engine.setSampleRate();
    std::vector<int> slowTicks;
    for (int tick = 1; tick <= 6; ++tick) {
        while (engine.uiTicksCounted() < 7)
            engine.countUiTick();
        engine.controlUpdate();
        if (engine.uiTicksCounted() == 0) slowTicks.push_back(tick);
    }
    // Every second tick is a slow one here, so for the same 128 samples a control tick stands for
    // 64 samples and not for the whole block.
    EXPECT_EQ(slowTicks, (std::vector<int>{1, 3, 5}));
}

// A request is held until the tick schedule reaches the right place, so code that asks for a reset
// must expect the voices to sound on for some ticks.
TEST_F(Events, AResetRequestRunsAtATickWhoseOuterCounterIsOne) {
    engine.startVoice(0, 60, 100, 0, false, false);
    engine.controlUpdate();
    engine.requestReset();
    engine.controlUpdate();
    EXPECT_EQ(engine.voiceCount.load(), 1) << "outer counter 2: not yet";
    // Eight ticks are one whole slow cycle at a block of 16, so the request must have run by then.
    // The limit also ends the loop if the request is never taken.
    for (int i = 0; i < 8 && engine.resetRequested(); ++i)
        engine.controlUpdate();
    EXPECT_FALSE(engine.resetRequested());
    EXPECT_EQ(engine.voiceCount.load(), 0);
}

TEST_F(Events, PeakMeterHoldsOvers) {
    HalvionAudioTestProbe::peakMeter(engine)[0].runningPeak = 0.95f;
    HalvionAudioTestProbe::peakMeter(engine)[1].runningPeak = 0.5f;
    HalvionAudioTestProbe::meterFlag(engine).store(1);
    // Called directly, so the test need not count control ticks up to the next slow one.
    engine.slowUpdate();
    // The peak of 0.95 counts as an over and starts its counter, the peak of 0.5 does not. The
    // hold counter below has already lost one of its ticks in this same update.
    EXPECT_EQ(HalvionAudioTestProbe::peakMeter(engine)[0].overCounter, 23);
    EXPECT_EQ(HalvionAudioTestProbe::peakMeter(engine)[1].overCounter, 0);
    EXPECT_FLOAT_EQ(engine.published().read().peaks[1], 0.5f);
    EXPECT_EQ(HalvionAudioTestProbe::peakMeter(engine)[1].holdCounter, engine.meterHoldTicks() - 1);
    // The running peak restarts from a tiny positive number and not from 0, so a test for exactly
    // 0 would miss a meter that has just been read.
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::peakMeter(engine)[0].runningPeak, 1e-8f);
}

TEST_F(Events, GlobalControlsAndGainsRampToTheirTargets) {
    engine.dispatchParameter(24, 0.8f, originUserInterface);
    engine.dispatchParameter(57, 0.5f, originUserInterface);
    // One call only sets off a ramp, so tick and step run together often enough for the slow ramps
    // to arrive as well. The settled state is checked at the end.
    for (int i = 0; i < 4000; ++i) {
        engine.controlUpdate();
        engine.stepRamps();
    }
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::globalControls(engine).value(3), 0.8f);
    EXPECT_FLOAT_EQ(engine.noiseAmpSlot().base[0].load(), 0.8f);
    // The gain is not the parameter itself: 0.5 arrives as 0.25, its square.
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::gainSmoother(engine).gains(3).lane(0), 0.25f);
    EXPECT_EQ(HalvionAudioTestProbe::gainSmoother(engine).rampState(), GainSmoother::stateSettled);

    engine.snapGlobalControls();
    // One sample to go means that the control tick runs at the very next sample, so snapped values
    // do not wait for the rest of a tick period.
    EXPECT_EQ(engine.tickCounters().samplesToControl(), 1);
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::editorRefresh), 28u);
}

// Follows a parameter from dispatchParameter through the smoothed global controls into base[0] of
// a section's slot, which the control tick writes.
TEST_F(Events, TheControlTickSetsTheBaseValuesOfTheSectionSlots) {
    struct Case {
        int32_t id;
        Saturn* slot;
        float value;
        float base;
    };
    WavetableOSC::Oscillator* osc = engine.wavetableOscillators().oscillators;
    FilterPack::Filter* filter = engine.filters().filters;
    SingleInsert* insert[2] = {&engine.insert(0), &engine.insert(1)};
    // The ids run in blocks: 40 and 41 belong to the first insert, 42 and 43 to the second. The
    // oscillators are 5 apart (9, 14, 19) and the filters 3 apart (33, 36). The values differ, so
    // two swapped slots cannot pass. Id 43 goes in as 1.5 and has to come out as 1.0.
    const Case cases[] = {
        {40, &insert[0]->slot1, 0.11f, 0.11f},    {42, &insert[1]->slot1, 0.12f, 0.12f},
        {41, &insert[0]->slot2, 0.13f, 0.13f},    {43, &insert[1]->slot2, 1.5f, 1.0f},
        {9, &osc[0].position, 0.21f, 0.21f},      {14, &osc[1].position, 0.22f, 0.22f},
        {19, &osc[2].position, 0.23f, 0.23f},     {10, &osc[0].intensity, 0.24f, 0.24f},
        {15, &osc[1].intensity, 0.25f, 0.25f},    {20, &osc[2].intensity, 0.26f, 0.26f},
        {33, &filter[0].cutoff, 0.31f, 0.31f},    {36, &filter[1].cutoff, 0.32f, 0.32f},
        {34, &filter[0].bandwidth, 0.33f, 0.33f}, {37, &filter[1].bandwidth, 0.34f, 0.34f},
        {35, &filter[0].resonance, 0.35f, 0.35f}, {38, &filter[1].resonance, 0.36f, 0.36f},
    };
    for (const Case& c : cases)
        engine.dispatchParameter(c.id, c.value, originUserInterface);
    // Puts the smoothed values on their targets, so a single tick hands over the final numbers and
    // the ramp plays no part in the comparison.
    HalvionAudioTestProbe::globalControls(engine).snap();
    engine.controlUpdate();
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.slot->base[0].load(), c.base) << c.id;

    // Between ticks the slots follow the smoothed values, not the targets.
    engine.dispatchParameter(33, 0.91f, originUserInterface);
    engine.slowUpdate();
    engine.controlUpdate();
    // One tick after the jump from 0.31 to 0.91 the slot has to lie strictly between the two. A
    // tick that passed on the target would show 0.91 at once.
    EXPECT_GT(filter[0].cutoff.base[0].load(), 0.31f);
    EXPECT_LT(filter[0].cutoff.base[0].load(), 0.91f);

    // Bandwidth and resonance never go below 0; a cutoff may.
    for (int32_t s : {22, 24, 25, 26, 27})
        HalvionAudioTestProbe::globalControls(engine).setTarget(s, -0.25f);
    // Target 22 ends in the first filter's cutoff and keeps its -0.25, while targets 24 to 27 end
    // in the two bandwidths and two resonances, where the tick stops at 0. The exact comparison
    // holds because -0.25 has an exact float form and snap leaves no rounding behind.
    HalvionAudioTestProbe::globalControls(engine).snap();
    engine.controlUpdate();
    EXPECT_EQ(filter[0].cutoff.base[0].load(), -0.25f);
    for (Saturn* slot :
         {&filter[0].bandwidth, &filter[1].bandwidth, &filter[0].resonance, &filter[1].resonance})
        EXPECT_EQ(slot->base[0].load(), 0.0f);
}

TEST_F(Events, TheRampStepHandsTheSmoothedColourToTheNoiseLanes) {
    // Five voices fill one group of four and one lane of a second, so groups 0 and 1 are in use
    // and group 2 is not.
    engine.setVoiceCount(5, true);
    for (int32_t v = 0; v < 8; ++v) {
        RampVector& colour = HalvionAudioTestProbe::noiseXFadesSmoother(engine).output(v / 4, 0);
        // The numbers are multiples of 1/16 and 1/128, which floats hold exactly, so the sums
        // below can be compared without a tolerance. Lanes 5 to 7 carry no voice but step along,
        // since a group moves as a whole.
        colour.current[v % 4] = 0.5f + 0.0625f * static_cast<float>(v);
        colour.step[v % 4] = 0.0078125f;
    }
    engine.noise().lanes[2].colour = OV::DSP::Float4(7.0f);
    engine.stepRamps();
    for (int32_t v = 0; v < 8; ++v)
        EXPECT_EQ(engine.noise().lanes[v / 4].colour.lane(v % 4),
                  0.5f + 0.0625f * static_cast<float>(v) + 0.0078125f)
            << v;
    EXPECT_EQ(engine.noise().lanes[2].colour.lane(0), 7.0f) << "a group not in use is left alone";

    // A colour the tick puts on its target, so that no ramp moves it afterwards, reaches the lanes too.
    NoiseXFadesSaturnSmoother& smoother = HalvionAudioTestProbe::noiseXFadesSmoother(engine);
    // Lets the real ramps run out first, because the case below needs a state in which no group is
    // moving. The limit keeps a ramp that does not rest from hanging the test, and the ASSERT then
    // reports it.
    for (int32_t tick = 0; tick < 1000 && smoother.movingGroups != 0; ++tick) {
        engine.controlUpdate();
        for (int32_t step = 0; step < 32; ++step)
            engine.stepRamps();
    }
    ASSERT_EQ(smoother.movingGroups, 0u) << "the ramps rest";
    RampVector& colour = smoother.output(1, 0);
    // One ulp off: close enough for the tick to put it on the target.
    const float off = std::nextafter(colour.target[0], 1.0e9f);
    colour.current[0] = off;
    colour.step[0] = 0.0f;
    engine.stepRamps();
    // The lane takes the current value although no group is marked as moving.
    EXPECT_EQ(engine.noise().lanes[1].colour.lane(0), off);
    engine.controlUpdate();
    // The tick changed current without starting a ramp, so movingGroups stays 0. A step that
    // skipped resting groups would leave the lane on the old value.
    engine.stepRamps();
    EXPECT_EQ(smoother.movingGroups, 0u);
    EXPECT_EQ(colour.current[0], colour.target[0]) << "the tick put it on its target";
    EXPECT_EQ(engine.noise().lanes[1].colour.lane(0), colour.current[0]);
}

TEST_F(Events, SampleAndHoldInsertsFollowTheVibrato) {
    engine.setVoiceCount(1, true);
    // Insert n's second parameter as the insert smoother computes it at the control tick, less what
    // its slot gives, with a vibrato of 0.375 on the voice.
    const auto vibratoIn = [&](int32_t n) {
        // The vibrato is written just before the targets are computed, without a control tick that
        // could replace it. Subtracting the slot's own value leaves the vibrato's share alone.
        engine.vibratoModulator().output[0] = 0.375f;
        HalvionAudioTestProbe::insertSmoother(engine).updateTargets();
        return HalvionAudioTestProbe::insertSmoother(engine).output(0, 2 + n).target[0] -
               engine.insert(n).slot2.evaluate(0).lane(0);
    };

    // Menu entry 2 is "S & H": its rate is a pitch and moves with the vibrato like the oscillators.
    ASSERT_TRUE(engine.insert(0).setType(2, true));
    ASSERT_TRUE(engine.insert(1).setType(3, true));
    // The slow update runs after each change of type or switch and before the measurement.
    // vibratoFollow is a factor per insert: 1 lets the whole 0.375 through, 0 none of it.
    engine.slowUpdate();
    EXPECT_EQ(HalvionAudioTestProbe::insertSmoother(engine).vibratoFollow.lane(0), 1.0f);
    EXPECT_EQ(HalvionAudioTestProbe::insertSmoother(engine).vibratoFollow.lane(1), 0.0f);
    EXPECT_FLOAT_EQ(vibratoIn(0), 0.375f);
    EXPECT_FLOAT_EQ(vibratoIn(1), 0.0f);

    // Switched off, or another type: no vibrato.
    engine.setInsertOff(0, true);
    engine.slowUpdate();
    EXPECT_FLOAT_EQ(vibratoIn(0), 0.0f);
    engine.setInsertOff(0, false);
    engine.slowUpdate();
    EXPECT_FLOAT_EQ(vibratoIn(0), 0.375f);
    ASSERT_TRUE(engine.insert(0).setType(1, true));
    engine.slowUpdate();
    EXPECT_FLOAT_EQ(vibratoIn(0), 0.0f);
}

// A host whose clock the test drives.
class SyncedInstrument : public EngineInstrument {
public:
    // The accessors are const but hand out pointers that can be written through, hence the casts.
    // The instruments in these tests are not const objects themselves.
    OV::AB::InterfaceBase* hostInterface() const override {
        return const_cast<OV::AB::InterfaceBase*>(&host);
    }
    OV::AB::SyncedClock* hostClock() const override { return const_cast<OV::AB::SyncedClock*>(&clock); }
    // Declared before the clock, which takes the host's address when it is built.
    OV::AB::InterfaceBase host{0, 2};
    OV::AB::SyncedClock clock{&host, 120.0f};
};

TEST(EngineClock, FreeRunningAdvancesByTheTempo) {
    SyncedInstrument instrument;
    instrument.host.engineRate = 48000;
    EngineTransport transport(&instrument);
    MotionClock slot(&instrument.host);
    // Null entries are allowed and stand for motion slots without a clock to drive.
    MotionClock* slots[EngineTransport::slotClockCount] = {nullptr, &slot, nullptr, nullptr};
    transport.attachSlotClocks(slots);
    transport.update(16, false, 48000.0f);
    // update works out the span of the block, advance then moves the clocks through it. At 120
    // beats per minute 16 frames are 16 * 120 / (48000 * 60) = 1/1500 beat.
    transport.advance(16);
    EXPECT_NEAR(transport.engineClock().currentPosition.beats, 16.0 * 120.0 / (48000.0 * 60.0), 1e-9);
    EXPECT_NEAR(transport.blockSpan().end.beats, 1.0 / 1500.0, 1e-9);
    EXPECT_EQ(slot.currentPosition, transport.engineClock().currentPosition) << "the slot's clock runs along";
    transport.setTempo(60.0f);
    EXPECT_EQ(slot.tempo, 60.0f);
    transport.update(16, false, 48000.0f);
    // The second block starts where the first one ended. At 60 beats per minute its 16 frames
    // cover 1/3000 beat, which makes 1/1500 + 1/3000 = 0.001 beat in total.
    EXPECT_NEAR(transport.blockSpan().end.beats, 1.0 / 1500.0 + 1.0 / 3000.0, 1e-9) << "at the new tempo";

    // Unsynced (or synced to a host that does not play) a restart takes every clock to the start.
    transport.restartUnlessSynced(true);
    EXPECT_EQ(transport.engineClock().currentPosition, OV::AB::BeatTickTime());
    EXPECT_EQ(slot.currentPosition, OV::AB::BeatTickTime());
}

TEST(EngineClock, AHostLoopSplitsTheBlock) {
    SyncedInstrument instrument;
    instrument.host.engineRate = 48000;
    EngineTransport transport(&instrument);
    MotionClock slot(&instrument.host);
    MotionClock* slots[EngineTransport::slotClockCount] = {&slot, nullptr, nullptr, nullptr};
    transport.attachSlotClocks(slots);
    OV::AB::SyncedClock& host = instrument.clock;
    host.setLoopStart({4, 0});
    host.setLoopEnd({8, 0});
    host.setLoopEnabled(true);
    // One beat is 24000 frames at 120 bpm: a block of 48000 frames from beat 7 crosses beat 8.
    host.followBlock({7, 0}, 48000);
    // The flag true says that the clocks follow the host. The host clock needs its loop and block
    // set before this call, because the jump is worked out here.
    transport.update(48000, true, 48000.0f);
    // A reference, not a copy: later reads of pending show the state after the advances in
    // between.
    const EngineTransport::LoopJump& jump = transport.loopJump();
    ASSERT_TRUE(jump.pending);
    // The first piece runs from beat 7 to the loop end at 8, which uses 24000 frames. The other
    // 24000 start at beat 4 and end at beat 5 instead of running on to 9.
    EXPECT_EQ(jump.first.frames, 24000);
    EXPECT_EQ(jump.first.end, (OV::AB::BeatTickTime{8, 0}));
    EXPECT_EQ(jump.second.start, (OV::AB::BeatTickTime{4, 0}));
    EXPECT_EQ(jump.second.frames, 24000);
    EXPECT_EQ(jump.second.end, (OV::AB::BeatTickTime{5, 0}));
    EXPECT_TRUE(slot.loopEnabled) << "the slots follow the host's loop";
    for (int i = 0; i < 1500; ++i)
        transport.advance(16);
    // 1500 steps of 16 frames are exactly the 24000 of the first piece, so the clocks have just
    // gone back to beat 4. The tolerance of 0.001 beat is 24 frames, a little more than one step.
    EXPECT_NEAR(transport.engineClock().currentPosition.beats, 4.0, 1e-3);
    EXPECT_NEAR(slot.currentPosition.beats, 4.0, 1e-3);
    for (int i = 0; i < 750; ++i)
        transport.advance(16);
    EXPECT_FALSE(jump.pending);
    // 750 steps are 12000 frames or half a beat after the jump.
    EXPECT_NEAR(transport.engineClock().currentPosition.beats, 4.5, 1e-3);

    // Unsynced the clocks run freely and leave the host's loop.
    transport.update(16, false, 48000.0f);
    EXPECT_FALSE(slot.loopEnabled);
    EXPECT_FALSE(transport.loopJump().pending);
}

TEST(EngineClock, MidiStartUnderSyncMovesTheEngineClockToTheHostPosition) {
    SyncedInstrument instrument;
    instrument.host.engineRate = 48000;
    // Set before init, which reads the instrument's options.
    instrument.externalSync = true;
    HalvionAudio engine(&instrument);
    engine.sampleRate = 48000.0f;
    engine.blockSize = 16;
    ASSERT_TRUE(engine.init());
    OV::AB::SyncedClock& host = instrument.clock;
    // The host stands at beat 2, so a start that simply returned to beat 0 would be noticed.
    host.followBlock({2, 0}, 16);
    MidiEvent start = MidiEvent::midiMessage(0xFA, 0, 0);
    // Delivered directly, so no event list has to be bound to this engine.
    engine.deliverEvent(start);
    EXPECT_EQ(engine.transport().engineClock().currentPosition, (OV::AB::BeatTickTime{2, 0}));
    EXPECT_EQ(engine.motionSlot(2).currentPosition, (OV::AB::BeatTickTime{2, 0}));
}

} // namespace
} // namespace OV::HALVION
