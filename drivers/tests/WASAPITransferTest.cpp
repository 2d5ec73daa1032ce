// The capture and render steps over scripted endpoints: one period delivered per call, one more staged
// in shared mode, a restart when the device runs further ahead, discontinuities, silent and oversized
// packets, the padding check of shared render, the block's channel offsets, and failures handed back.
#include "drivers/wasapi/WASAPITransfer_ZSA.h"

#include "platform/audio/ScriptedAudioEndpoints.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;

// Frames per block in all the tests: 480 frames at 48000 Hz is 10 ms, and the Stream constructor
// checks that the endpoint settled on the same number.
constexpr uint32_t period = 480;

WaveFormatExtensible stereoFloat() {
    // Two 32-bit floats make a frame of 8 bytes, the stride that the packet builder and the render
    // checks use for their byte offsets.
    return makeExtensibleFormat(2, 48000, 32, 32, 3, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
}

// A stereo float packet whose left samples are `left` and right samples -left.
ScriptedPacket packet(float left, uint32_t frames = period, uint32_t flags = 0, uint64_t position = 4800) {
    // The default position is nonzero because a discontinuity flag at position 0 is ignored; a
    // test that wants that case passes 0 itself.
    ScriptedPacket p;
    p.frames = frames;
    p.flags = flags;
    p.devicePosition = position;
    // 480 frames give 3840 bytes. With frames at 0 the buffer stays empty and the loop below never
    // indexes it.
    p.bytes.resize(std::size_t(frames) * 8);
    for (uint32_t f = 0; f < frames; ++f) {
        const float pair[2] = {left, -left};
        std::memcpy(&p.bytes[f * 8], pair, 8);
    }
    return p;
}

// A started stereo float endpoint in the given mode and direction, with a four-channel block on its side.
struct Stream {
    // The default shared buffer of 1440 frames holds three periods, so one period fits even with
    // two already queued.
    Stream(bool exclusive, bool capture, uint32_t sharedBufferFrames = 1440) {
        ScriptedEndpointScript s;
        s.sharedBufferFrames = sharedBufferFrames;
        s.flow = capture ? AudioFlow::capture : AudioFlow::render;
        s.id = u"endpoint";
        s.mixFormat = stereoFloat();
        s.deviceFormat = stereoFloat();
        s.supportedFormats = {stereoFloat()};
        // Counted in units of 100 ns, so 100000 is 10 ms, which is 480 frames at 48 kHz and
        // matches the requested block.
        s.minimumPeriod = 100000;
        s.keepRendered = true;
        scripted = provider.add(std::move(s));
        endpoint = std::make_unique<WASAPIEndpoint>(scripted, "Adapter", "Line", exclusive, capture,
                                                    u"endpoint", int(DEVICE_STATE_ACTIVE));
        endpoint->event = std::make_shared<Event>(false, true);
        endpoint->requestedBlock = period;
        endpoint->activateIfActive();
        // These are EXPECT checks because gtest's fatal ASSERT macros cannot be used in a
        // constructor. A failed setup is reported, but the test body still runs.
        EXPECT_TRUE(endpoint->queryFormat());
        EXPECT_TRUE(endpoint->setChannelEnabled(0, true));
        EXPECT_TRUE(endpoint->started);
        EXPECT_EQ(endpoint->periodFrames, period);
        block.allocateChannels(4, period);
        // 9.0 marks samples nobody has written. Tests look for it later to prove that a step left
        // a channel alone.
        for (uint32_t c = 0; c < 4; ++c)
            std::fill_n(block.channel(c), period, 9.0f);
        // Both directions share one block, which works because a Stream captures or renders but
        // never does both.
        context.inputBlock = &block;
        context.outputBlock = &block;
        // Forget what setup may have rendered or released, so tests can compare totals directly.
        // The call counts are not cleared here, which is why some tests take a baseline first.
        scripted->record.rendered.clear();
        scripted->record.releases.clear();
    }
    ScriptedEndpointScript& script() { return scripted->script; }
    uint32_t count(ScriptedCall call) const { return scripted->record.count(call); }
    // Replaces the script and rewinds it to the first packet. The waiting count is held apart from
    // the list, so a test can also set it by hand to more than the list holds.
    void queue(std::initializer_list<ScriptedPacket> packets) {
        script().packets.assign(packets.begin(), packets.end());
        script().nextPacket = 0;
        script().waiting = uint32_t(packets.size());
    }
    uint32_t capture(uint32_t first = 0) { return captureEndpoint(context, *endpoint, first, 2, result); }
    uint32_t render(uint32_t first = 0) { return renderEndpoint(context, *endpoint, first, 2, result); }
    // Compares floats exactly, over the whole period: float samples are expected to arrive
    // unchanged, and a single stray frame fails the check.
    bool channelHolds(uint32_t c, float value) {
        for (uint32_t f = 0; f < period; ++f)
            if (block.channel(c)[f] != value) return false;
        return true;
    }

    // Members are destroyed in reverse order, so the endpoint goes before the scripted device and
    // provider it was built on, and the context before the block it points to.
    ScriptedAudioEndpoints provider;
    std::shared_ptr<ScriptedAudioEndpoint> scripted;
    std::unique_ptr<WASAPIEndpoint> endpoint;
    AB::AudioBlock block;
    WASAPIThreadContext context;
    // Starts as a failure code, so an S_OK seen in a test must have been written by the step.
    AudioResult result = E_FAIL;
};

TEST(WASAPICapture, SharedModeDeliversOnePeriodAndStagesTheNext) {
    Stream s(false, true);
    s.queue({packet(0.1f), packet(0.2f)});
    EXPECT_EQ(s.capture(), period);
    EXPECT_EQ(s.result, S_OK);
    EXPECT_TRUE(s.channelHolds(0, 0.1f));
    EXPECT_TRUE(s.channelHolds(1, -0.1f));
    EXPECT_EQ(s.endpoint->stagedFrames, period);
    EXPECT_EQ(s.script().waiting, 0u);

    // The next call delivers the staged period first.
    EXPECT_EQ(s.capture(), period);
    EXPECT_TRUE(s.channelHolds(0, 0.2f));
    EXPECT_EQ(s.endpoint->stagedFrames, 0u);
    EXPECT_EQ(s.count(ScriptedCall::stop), 0u);
}

// The first packet is delivered and the second staged, but the third still waits, so the stream is
// stopped, reset and started. The first packet survives as this call's result; the other two are
// lost.
TEST(WASAPICapture, AThirdWaitingPeriodRestartsAndDropsTheStagedOne) {
    Stream s(false, true);
    const uint32_t starts = s.count(ScriptedCall::start);
    s.queue({packet(0.1f), packet(0.2f), packet(0.3f)});
    EXPECT_EQ(s.capture(), period);
    EXPECT_TRUE(s.channelHolds(0, 0.1f));
    EXPECT_EQ(s.endpoint->stagedFrames, 0u);
    EXPECT_EQ(s.script().waiting, 0u);
    EXPECT_EQ(s.count(ScriptedCall::stop), 1u);
    EXPECT_EQ(s.count(ScriptedCall::reset), 1u);
    // Setup has already started the stream, hence the comparison with the earlier count instead of
    // with 1.
    EXPECT_EQ(s.count(ScriptedCall::start), starts + 1);
    // After the restart nothing is staged or waiting, so the call delivers 0 frames and the block
    // keeps its previous samples.
    EXPECT_EQ(s.capture(), 0u);
    EXPECT_TRUE(s.channelHolds(0, 0.1f));
}

TEST(WASAPICapture, SharedDiscontinuitiesRestartTheStream) {
    struct Case {
        uint64_t position;
        int counted;
        uint32_t restarts;
        float delivered;
    };
    const Case cases[] = {
        {4800, 1, 1, 0.2f}, // the broken packet goes, the next one is delivered
        {0, 0, 0, 0.1f},    // at position 0 the flag means nothing
    };
    for (const Case& c : cases) {
        Stream s(false, true);
        s.queue({packet(0.1f, period, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY, c.position), packet(0.2f)});
        EXPECT_EQ(s.capture(), period);
        EXPECT_EQ(s.context.discontinuityCount, c.counted);
        EXPECT_EQ(s.count(ScriptedCall::stop), c.restarts);
        EXPECT_TRUE(s.channelHolds(0, c.delivered));
    }
}

TEST(WASAPICapture, ADiscontinuityInEveryPacketDoesNotHoldTheThread) {
    Stream s(false, true);
    // One broken packet stands for a million waiting ones. The step has to give up after a few
    // tries and return 0 frames; the bounds accept 1 to 9 counted discontinuities.
    s.script().packets = {packet(0.1f, period, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY)};
    s.script().waiting = 1000000;
    EXPECT_EQ(s.capture(), 0u);
    EXPECT_GT(s.context.discontinuityCount, 0);
    EXPECT_LT(s.context.discontinuityCount, 10);
}

// Exclusive mode counts the discontinuity but still delivers the packet, without a restart. It
// never asks for the next packet size, so the second packet stays waiting for the next call, and a
// third call passes on the buffer-empty code with 0 frames.
TEST(WASAPICapture, ExclusiveModeTakesOnePacketAsItIs) {
    Stream s(true, true);
    s.queue({packet(0.4f, period, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY), packet(0.5f)});
    EXPECT_EQ(s.capture(), period);
    EXPECT_EQ(s.context.discontinuityCount, 1);
    EXPECT_EQ(s.count(ScriptedCall::stop), 0u);
    EXPECT_TRUE(s.channelHolds(0, 0.4f));
    EXPECT_EQ(s.script().waiting, 1u);
    EXPECT_EQ(s.count(ScriptedCall::getNextPacketSize), 0u);
    EXPECT_EQ(s.capture(), period);
    EXPECT_TRUE(s.channelHolds(0, 0.5f));
    EXPECT_EQ(s.capture(), 0u);
    EXPECT_EQ(s.result, AUDCLNT_S_BUFFER_EMPTY);
}

TEST(WASAPICapture, SilentAndOversizedPackets) {
    struct Case {
        bool exclusive;
        ScriptedPacket p;
        uint32_t delivered;
        float left;
    };
    // Silent packets carry 0.7 in their bytes, so reading 0.0 proves the flag wins over the data.
    // A packet of 481 frames does not fit the block: it is dropped whole, not cut to 480, and the
    // 9.0 marks remain.
    const Case cases[] = {
        {false, packet(0.7f, period, AUDCLNT_BUFFERFLAGS_SILENT), period, 0.0f},
        {true, packet(0.7f, period, AUDCLNT_BUFFERFLAGS_SILENT), period, 0.0f},
        {false, packet(0.7f, period + 1), 0, 9.0f},
        {true, packet(0.7f, period + 1), 0, 9.0f},
        {true, packet(0.7f, 0), 0, 9.0f},
    };
    for (const Case& c : cases) {
        Stream s(c.exclusive, true);
        s.queue({c.p});
        EXPECT_EQ(s.capture(), c.delivered) << c.exclusive << " " << c.p.frames;
        EXPECT_TRUE(s.channelHolds(0, c.left)) << c.exclusive << " " << c.p.frames;
        // A refused packet must still be released, or it would stay at the head of the queue. The
        // empty packet is left out of this check.
        if (c.p.frames > 0) {
            EXPECT_EQ(s.script().waiting, 0u) << "released";
        }
    }
}

TEST(WASAPICapture, WritesTheEndpointsChannelsAndDropsCachedPeaks) {
    Stream s(false, true);
    for (uint32_t c = 0; c < 4; ++c)
        (void)s.block.peak(c);
    // Without a valid cached peak to begin with, the later check that it was dropped would prove
    // nothing.
    ASSERT_TRUE(s.block.channelRecord(0).peakValid);
    s.queue({packet(0.25f)});
    EXPECT_EQ(s.capture(2), period);
    EXPECT_TRUE(s.channelHolds(0, 9.0f));
    EXPECT_TRUE(s.channelHolds(1, 9.0f));
    EXPECT_TRUE(s.channelHolds(2, 0.25f));
    EXPECT_TRUE(s.channelHolds(3, -0.25f));
    // All four channels lose their cached peak, including 0 and 1, whose samples did not change.
    // The writer counts must be back at 0 once the step returns.
    for (uint32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(s.block.channelRecord(c).writers, 0) << c;
        EXPECT_FALSE(s.block.channelRecord(c).peakValid) << c;
    }
    // An endpoint that would reach past the block writes nothing.
    s.queue({packet(0.5f)});
    // Channels 3 and 4 are asked for in a block of four. Even channel 3, which would fit, is left
    // untouched, yet the call still reports a full period.
    EXPECT_EQ(captureEndpoint(s.context, *s.endpoint, 3, 2, s.result), period);
    EXPECT_TRUE(s.channelHolds(3, -0.25f));
}

TEST(WASAPICapture, ClientFailuresEndTheStepWithTheirCode) {
    struct Case {
        bool exclusive;
        ScriptedCall failing;
    };
    const Case cases[] = {
        {false, ScriptedCall::getNextPacketSize},
        {false, ScriptedCall::captureGetBuffer},
        {true, ScriptedCall::captureGetBuffer},
        {true, ScriptedCall::captureReleaseBuffer},
    };
    for (const Case& c : cases) {
        Stream s(c.exclusive, true);
        s.queue({packet(0.1f)});
        // Set after construction, so that setup runs normally and only the step under test meets
        // the failure.
        s.script().result(c.failing) = AUDCLNT_E_DEVICE_INVALIDATED;
        s.capture();
        EXPECT_EQ(s.result, AUDCLNT_E_DEVICE_INVALIDATED) << int(c.failing);
    }
}

// Room is buffer size less padding, and exactly one period is enough: 1440 - 960 = 480. In the
// last case 480 - 600 would wrap to a huge number in unsigned arithmetic, yet nothing may be
// written. Too little room is not an error, so the result stays S_OK.
TEST(WASAPIRender, SharedRenderWaitsForAPeriodOfRoom) {
    struct Case {
        uint32_t bufferFrames;
        uint32_t padding;
        uint32_t written;
    };
    const Case cases[] = {
        {1440, 1000, 0}, // 440 frames of room
        {1440, 960, period},
        {1440, 0, period},
        {480, 600, 0}, // more queued than the buffer holds
    };
    for (const Case& c : cases) {
        Stream s(false, false, c.bufferFrames);
        s.script().padding = c.padding;
        const uint32_t buffers = s.count(ScriptedCall::renderGetBuffer);
        EXPECT_EQ(s.render(), c.written) << c.padding;
        EXPECT_EQ(s.result, S_OK);
        // Without room the step must not even fetch a buffer.
        EXPECT_EQ(s.count(ScriptedCall::renderGetBuffer), buffers + (c.written > 0 ? 1u : 0u));
        EXPECT_EQ(s.scripted->record.rendered.size(), std::size_t(c.written) * 8);
    }
}

TEST(WASAPIRender, WritesTheEndpointsChannelsOfTheOutputBlock) {
    for (bool exclusive : {false, true}) {
        Stream s(exclusive, false);
        for (uint32_t f = 0; f < period; ++f) {
            // A ramp instead of a constant, so frames written in the wrong order or at the wrong
            // offset show up.
            s.block.channel(2)[f] = float(f) / period;
            s.block.channel(3)[f] = -2.0f; // clipped
        }
        EXPECT_EQ(s.render(2), period);
        EXPECT_EQ(s.result, S_OK);
        const std::vector<uint8_t>& out = s.scripted->record.rendered;
        ASSERT_EQ(out.size(), std::size_t(period) * 8);
        // Samples frames 0, 97, 194, 291 and 388 instead of checking all 480.
        for (uint32_t f = 0; f < period; f += 97) {
            float pair[2];
            std::memcpy(pair, &out[f * 8], 8);
            EXPECT_EQ(pair[0], float(f) / period);
            EXPECT_EQ(pair[1], -1.0f);
        }
        ASSERT_FALSE(s.scripted->record.releases.empty());
        EXPECT_EQ(s.scripted->record.releases.back(), std::make_pair(period, 0u));
    }
}

// Padding and buffer size are failed in shared mode only. A failed release also returns 0 frames,
// although the samples had already been placed in the buffer.
TEST(WASAPIRender, ClientFailuresReturnNothingWithTheirCode) {
    struct Case {
        bool exclusive;
        ScriptedCall failing;
    };
    const Case cases[] = {
        {false, ScriptedCall::getCurrentPadding},  {false, ScriptedCall::getBufferSize},
        {false, ScriptedCall::renderGetBuffer},    {true, ScriptedCall::renderGetBuffer},
        {true, ScriptedCall::renderReleaseBuffer},
    };
    for (const Case& c : cases) {
        Stream s(c.exclusive, false);
        s.script().result(c.failing) = AUDCLNT_E_DEVICE_INVALIDATED;
        EXPECT_EQ(s.render(), 0u) << int(c.failing);
        EXPECT_EQ(s.result, AUDCLNT_E_DEVICE_INVALIDATED) << int(c.failing);
    }
}

TEST(WASAPIRender, AFormatOfKindNoneGoesOutAsSilence) {
    Stream s(true, false);
    // 32-bit integer samples: nothing converts into them.
    s.endpoint->format = makeExtensibleFormat(2, 48000, 32, 32, 3, KSDATAFORMAT_SUBTYPE_PCM);
    EXPECT_EQ(s.render(), 0u);
    EXPECT_EQ(s.result, S_OK);
    ASSERT_EQ(s.scripted->record.releases.size(), 1u);
    // The whole period is still released, flagged silent, even though the step reports 0 frames
    // written.
    EXPECT_EQ(s.scripted->record.releases[0], std::make_pair(period, AUDCLNT_BUFFERFLAGS_SILENT));
    EXPECT_EQ(s.scripted->record.rendered, std::vector<uint8_t>(std::size_t(period) * 8, 0));
}

TEST(WASAPITransfer, WarmedUpStepsAllocateNothing) {
    for (bool exclusive : {false, true}) {
        Stream capture(exclusive, true);
        capture.script().packets = {packet(0.1f)};
        // Keeping the rendered bytes would make the recorder itself allocate and spoil the count.
        capture.script().keepRendered = false;
        Stream render(exclusive, false);
        render.script().keepRendered = false;
        capture.script().waiting = 1;
        // The first pass of each step may still allocate, so it runs before the baseline is taken;
        // the 50 rounds after it must add nothing.
        ASSERT_EQ(capture.capture(), period);
        ASSERT_EQ(render.render(), period);
        const long before = AllocationCounter::count();
        for (int i = 0; i < 50; ++i) {
            capture.script().waiting = 2; // shared mode also stages the second one
            capture.capture();
            render.render();
        }
        EXPECT_EQ(AllocationCounter::count(), before) << exclusive;
        EXPECT_EQ(capture.result, S_OK);
        EXPECT_EQ(render.result, S_OK);
    }
}

} // namespace
} // namespace OV::ZSA
