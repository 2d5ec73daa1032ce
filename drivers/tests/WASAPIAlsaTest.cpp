// A shared WASAPI render endpoint on ALSA's `default`, here the file plug-in over null (no sound card):
// a ramp fed through the render step leaves exactly its float bytes in the file, after the one silent
// period every render stream starts with. The exclusive endpoint logic on the same PCM, and on the
// machine's own card where it has one.
#include "drivers/AlsaErrorTrace_ZSA.h"
#include "drivers/wasapi/SampleFormat_ZSA.h"
#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"
#include "drivers/wasapi/WASAPIThreadContext_ZSA.h"
#include "drivers/wasapi/WASAPITransfer_ZSA.h"

#include "gp/SystemInfo_GP.h"

#include "platform/audio/AlsaAudioEndpoints.h"
#include "testing/AlsaFilePcm.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;

// What the ALSA library reports of a PCM that cannot open (its configuration names a card that is not
// there, on a machine without one) goes into the trace, not onto stderr.
TEST(AlsaErrors, ReportsOfTheLibraryStayOffStderr) {
    const char* const names[] = {"halvion_no_such_pcm", "hw:97,0", "plughw:CARD=HalvionNone"};
    routeAlsaErrorsToTrace();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();
        snd_pcm_t* pcm = nullptr;
        const int result = snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (result == 0) snd_pcm_close(pcm);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_LT(result, 0);
        EXPECT_EQ(printed, "");
    }
}

TEST(WASAPIAlsa, ARampRenderedThroughDefaultReachesTheFileUnchanged) {
    TESTING::AlsaFilePcm config;
    AlsaAudioEndpoints provider(false);
    std::shared_ptr<AudioEndpoint> output;
    for (const auto& e : provider.endpoints(DEVICE_STATE_ACTIVE))
        if (e->flow() == AudioFlow::render) output = e;
    ASSERT_TRUE(output);

    WASAPIEndpoint endpoint(output, output->adapterName(), output->endpointName(), false, false, output->id(),
                            int(output->state()));
    endpoint.event = std::make_shared<Event>(false, true);
    ASSERT_EQ(endpoint.activateIfActive(), true);
    ASSERT_TRUE(endpoint.queryFormat());
    EXPECT_FALSE(endpoint.useClient3);
    ASSERT_EQ(endpoint.format.channels, 2);
    endpoint.requestedRate = 48000;
    endpoint.requestedBlock = 256;
    ASSERT_TRUE(endpoint.setChannelEnabled(0, true));
    ASSERT_TRUE(endpoint.setChannelEnabled(1, true));
    ASSERT_TRUE(endpoint.started);
    const uint32_t period = endpoint.periodFrames;
    EXPECT_EQ(period, 480u);

    AB::AudioBlock block;
    block.allocateChannels(2, period);
    WASAPIThreadContext context;
    context.outputBlock = &block;
    const uint32_t periods = 12;
    std::vector<float> expected(std::size_t(period) * 2, 0.0f); // the silent period queued at the start
    uint32_t written = 0;
    for (int wakeups = 0; written < periods && wakeups < 200; ++wakeups) {
        Event* list[] = {endpoint.event.get()};
        ASSERT_EQ(Event::waitAll(list, 1, 2000), WaitResult::completed);
        for (uint32_t f = 0; f < period; ++f) {
            const float x = float((written * period + f) % 4001) / 2000.0f - 1.0f;
            block.channel(0)[f] = x;
            block.channel(1)[f] = -0.5f * x;
        }
        AudioResult result = E_FAIL;
        const uint32_t frames = renderEndpoint(context, endpoint, 0, 2, result);
        ASSERT_EQ(result, S_OK);
        if (frames == 0) continue;
        ASSERT_EQ(frames, period);
        for (uint32_t f = 0; f < period; ++f) {
            expected.push_back(block.channel(0)[f]);
            expected.push_back(block.channel(1)[f]);
        }
        ++written;
    }
    ASSERT_EQ(written, periods);
    ASSERT_TRUE(endpoint.stopStream(true));

    const std::vector<uint8_t> played = config.played();
    ASSERT_EQ(played.size(), expected.size() * sizeof(float));
    EXPECT_EQ(std::memcmp(played.data(), expected.data(), played.size()), 0);
}

