/*
 * Runs the host base class with the test in the driver's place. A test hands a raw instrument
 * pointer to the host, calls init and, where rates matter, negotiateSampleRate; it then sets the
 * device block length and calls processBlock. Posted events reach the instrument only after
 * mergePostedEvents has moved them into the host's list. Results are read from the host's open
 * state and from what RecordingInstrument noted during its calls. The host owns the instrument,
 * and exit deletes it.
 */
#include "abFramework/InterfaceBase_AB.h"

#include "gp/FilePath_GP.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace OV::AB {
namespace {

// Records what the host asks and does; process can fill the output channels and take its time.
class RecordingInstrument : public IInstrument {
public:
    using IInstrument::IInstrument;
    // Notes what holds during the call, since the host empties its event list and restores the
    // caller's control word once the block is done.
    void process() override {
        ++processed;
        // -1 stands for a missing host, so it can't be mistaken for a block without events.
        eventsSeen = host ? host->midiEvents.count() : -1;
        controlWord = _mm_getcsr();
        framesSeen = outputBlocks.currentFrames();
        for (size_t b = 0; b < outputBlocks.size(); ++b) {
            // The pattern starts over at frame 0 of every block and channel, so a test can work
            // out a sample from its index alone. Channels without a buffer are skipped.
            AudioBlock& block = outputBlocks.block(b);
            for (uint32_t c = 0; c < block.channelCount(); ++c)
                if (float* samples = block.channel(c))
                    for (uint32_t i = 0; i < block.frameCount(); ++i)
                        samples[i] = pattern[i % pattern.size()];
        }
        // Spins instead of sleeping, so the call lasts at least the asked time and runs over it
        // only by chance delays of the thread.
        if (busyNanoseconds > 0) {
            const int64_t until = GP::monotonicNanoseconds() + busyNanoseconds;
            while (GP::monotonicNanoseconds() < until) {
            }
        }
    }
    void activate() override { ++activations; }
    void channelEnablesChanged() override { ++enableChanges; }
    void setSampleRate(uint32_t rate) override { rates.push_back(rate); }
    void reset() override {}
    void resetFromHost() override { ++resets; }
    // The question is noted before it is answered, so refused rates are on record too. none
    // overrides only, and an empty only accepts every rate.
    bool supportsSampleRate(uint32_t rate) override {
        asked.push_back(rate);
        if (none) return false;
        return only.empty() || std::find(only.begin(), only.end(), rate) != only.end();
    }

    std::vector<uint32_t> only;
    bool none = false;
    std::vector<uint32_t> asked;
    std::vector<uint32_t> rates;
    std::vector<float> pattern{0.25f};
    int64_t busyNanoseconds = 0;
    int processed = 0, activations = 0, enableChanges = 0, resets = 0;
    int32_t eventsSeen = 0;
    uint32_t framesSeen = 0;
    unsigned controlWord = 0;
};

// A host whose instrument is attached and initialised; the driver's part (device buffers of
// `frames` frames) is done by giveDeviceFrames.
class HostFixture : public ::testing::Test {
protected:
    // prepare runs before init because init already sets a sample rate on the instrument; limits
    // set later would miss that. The ASSERT leaves only this helper, not the calling test.
    void attach(std::function<void(RecordingInstrument&)> prepare = {}) {
        instrument = new RecordingInstrument(&host, 4);
        if (prepare) prepare(*instrument);
        host.instrument = instrument;
        ASSERT_TRUE(host.init());
    }
    // deviceOutputs points to the instrument's own blocks at equal rates and to the host's blocks
    // while resampling. Call this after negotiating, or the length lands on the wrong list.
    void giveDeviceFrames(uint32_t frames) { host.deviceOutputs->setFrames(frames); }
    AudioBlock& deviceBlock(size_t port = 0) { return host.deviceOutputs->block(port); }

