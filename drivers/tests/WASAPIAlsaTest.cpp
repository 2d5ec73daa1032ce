// A shared WASAPI render endpoint on ALSA's `default`, here the file plug-in over null (no sound card):
// a ramp fed through the render step leaves exactly its float bytes in the file, after the one silent
// period every render stream starts with.
#include "drivers/wasapi/WASAPITransfer_ZSA.h"

#include "platform/audio/AlsaAudioEndpoints.h"
#include "testing/AlsaFilePcm.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;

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

} // namespace
} // namespace OV::ZSA