// The exclusive endpoint logic on the same test PCM (the exclusive provider lists only cards' hw:
// devices, which tests never open): device format from the hardware parameters, candidates, a stream.
class WASAPIAlsaExclusive : public ::testing::Test {
protected:
    void SetUp() override {
        saved = DETAIL::conversionFeatures();
        DETAIL::setConversionFeatures(GP::SystemInfo::kFeatureSSE2);
    }
    void TearDown() override { DETAIL::setConversionFeatures(saved); }

    std::unique_ptr<WASAPIEndpoint> open(AudioFlow flow) {
        auto device = AlsaAudioEndpoints::endpointOn("default", u"test", "Test", "Line", flow, true);
        auto e = std::make_unique<WASAPIEndpoint>(device, "Test", "Line", true, flow == AudioFlow::capture,
                                                  u"test", int(DEVICE_STATE_ACTIVE));
        e->event = std::make_shared<Event>(false, true);
        e->requestedRate = 48000;
        e->requestedBlock = 480;
        EXPECT_TRUE(e->activateIfActive());
        EXPECT_TRUE(e->queryFormat());
        return e;
    }
    uint32_t saved = 0;
};

// 24 valid bits in 32-bit containers, as the kernels write them.
uint32_t int24In32(float x, bool nearest) {
    const float c = std::isnan(x) || x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
    const float scaled = c * 8388607.0f;
    return uint32_t(int32_t(nearest ? std::nearbyint(scaled) : std::trunc(scaled))) << 8;
}

TEST_F(WASAPIAlsaExclusive, ARampReachesTheFileAs24BitSamplesIn32BitContainers) {
    TESTING::AlsaFilePcm config;
    auto endpoint = open(AudioFlow::render);
    // The test PCM takes every format: the first the provider asks for is S32, named 24 valid bits.
    EXPECT_EQ(endpoint->format.bitsPerSample, 32);
    EXPECT_EQ(endpoint->format.validBitsPerSample, 24);
    EXPECT_EQ(endpoint->format.channels, 2);
    EXPECT_EQ(endpoint->candidateFormats.size(), 10u);
    ASSERT_EQ(sampleFormatKind(endpoint->format), SampleFormatKind::Int24In32);
    ASSERT_TRUE(endpoint->setChannelEnabled(0, true));
    ASSERT_TRUE(endpoint->started);
    ASSERT_EQ(endpoint->periodFrames, 480u);

    AB::AudioBlock block;
    block.allocateChannels(2, 480);
    WASAPIThreadContext context;
    context.outputBlock = &block;
    std::vector<uint32_t> expected(480 * 2, 0u);
    for (uint32_t p = 0; p < 6; ++p) {
        Event* list[] = {endpoint->event.get()};
        ASSERT_EQ(Event::waitAll(list, 1, 2000), WaitResult::completed);
        for (uint32_t f = 0; f < 480; ++f) {
            block.channel(0)[f] = std::sin(float(p * 480 + f) * 0.01f) * 0.9f;
            block.channel(1)[f] = float(f) / 240.0f - 1.0f;
        }
        AudioResult result = E_FAIL;
        ASSERT_EQ(renderEndpoint(context, *endpoint, 0, 2, result), 480u);
        ASSERT_EQ(result, S_OK);
        for (uint32_t f = 0; f < 480; ++f) {
            expected.push_back(int24In32(block.channel(0)[f], true));
            expected.push_back(int24In32(block.channel(1)[f], true));
        }
    }
    ASSERT_TRUE(endpoint->stopStream(true));
    const std::vector<uint8_t> played = config.played();
    ASSERT_EQ(played.size(), expected.size() * 4);
    EXPECT_EQ(std::memcmp(played.data(), expected.data(), played.size()), 0);
}