    InterfaceBase host{0, 2};
    // Not owned here: the host deletes the instrument in exit, after which this pointer dangles.
    RecordingInstrument* instrument = nullptr;
};

TEST_F(HostFixture, InitAllocatesOnePortBlockPerStereoPair) {
    attach();
    EXPECT_EQ(instrument->inputBlocks.size(), 0u);
    ASSERT_EQ(instrument->outputBlocks.size(), 1u);
    EXPECT_EQ(instrument->outputBlocks.block(0).channelCount(), 2u);
    EXPECT_EQ(host.ownOutputBlocks.size(), 1u);
    EXPECT_EQ(host.outputPortInfos.size(), 1u);
    // Without resampling the device reads the instrument's blocks directly, and no copy lies
    // between them.
    EXPECT_EQ(host.deviceOutputs, &instrument->outputBlocks);
    // init alone settles on 44100, before any device rate has been negotiated.
    EXPECT_EQ(instrument->rates, std::vector<uint32_t>{44100});
    EXPECT_EQ(instrument->activations, 1);
    EXPECT_TRUE(host.isProcessingActive());
    // The answer tells whether the ports changed since the last look; right after init they have
    // not.
    EXPECT_FALSE(host.refreshPortInfos());

    // An odd channel count is rounded up to whole ports: 5 channels make 2 + 2 + 1, hence three
    // blocks.
    InterfaceBase wide(0, 5);
    wide.instrument = new RecordingInstrument(&wide, 1);
    ASSERT_TRUE(wide.init());
    EXPECT_EQ(wide.ownOutputBlocks.size(), 3u);
}

TEST_F(HostFixture, InitFailsWithoutAnInstrumentOrWhenItsInitFails) {
    EXPECT_FALSE(host.init());
    struct Failing : RecordingInstrument {
        using RecordingInstrument::RecordingInstrument;
        bool init() override { return false; }
    };
    host.instrument = new Failing(&host, 1);
    EXPECT_FALSE(host.init());
    EXPECT_FALSE(host.running);
}

TEST(HostExit, WithoutAnInstrumentOnlyClearsRunning) {
    InterfaceBase host(0, 2);
    // Set by hand, as init never ran, so that exit has something to clear.
    host.running = true;
    host.exit();
    EXPECT_FALSE(host.running);
    EXPECT_EQ(host.instrument, nullptr);
}

TEST_F(HostFixture, ExitEndsAndDeletesTheInstrumentAndDrainsPostedEvents) {
    attach();
    // Counted while the instrument is alive, so the drop by one shows that exit deleted it and
    // nothing else.
    const int64_t live = IInstrument::liveInstrumentCount();
    // Posted but not merged, so the event still sits in postedMidiEvents when exit has to drain
    // it.
    ASSERT_TRUE(host.postMidiEvent(MidiEvent::midiMessage(0x90, 60, 100)));
    host.exit();
    EXPECT_EQ(IInstrument::liveInstrumentCount(), live - 1);
    EXPECT_EQ(host.instrument, nullptr);
    EXPECT_FALSE(host.active);
    EXPECT_TRUE(host.postedMidiEvents.empty());
    EXPECT_TRUE(host.midiEvents.empty());
}

// Instrument and device rate: where the instrument runs and whether the host resamples.
TEST(HostNegotiation, PicksTheEngineRate) {
    // only and none describe what the instrument accepts; the fields after device are the expected
    // outcome. In the last row the instrument refuses everything: the host stops, yet it still
    // records the device rate and keeps the 44100 from init as its engine rate.
    const struct {
        const char* name;
        std::vector<uint32_t> only;
        bool none;
        uint32_t device;
        bool running;
        uint32_t engine;
        bool resampling;
    } cases[] = {
        {"every rate", {}, false, 96000, true, 96000, false},
        {"only 48000", {48000}, false, 96000, true, 48000, true},
        {"only 44100", {44100}, false, 48000, true, 44100, true},
        {"no rate", {}, true, 48000, false, 44100, false},
    };
    for (const auto& c : cases) {
        InterfaceBase host(0, 2);
        auto* instrument = new RecordingInstrument(&host, 1);
        instrument->only = c.only;
        instrument->none = c.none;
        host.instrument = instrument;
        ASSERT_TRUE(host.init()) << c.name;
        // init has already talked to the instrument about rates; clearing both lists leaves only
        // the traffic of the negotiation.
        instrument->asked.clear();
        instrument->rates.clear();
        host.negotiateSampleRate(c.device);
        EXPECT_EQ(host.running, c.running) << c.name;
        EXPECT_EQ(host.isProcessingActive(), c.running) << c.name;
        EXPECT_EQ(host.deviceRate, c.device) << c.name;
        EXPECT_EQ(host.engineRate, c.engine) << c.name;
        EXPECT_EQ(host.resampling, c.resampling) << c.name;
        // A failed negotiation must not set any rate on the instrument, and afterwards even common
        // rates count as unusable.
        if (!c.running) {
            EXPECT_TRUE(instrument->rates.empty()) << c.name;
            for (uint32_t rate : {22050u, 44100u, 48000u, 96000u})
                EXPECT_FALSE(host.isSampleRateUsable(rate)) << rate;
            continue;
        }
        EXPECT_EQ(instrument->rates, std::vector<uint32_t>{c.engine}) << c.name;
        // While resampling, the device side moves to the host's own blocks; the engine side stays
        // on the instrument's blocks in both cases.
        EXPECT_EQ(host.deviceOutputs, c.resampling ? &host.ownOutputBlocks : &instrument->outputBlocks)
            << c.name;
        EXPECT_EQ(host.engineOutputs, &instrument->outputBlocks) << c.name;
        EXPECT_TRUE(host.isSampleRateUsable(c.device)) << c.name;
    }
}

TEST(HostNegotiation, HalfTheRateHalvesEventTimes) {
    InterfaceBase host(0, 2);
    auto* instrument = new RecordingInstrument(&host, 1);
    instrument->only = {48000};
    host.instrument = instrument;
    ASSERT_TRUE(host.init());
    host.negotiateSampleRate(96000);
    uint32_t numerator = 0, denominator = 0;
    // The fraction is engine rate over device rate: 48000 / 96000 = 1/2. The same factor scales
    // event times.
    EXPECT_EQ(host.findConvertibleRate(96000, numerator, denominator), 48000u);
    EXPECT_EQ(numerator, 1u);
    EXPECT_EQ(denominator, 2u);
    EXPECT_DOUBLE_EQ(host.eventTimeScale, 0.5);
    // The directions are opposite: output goes up from 48000 to 96000, input comes down from 96000
    // to 48000.
    EXPECT_EQ(host.outputResampler.mode(), Resampler::modeUp2);
    EXPECT_EQ(host.inputResampler.mode(), Resampler::modeDown2);
    // Engine blocks have room for one second at the engine rate.
    EXPECT_EQ(instrument->outputBlocks.block(0).capacity(), 48000u);
    MidiEvent event = MidiEvent::midiMessage(0x90, 60, 100);
    // Posted times count device frames and merging converts them to engine frames: 101 * 0.5 =
    // 50.5, cut to 50.
    event.time = 101;
    ASSERT_TRUE(host.postMidiEvent(event));
    host.mergePostedEvents();
    ASSERT_EQ(host.midiEvents.count(), 1);
    EXPECT_EQ(host.midiEvents.first()->event.time, 50u);
    // Latency: the instrument's none, plus the input resampler's delay once (no inputs).
    EXPECT_EQ(host.getTotalLatency(), host.inputResampler.delay());
}

TEST(HostNegotiation, OnlyFortyFourOneBehindFortyEightTriesEveryCandidateFirst) {
    InterfaceBase host(0, 2);
    auto* instrument = new RecordingInstrument(&host, 1);
    instrument->only = {44100};
    host.instrument = instrument;
    ASSERT_TRUE(host.init());
    instrument->asked.clear();
    host.negotiateSampleRate(48000);
    // Simple ratios to the device rate, those not above it first: 1, 1/2, 2/3, 3/4, 1/3 and 1/4 of
    // 48000, then 2, 3/2, 4/3, 3 and 4 times it.
    const std::vector<uint32_t> candidates = {48000, 24000, 32000, 36000,  16000, 12000,
                                              96000, 72000, 64000, 144000, 192000};
    // One question about the device rate itself, the eleven candidates and the fallback make at
    // least 13 entries. 48000 therefore comes up twice, at index 0 and as the first candidate at
    // index 1, and 44100 follows at index 12.
    ASSERT_GE(instrument->asked.size(), candidates.size() + 2);
    EXPECT_EQ(instrument->asked[0], 48000u);
    EXPECT_TRUE(std::equal(candidates.begin(), candidates.end(), instrument->asked.begin() + 1));
    EXPECT_EQ(instrument->asked[candidates.size() + 1], 44100u);
    EXPECT_EQ(host.engineRate, 44100u);
    // 44100 / 48000 reduces to 147/160, which is none of the simple ratios, so both directions use
    // the polynomial mode.
    EXPECT_EQ(host.outputResampler.mode(), Resampler::modePolynomial);
    EXPECT_EQ(host.inputResampler.mode(), Resampler::modePolynomial);
}

// The instrument writes to both channels regardless of the enables, so the right channel shows
// that the host leaves a disabled channel's samples as they are.
TEST_F(HostFixture, ClippingLimitsEnabledChannelsOnly) {
    attach([](RecordingInstrument& i) { i.pattern = {1.5f, -2.0f, 0.5f}; });
    host.setOutputClipping(true);
    host.setOutputChannelEnabled(0, 1, false);
    // 30 frames hold the pattern of three samples exactly ten times.
    giveDeviceFrames(30);
    host.processBlock();
    const float* left = deviceBlock().channel(0);
    const float* right = deviceBlock().channel(1);
    const float clipped[] = {1.0f, -1.0f, 0.5f}, untouched[] = {1.5f, -2.0f, 0.5f};
    for (uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(left[i], clipped[i % 3]) << i;
        EXPECT_EQ(right[i], untouched[i % 3]) << i;
    }
    // Without clipping everything passes.
    host.setOutputClipping(false);
    // The instrument writes the pattern afresh in every block, so no clipped sample of the
    // previous block can remain.
    host.processBlock();
    EXPECT_EQ(deviceBlock().channel(0)[0], 1.5f);
}

TEST_F(HostFixture, EventsGoBackToThePoolAfterEveryBlock) {
    attach();
    giveDeviceFrames(64);
    for (int block = 0; block < 3; ++block) {
        for (int i = 0; i < 1000; ++i) {
            MidiEvent event = MidiEvent::midiMessage(0x90, uint8_t(i % 128), 100);
            // Times run from 0 to 63 again and again, so all events lie inside the 64-frame block
            // and 15 or 16 of them share each frame.
            event.time = uint32_t(i % 64);
            ASSERT_TRUE(host.postMidiEvent(event));
        }
        host.mergePostedEvents();
        host.processBlock();
        // All 1000 events must be in the host's list during process and gone from it once
        // processBlock returns.
        EXPECT_EQ(instrument->eventsSeen, 1000);
        EXPECT_TRUE(host.midiEvents.empty());
        // The nodes are back in the pool by now, so a cursor left on one of them would point into
        // reused memory.
        EXPECT_EQ(host.eventCursor, nullptr);
    }
    // 3000 events went through a pool of 1000 nodes without it ever growing.
    EXPECT_EQ(host.midiEventPool.getChunkCount(), 1u);
}

TEST_F(HostFixture, TwoSuspendsNeedTwoResumes) {
    attach();
    // A resume without a suspension must leave the count at 0. At -1, the next suspension would
    // only bring it back to 0 and processing would go on.
    host.setProcessingSuspended(false);
    EXPECT_EQ(host.suspendCount, 0);
    EXPECT_TRUE(host.isProcessingActive());
    // The count goes 1, 2, 1, 0 over the next four calls, and processing is active again only at
    // 0.
    host.setProcessingSuspended(true);
    host.setProcessingSuspended(true);
    host.setProcessingSuspended(false);
    EXPECT_FALSE(host.isProcessingActive());
    host.setProcessingSuspended(false);
    EXPECT_TRUE(host.isProcessingActive());
}

TEST_F(HostFixture, SuspensionWaitsForTheEngineMutex) {
    attach();
    // The audio callback only tries the mutex; while it holds it, a suspension waits for the block.
    std::unique_lock<std::recursive_mutex> callback(host.mutex, std::try_to_lock);
    ASSERT_TRUE(callback.owns_lock());
    std::atomic<bool> suspended{false};
    // A second thread is needed because the mutex is recursive: the thread that holds it could
    // lock it again and would not wait.
    std::thread main([&] {
        host.setProcessingSuspended(true);
        suspended = true;
    });
    // Gives the other thread time to reach the lock. If it starts late, the flag is still false,
    // so a slow machine can't fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(suspended);
    // Has to come before the join, since the other thread can't finish while the mutex is held
    // here.
    callback.unlock();
    main.join();
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(host.isProcessingActive());
}

TEST_F(HostFixture, DisablingEveryChannelSilencesThePortAtTheNextBlock) {
    attach();
    giveDeviceFrames(16);
    // Channel -1 means every channel of the port. The instrument is told at once, but the block's
    // own mask changes only in the next processBlock, which is why isSilent is still false below.
    host.setOutputChannelEnabled(0, -1, false);
    EXPECT_EQ(instrument->enableChanges, 1);
    EXPECT_FALSE(deviceBlock().isSilent());
    host.processBlock();
    EXPECT_TRUE(deviceBlock().isSilent());

    // Enabling one channel again clears its bit only.
    host.setOutputChannelEnabled(0, 0, true);
    host.processBlock();
    EXPECT_FALSE(deviceBlock().isSilent());
    EXPECT_FALSE(deviceBlock().isChannelDisabled(0));
    EXPECT_TRUE(deviceBlock().isChannelDisabled(1));

    // An enabled channel enabled again is no change.
    host.setOutputChannelEnabled(0, 0, true);
    // No change is pending, and the count of 2 comes from disabling all channels and enabling
    // channel 0; the repeated call added nothing.
    EXPECT_EQ(host.outputMaskChanges, 0);
    EXPECT_EQ(instrument->enableChanges, 2);
    // ... but a change not yet applied is still reported.
    host.setOutputChannelEnabled(0, 1, true);
    // The first call is a real change; this one repeats it before a block has applied it. Both are
    // reported, which takes the count from 2 to 4.
    host.setOutputChannelEnabled(0, 1, true);
    EXPECT_EQ(instrument->enableChanges, 4);
}

// A port of 32 channels has no padding bits: it is not silent while its channels are enabled.
TEST(HostMasks, AWidePortIsNotMarkedSilent) {
    // The base class splits outputs into stereo pairs, so the override builds one block of 32
    // channels instead. Clearing the list first keeps it at one block however often it is called.
    struct WideHost : InterfaceBase {
        WideHost() : InterfaceBase(0, 32) {}
        void allocateOutputBlocks(PortBlockList& list) override {
            list.clear();
            auto block = std::make_unique<AudioBlock>();
            block->allocateChannels(32, 0);
            list.add(std::move(block));
        }
    } host;
    host.instrument = new RecordingInstrument(&host, 1);
    ASSERT_TRUE(host.init());
    AudioBlock& block = host.deviceOutputs->block(0);
    EXPECT_FALSE(block.isSilent());
    EXPECT_FALSE(block.isChannelDisabled(31));
    host.setOutputChannelEnabled(0, 31, false);
    host.deviceOutputs->setFrames(8);
    host.processBlock();
    // Channel 31 is disabled, but 31 others are still enabled; only the call for all channels
    // below makes the port silent.
    EXPECT_FALSE(block.isSilent());
    EXPECT_TRUE(block.isChannelDisabled(31));
    host.setOutputChannelEnabled(0, -1, false);
    host.processBlock();
    EXPECT_TRUE(block.isSilent());
}

TEST_F(HostFixture, ABlockTakingItsRealTimeMeasuresLoad110) {
    attach();
    // Load is the time used against the time the block lasts, so the device rate has to be known
    // first.
    host.negotiateSampleRate(48000);
    giveDeviceFrames(480);
    // 480 frames at 48000 Hz last 10 ms.
    instrument->busyNanoseconds = 10'000'000;
    host.processBlock();
    // A block can only take longer than its busy time (the thread may be preempted on a loaded
    // machine), so the lower bound is the measurement; the upper one only catches a wrong scale.
    EXPECT_GE(host.instantaneousLoad, 110.0f);
    EXPECT_LT(host.instantaneousLoad, 1100.0f);
    // Smoothed from 0, held at the ceiling of 100 (a block preempted to more than 33 ms reaches it).
    EXPECT_FLOAT_EQ(host.processingLoad, std::min(100.0f, 0.3f * host.instantaneousLoad));
    // 100 ms in a 10 ms block is a load of at least 1100. Even one smoothing step adds 330, so the
    // value sits at its ceiling of 100 and must stay there.
    instrument->busyNanoseconds = 100'000'000;
    for (int i = 0; i < 3; ++i)
        host.processBlock();
    EXPECT_EQ(host.processingLoad, 100.0f);
}

TEST_F(HostFixture, TheBlockRunsInTheAudioFloatingPointModeAndRestoresTheCallers) {
    attach();
    giveDeviceFrames(16);
    const unsigned before = _mm_getcsr();
    // Saved apart from the SSE control word, because the x87 unit keeps a rounding mode of its
    // own.
    const int rounding = std::fegetround();
    // The last ASSERT before the modes are changed; the checks that follow are EXPECTs, so the
    // restoring lines at the end are always reached.
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    _mm_setcsr(0x1F80 | (_MM_ROUND_UP));
    const unsigned callers = _mm_getcsr();
    host.processBlock();
    // 0x9FC0 is the default word 0x1F80 plus flush-to-zero (0x8000) and denormals-are-zero
    // (0x0040), with the rounding bits at nearest. The caller's upward rounding must therefore not
    // reach the instrument.
    EXPECT_EQ(instrument->controlWord, 0x9FC0u);
    EXPECT_EQ(_mm_getcsr(), callers);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(rounding);
    // Comes last because fesetround writes to the SSE control word as well; this puts back the
    // exact saved word.
    _mm_setcsr(before);
}

TEST_F(HostFixture, ADeviceBlockLongerThanASecondPlaysAsSilence) {
    // The limit has to be in place before the negotiation, which then runs the engine at half the
    // device rate with blocks for one second, 48000 frames.
    attach([](RecordingInstrument& i) { i.only = {48000}; });
    host.negotiateSampleRate(96000);
    // 144000 device frames would need 72000 engine frames, more than the 48000 there is room for,
    // so the instrument is not called at all.
    giveDeviceFrames(144000);
    // Filled with sound first, so zeros afterwards prove that the host wrote silence and did not
    // just leave the buffer alone.
    std::fill_n(deviceBlock().channel(0), 144000, 0.5f);
    host.processBlock();
    EXPECT_EQ(instrument->processed, 0);
    EXPECT_EQ(*std::max_element(deviceBlock().channel(0), deviceBlock().channel(0) + 144000), 0.0f);
    // Both resamplers kept their step: a normal block follows at the expected length.
    giveDeviceFrames(256);
    host.processBlock();
    EXPECT_EQ(instrument->processed, 1);
    // 256 device frames at half the rate are 128 engine frames; a step left over from the refused
    // block would shift this number.
    EXPECT_EQ(instrument->framesSeen, 128u);
}

TEST_F(HostFixture, ProcessingABlockAllocatesNothing) {
    // Covers both paths, with and without resamplers, each on a fresh host of its own.
    for (bool resampling : {false, true}) {
        InterfaceBase other(0, 2);
        auto* recording = new RecordingInstrument(&other, 1);
        if (resampling) recording->only = {44100};
        other.instrument = recording;
        ASSERT_TRUE(other.init());
        other.negotiateSampleRate(48000);
        other.setOutputClipping(true);
        other.deviceOutputs->setFrames(256);
        // A first block runs before counting starts, so one-time work is left out. No event has
        // been posted yet, so the event pool has to be ready from the start.
        other.processBlock();
        MidiEvent event = MidiEvent::midiMessage(0x90, 60, 100);
        const long before = AllocationCounter::count();
        for (int i = 0; i < 8; ++i) {
            other.postMidiEvent(event);
            other.mergePostedEvents();
            other.processBlock();
        }
        EXPECT_EQ(AllocationCounter::count(), before) << (resampling ? "resampling" : "direct");
    }
}

// Inputs copied straight to the outputs at the engine rate: the device hears its input again, late by
// both resamplers' delays, without a click where the two sides' block lengths differ by a frame.
// For integer ratios that is the total latency the host reports (the input delay counted twice).
TEST(HostResampling, InputsComeBackLateByBothDelays) {
    struct PassThrough : RecordingInstrument {
        using RecordingInstrument::RecordingInstrument;
        void process() override {
            // The two resamplers can ask for block lengths that differ by a frame, so only frames
            // present on both sides are copied.
            const uint32_t frames = std::min(outputBlocks.currentFrames(), inputBlocks.currentFrames());
            for (uint32_t c = 0; c < 2; ++c)
                std::copy_n(inputBlocks.block(0).channel(c), frames, outputBlocks.block(0).channel(c));
        }
    };
    struct LatencyHost : InterfaceBase {
        LatencyHost() : InterfaceBase(2, 2) {}
        void latencyChanged() override { ++changes; }
        int changes = 0;
    };
    const struct {
        uint32_t engine, device;
        // The expected total is twice the input delay, which makes that delay 16 frames in the
        // first case and 4 in the second.
        int32_t latency;
    } cases[] = {{48000, 96000, 32}, {44100, 48000, 8}};
    for (const auto& c : cases) {
        LatencyHost host;
        auto* instrument = new PassThrough(&host, 1);
        instrument->only = {c.engine};
        host.instrument = instrument;
        ASSERT_TRUE(host.init());
        host.negotiateSampleRate(c.device);
        ASSERT_TRUE(host.resampling);
        ASSERT_EQ(host.deviceInputs, &host.ownInputBlocks);
        EXPECT_EQ(host.getTotalLatency(), 2 * host.inputResampler.delay());
        EXPECT_EQ(host.getTotalLatency(), c.latency);
        // init and the negotiation together may report a changed latency only once.
        EXPECT_EQ(host.changes, 1);
        // The output resampler counts its delay in engine frames, so it is scaled to device
        // frames; at 96000 over 48000 the factor is 2.
        const double delay = host.inputResampler.delay() +
                             double(host.outputResampler.delay()) * double(c.device) / double(c.engine);

        // Phase step of a 1000 Hz tone per device frame: a period is 96 frames at 96000 and 48 at
        // 48000.
        const double step = 2.0 * std::numbers::pi * 1000.0 / double(c.device);
        std::vector<float> heard;
        for (int block = 0; block < 40; ++block) {
            host.deviceInputs->setFrames(256);
            host.deviceOutputs->setFrames(256);
            // The phase follows the frame number across all blocks, so the input has no seam and
            // any click must come from the host. The right channel is inverted, so swapped
            // channels would show.
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < 256; ++i)
                    host.deviceInputs->block(0).channel(ch)[i] =
                        float(std::sin(step * (block * 256 + i)) * (ch ? -0.5 : 0.5));
            host.processBlock();
            heard.insert(heard.end(), host.deviceOutputs->block(0).channel(1),
                         host.deviceOutputs->block(0).channel(1) + 256);
        }
        double worst = 0.0;
        // The right channel should be -0.5 times the delayed sine, so adding 0.5 times that sine
        // leaves only the error. The first two blocks are skipped while the resamplers fill. The
        // limit of 0.005 is one percent of the amplitude.
        for (size_t i = 512; i < heard.size(); ++i)
            worst = std::max(worst, std::fabs(heard[i] + 0.5 * std::sin(step * (double(i) - delay))));
        EXPECT_LT(worst, 0.005) << c.device;
    }
}

