// The endpoint layer: the 40-byte format record's byte form, events with wait-all and time-outs, and the
// ALSA provider's shared mode on a `default` that is ALSA's file plug-in over null (no sound card).
#include "platform/audio/AlsaAudioEndpoints.h"
#include "platform/audio/AudioFormat.h"
#include "platform/audio/Event.h"

#include "testing/AlsaFilePcm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace OV::PLATFORM {
namespace {

TEST(AudioFormat, TheRecordIsFortyLittleEndianBytes) {
    const WaveFormatExtensible f = makeExtensibleFormat(2, 44100, 32, 24, 3, KSDATAFORMAT_SUBTYPE_PCM);
    EXPECT_EQ(f.blockAlign, 8);
    EXPECT_EQ(f.avgBytesPerSec, 352800u);
    EXPECT_EQ(f.extensionSize, 22);
    const auto b = f.toBytes();
    const uint8_t expected[40] = {0xFE, 0xFF, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x20, 0x62,
                                  0x05, 0x00, 0x08, 0x00, 0x20, 0x00, 0x16, 0x00, 0x18, 0x00,
                                  0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), std::vector<uint8_t>(expected, expected + 40));
    EXPECT_EQ(WaveFormatExtensible::fromBytes(b), f);
    EXPECT_FALSE(f.isFloat());
    EXPECT_TRUE(makeExtensibleFormat(1, 48000, 32, 32, 1, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT).isFloat());
}

TEST(AudioEvent, ManualEventsStaySetAndAutoEventsAreTakenByAWait) {
    Event manual(true, true);
    Event automatic(false, true);
    Event* both[] = {&manual, &automatic};
    ASSERT_EQ(Event::waitAll(both, 2, 0), WaitResult::completed);
    EXPECT_TRUE(manual.isSet());
    EXPECT_FALSE(automatic.isSet());
    EXPECT_EQ(Event::waitAll(both, 2, 20), WaitResult::timedOut);
    automatic.set();
    automatic.set(); // two sets are one signal
    ASSERT_EQ(Event::waitAll(both, 2, 0), WaitResult::completed);
    EXPECT_FALSE(automatic.isSet());
    manual.reset();
    automatic.set();
    EXPECT_EQ(Event::waitAll(both, 2, 0), WaitResult::timedOut);
    // A timed-out wait took nothing.
    EXPECT_TRUE(automatic.isSet());
}

TEST(AudioEvent, WaitAllNeedsEveryEventAtOnce) {
    Event device(true, true);
    Event endpoint(false, false);
    Event* list[] = {&endpoint, &device};
    std::atomic<bool> done{false};
    WaitResult result = WaitResult::failed;
    std::thread waiter([&] {
        result = Event::waitAll(list, 2, 5000);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The manual event is reset while the waiter sleeps on the other one: setting that one alone must not
    // complete the wait.
    device.reset();
    endpoint.set();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done.load());
    device.set();
    waiter.join();
    EXPECT_EQ(result, WaitResult::completed);
    EXPECT_FALSE(endpoint.isSet());
    EXPECT_TRUE(device.isSet());
}

TEST(AudioEvent, BadListsFail) {
    Event e(false, true);
    Event* withNull[] = {&e, nullptr};
    EXPECT_EQ(Event::waitAll(withNull, 2, 0), WaitResult::failed);
    std::vector<Event*> tooMany(Event::maxWaitEvents + 1, &e);
    EXPECT_EQ(Event::waitAll(tooMany.data(), tooMany.size(), 0), WaitResult::failed);
    EXPECT_EQ(Event::waitAll(nullptr, 0, 0), WaitResult::completed);
}

TEST(AlsaEndpoints, ErrorsMapToEndpointResults) {
    struct Case {
        int error;
        AudioResult result;
    };
    const Case cases[] = {{0, S_OK},
                          {-ENODEV, AUDCLNT_E_DEVICE_INVALIDATED},
                          {-ENOENT, AUDCLNT_E_DEVICE_INVALIDATED},
                          {-EBUSY, AUDCLNT_E_DEVICE_IN_USE},
                          {-EINVAL, AUDCLNT_E_UNSUPPORTED_FORMAT},
                          {-EPERM, E_FAIL}};
    for (const Case& c : cases)
        EXPECT_EQ(audioResultFromAlsa(c.error), c.result) << c.error;
}

class AlsaShared : public ::testing::Test {
protected:
    std::shared_ptr<AudioEndpoint> endpoint(AudioFlow flow) {
        for (const auto& e : provider.endpoints(DEVICE_STATEMASK_ALL))
            if (e->flow() == flow) return e;
        return nullptr;
    }
    TESTING::AlsaFilePcm config;
    AlsaAudioEndpoints provider{false};
};

TEST_F(AlsaShared, DefaultIsOneAdapterWithAnOutputAndAnInput) {
    const auto all = provider.endpoints(DEVICE_STATE_ACTIVE);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->flow(), AudioFlow::render);
    EXPECT_EQ(all[1]->flow(), AudioFlow::capture);
    EXPECT_EQ(all[0]->adapterName(), all[1]->adapterName());
    EXPECT_NE(all[0]->id(), all[1]->id());
    EXPECT_EQ(all[0]->state(), DEVICE_STATE_ACTIVE);
    std::u16string id;
    ASSERT_EQ(provider.defaultEndpointId(AudioFlow::render, id), S_OK);
    EXPECT_EQ(id, all[0]->id());
    EXPECT_TRUE(provider.endpoints(DEVICE_STATE_UNPLUGGED).empty());
    std::shared_ptr<AudioClient> client;
    EXPECT_EQ(all[0]->activate(AudioClientKind::engine, client), E_NOINTERFACE);
}