TEST_F(WASAPIAlsaExclusive, CapturedSamplesReachTheInputBlock) {
    const uint32_t periods = 5;
    std::vector<uint8_t> captured(std::size_t(480) * periods * 2 * 4);
    for (std::size_t i = 0; i < captured.size() / 4; ++i) {
        const uint32_t sample = uint32_t(int32_t((i * 7919) % 16777216) - 8388608) << 8 | uint32_t(i & 0xFF);
        std::memcpy(&captured[i * 4], &sample, 4);
    }
    TESTING::AlsaFilePcm config(captured);
    auto endpoint = open(AudioFlow::capture);
    ASSERT_TRUE(endpoint->setChannelEnabled(0, true));
    ASSERT_TRUE(endpoint->started);

    AB::AudioBlock block;
    block.allocateChannels(2, 480);
    WASAPIThreadContext context;
    context.inputBlock = &block;
    std::size_t sample = 0;
    for (int wakeups = 0; sample < captured.size() / 4 && wakeups < 100; ++wakeups) {
        Event* list[] = {endpoint->event.get()};
        ASSERT_EQ(Event::waitAll(list, 1, 2000), WaitResult::completed);
        AudioResult result = E_FAIL;
        const uint32_t frames = captureEndpoint(context, *endpoint, 0, 2, result);
        if (frames == 0) continue;
        ASSERT_EQ(frames, 480u);
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < 2; ++c, ++sample) {
                int32_t word;
                std::memcpy(&word, &captured[sample * 4], 4);
                ASSERT_EQ(block.channel(c)[f], float(word >> 8) * 0x1.000002p-23f) << "sample " << sample;
            }
    }
    EXPECT_EQ(sample, captured.size() / 4);
    EXPECT_EQ(context.discontinuityCount, 0);
    endpoint->stopStream(true);
}

// Exclusive mode on the machine's own card, where it has one: a stream on the first hw: render device of
// the exclusive provider, given a few periods of silence and stopped. Skipped, saying why, where no card
// offers one (build machines usually have no /dev/snd) or the card is held by another program.
TEST_F(WASAPIAlsaExclusive, ARealCardTakesAStreamInExclusiveMode) {
    std::unique_ptr<AudioEndpointProvider> provider = createAudioEndpointProvider(true);
    std::shared_ptr<AudioEndpoint> card;
    for (const std::shared_ptr<AudioEndpoint>& e : provider->endpoints(DEVICE_STATE_ACTIVE))
        if (e->flow() == AudioFlow::render) {
            card = e;
            break;
        }
    if (!card) GTEST_SKIP() << "exclusive mode on a real card not tested: no card offers a hw: render device";
    WASAPIEndpoint endpoint(card, card->adapterName(), card->endpointName(), true, false, card->id(),
                            int(DEVICE_STATE_ACTIVE));
    endpoint.event = std::make_shared<Event>(false, true);
    endpoint.requestedRate = 48000;
    endpoint.requestedBlock = 480;
    if (!endpoint.activateIfActive() || !endpoint.queryFormat())
        GTEST_SKIP() << "exclusive mode on a real card not tested: " << card->endpointName()
                     << " cannot be opened (held by another program?)";
    ASSERT_TRUE(endpoint.setChannelEnabled(0, true));
    ASSERT_TRUE(endpoint.started);
    ASSERT_GT(endpoint.periodFrames, 0u);
    AB::AudioBlock block;
    block.allocateChannels(2, endpoint.periodFrames);
    WASAPIThreadContext context;
    context.outputBlock = &block;
    uint32_t written = 0;
    for (int wakeups = 0; written < 4 && wakeups < 100; ++wakeups) {
        Event* list[] = {endpoint.event.get()};
        ASSERT_EQ(Event::waitAll(list, 1, 2000), WaitResult::completed);
        AudioResult result = E_FAIL;
        const uint32_t frames = renderEndpoint(context, endpoint, 0, 2, result);
        ASSERT_EQ(result, S_OK);
        if (frames != 0) ++written;
    }
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(endpoint.stopStream(true));
}

} // namespace
} // namespace OV::ZSA