TEST(HostPorts, ChangedPortAnswersRebuildTheCaches) {
    struct Changing : RecordingInstrument {
        using RecordingInstrument::RecordingInstrument;
        // The base answer fills the other fields, and only the layout is replaced. With mono
        // ports, the host's two outputs need two ports instead of one.
        bool getOutputPortInfo(uint32_t port, PortInfo& info) override {
            RecordingInstrument::getOutputPortInfo(port, info);
            info.channelLayout = mono ? 1 : 2;
            return true;
        }
        bool mono = false;
    };
    InterfaceBase host(0, 2);
    auto* instrument = new Changing(&host, 1);
    host.instrument = instrument;
    ASSERT_TRUE(host.init());
    EXPECT_FALSE(host.refreshPortInfos());
    ASSERT_EQ(host.outputPortInfos.size(), 1u);
    // The instrument does not announce the change; the host notices it only because
    // refreshPortInfos asks again and compares.
    instrument->mono = true;
    EXPECT_TRUE(host.refreshPortInfos());
    ASSERT_EQ(host.outputPortInfos.size(), 2u);
    EXPECT_EQ(host.outputPortInfos[1].channelLayout, 1);
    // The new answers are cached by now, so the same change is reported once only.
    EXPECT_FALSE(host.refreshPortInfos());
}