TEST_F(AlsaShared, TheMixFormatIsStereoFloatAt48000WithATenMillisecondPeriod) {
    auto render = endpoint(AudioFlow::render);
    ASSERT_TRUE(render);
    std::shared_ptr<AudioClient> client;
    ASSERT_EQ(render->activate(AudioClientKind::plain, client), S_OK);
    EXPECT_FALSE(client->offersEngineClient());
    WaveFormatExtensible mix;
    ASSERT_EQ(client->getMixFormat(mix), S_OK);
    EXPECT_EQ(mix, makeExtensibleFormat(2, 48000, 32, 32, 3, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT));
    WaveFormatExtensible device;
    ASSERT_EQ(render->deviceFormat(device), S_OK);
    EXPECT_EQ(device, mix);
    ReferenceTime defaultPeriod = 0, minimumPeriod = 0;
    ASSERT_EQ(client->getDevicePeriod(&defaultPeriod, &minimumPeriod), S_OK);
    EXPECT_EQ(defaultPeriod, 100000);

    WaveFormatExtensible closest;
    EXPECT_EQ(client->isFormatSupported(AUDCLNT_SHAREMODE_SHARED, mix, &closest), S_OK);
    const WaveFormatExtensible int16 = makeExtensibleFormat(2, 48000, 16, 16, 3, KSDATAFORMAT_SUBTYPE_PCM);
    EXPECT_EQ(client->isFormatSupported(AUDCLNT_SHAREMODE_SHARED, int16, &closest), S_FALSE);
    EXPECT_EQ(closest, mix);
    EXPECT_EQ(client->isFormatSupported(AUDCLNT_SHAREMODE_SHARED, int16, nullptr),
              AUDCLNT_E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(client->isFormatSupported(AUDCLNT_SHAREMODE_EXCLUSIVE, mix, nullptr),
              AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED);

    // Set-up: only the mix format, only shared mode.
    EXPECT_EQ(client->initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, int16),
              AUDCLNT_E_UNSUPPORTED_FORMAT);
    EXPECT_EQ(client->initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 100000,
                                 100000, mix),
              AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED);
    uint32_t frames = 0;
    EXPECT_EQ(client->getBufferSize(frames), AUDCLNT_E_NOT_INITIALIZED);
    ASSERT_EQ(client->initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, mix),
              S_OK);
    EXPECT_EQ(client->initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, mix),
              AUDCLNT_E_ALREADY_INITIALIZED);
    ASSERT_EQ(client->getBufferSize(frames), S_OK);
    EXPECT_GE(frames, 960u);
    uint32_t padding = 99;
    ASSERT_EQ(client->getCurrentPadding(padding), S_OK);
    EXPECT_EQ(padding, 0u);
    std::shared_ptr<AudioCaptureClient> wrong;
    EXPECT_EQ(client->getCaptureClient(wrong), AUDCLNT_E_WRONG_ENDPOINT_TYPE);
}

TEST_F(AlsaShared, AStartedStreamSetsItsEventForEveryPeriod) {
    for (AudioFlow flow : {AudioFlow::render, AudioFlow::capture}) {
        auto e = endpoint(flow);
        ASSERT_TRUE(e);
        std::shared_ptr<AudioClient> client;
        ASSERT_EQ(e->activate(AudioClientKind::plain, client), S_OK);
        WaveFormatExtensible mix;
        ASSERT_EQ(client->getMixFormat(mix), S_OK);
        ASSERT_EQ(client->initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, 0, 0, mix),
                  S_OK);
        Event event(false, false);
        ASSERT_EQ(client->setEventHandle(&event), S_OK);
        std::shared_ptr<AudioRenderClient> render;
        std::shared_ptr<AudioCaptureClient> capture;
        if (flow == AudioFlow::render)
            ASSERT_EQ(client->getRenderClient(render), S_OK);
        else
            ASSERT_EQ(client->getCaptureClient(capture), S_OK);
        ASSERT_EQ(client->start(), S_OK);
        EXPECT_EQ(client->start(), AUDCLNT_E_NOT_STOPPED);
        Event* list[] = {&event};
        int packets = 0;
        for (int period = 0; period < 5; ++period) {
            ASSERT_EQ(Event::waitAll(list, 1, 2000), WaitResult::completed) << period;
            uint8_t* data = nullptr;
            if (render) {
                ASSERT_EQ(render->getBuffer(480, &data), S_OK);
                std::fill_n(data, 480 * 8, uint8_t(0));
                ASSERT_EQ(render->releaseBuffer(480, 0), S_OK);
            } else {
                uint32_t next = 0;
                ASSERT_EQ(capture->getNextPacketSize(next), S_OK);
                if (next == 0) continue;
                uint32_t frames = 0, flags = 0;
                uint64_t position = 0;
                ASSERT_EQ(capture->getBuffer(&data, frames, flags, &position, nullptr), S_OK);
                EXPECT_EQ(frames, 480u);
                ASSERT_EQ(capture->releaseBuffer(frames), S_OK);
            }
            ++packets;
        }
        EXPECT_GT(packets, 0);
        EXPECT_EQ(client->stop(), S_OK);
        EXPECT_EQ(client->reset(), S_OK);
    }
}

} // namespace
} // namespace OV::PLATFORM