TEST(HostDispatch, RecordsAnswerByKind) {
    InterfaceBase host(0, 2);
    host.instrument = new RecordingInstrument(&host, 4);
    ASSERT_TRUE(host.init());
    const struct {
        int32_t kind;
        bool known;
        // For unknown kinds the expected size is 99, the value set before the call, because a
        // refused query must leave both outputs untouched.
        uint64_t size;
    } infos[] = {{0, true, 0}, {1, true, 24}, {5, true, 280}, {2, false, 99}, {6, false, 99}};
    for (const auto& c : infos) {
        uint64_t size = 99;
        uint8_t flag = 7;
        EXPECT_EQ(host.getInfo(c.kind, size, flag), c.known) << c.kind;
        EXPECT_EQ(size, c.size) << c.kind;
        EXPECT_EQ(flag, c.known ? 0 : 7) << c.kind;
    }
    // Kind 0 has a record size of 0, so it needs no record and accepts null.
    EXPECT_TRUE(host.dispatch(0, nullptr));
    EXPECT_FALSE(host.dispatch(2, nullptr));

    // Value text, cut to the buffer with its terminating zero.
    char text[6] = "xxxxx";
    ValueTextRecord value{0, 0.25f, sizeof text, text};
    ASSERT_TRUE(host.dispatch(5, &value));
    EXPECT_STREQ(text, "0.250");
    // With a size of 0 not even the terminating zero fits, so the call is refused.
    ValueTextRecord empty{0, 0.25f, 0, text};
    EXPECT_FALSE(host.dispatch(5, &empty));

    // The handshake's documented transform: (byte XOR challenge byte) + position.
    uint8_t buffer[3] = {1, 2, 3};
    const uint8_t challenge[3] = {0xFF, 0x02, 0x10};
    HandshakeRecord handshake{1, 3, challenge, buffer};
    ASSERT_TRUE(host.dispatch(1, &handshake));
    // The result overwrites the buffer: 1 XOR 0xFF = 0xFE, plus 0; 2 XOR 0x02 = 0, plus 1; 3 XOR
    // 0x10 = 0x13, plus 2 = 0x15.
    EXPECT_EQ(buffer[0], 0xFE);
    EXPECT_EQ(buffer[1], 0x01);
    EXPECT_EQ(buffer[2], 0x15);
    // Same data, but the first field is 2 instead of 1, which is enough for a refusal.
    HandshakeRecord otherCode{2, 3, challenge, buffer};
    EXPECT_FALSE(host.dispatch(1, &otherCode));
    HandshakeRecord missing{1, 3, nullptr, buffer};
    EXPECT_FALSE(host.dispatch(1, &missing));
    // This entry point is narrower than dispatch: it wants kind 1 with a last argument of 0, and
    // it turns down the value text record that dispatch accepted above.
    EXPECT_FALSE(host.dispatchHandshake(1, &handshake, 1));
    EXPECT_FALSE(host.dispatchHandshake(5, &value, 0));
    EXPECT_TRUE(host.dispatchHandshake(1, &handshake, 0));
}

TEST(HostNotifications, TheInstrumentsReportsReachTheHost) {
    struct RecordingHost : InterfaceBase {
        RecordingHost() : InterfaceBase(0, 2) {}
        void parameterChanged(uint32_t index, float value, int32_t origin) override {
            calls.push_back({index, value, origin});
        }
        // Begin and end carry no value, so -1 and -2 mark them in the shared list, which keeps the
        // order of all three kinds of call.
        void beginParameterEdit(uint32_t index, int32_t) override { calls.push_back({index, -1.0f, 0}); }
        void endParameterEdit(uint32_t index, int32_t) override { calls.push_back({index, -2.0f, 0}); }
        struct Call {
            uint32_t index;
            float value;
            int32_t origin;
        };
        std::vector<Call> calls;
    } host;
    auto* instrument = new RecordingInstrument(&host, 4);
    host.instrument = instrument;
    ASSERT_TRUE(host.init());
    instrument->beginParameterEdit(3, 1);
    // The edit is bracketed by begin and end; the host must receive the three calls in this order,
    // with value and origin unchanged.
    instrument->notifyParameterChanged(3, 0.75f, 1);
    instrument->endParameterEdit(3, 1);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].value, -1.0f);
    EXPECT_EQ(host.calls[1].value, 0.75f);
    EXPECT_EQ(host.calls[1].origin, 1);
    EXPECT_EQ(host.calls[2].value, -2.0f);
    host.resetInstrument();
    // resets counts resetFromHost only, so this shows which of the instrument's two reset methods
    // the host uses.
    EXPECT_EQ(instrument->resets, 1);
}

} // namespace
} // namespace OV::AB
