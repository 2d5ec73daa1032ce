// The callbacks an ASIO driver reaches its device through: the buffer switch in both forms (samples from
// the driver's input halves to the engine and from the engine into its output halves, the block's times),
// the messages and the events they post, rate changes, and slots that hold no device-> The test calls the
// callbacks the driver was given, as the driver's audio thread would.
#include "ASIOTestSupport.h"

#include "abFramework/TimeMicroseconds_AB.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using OV::ZSA::ASIODevice;
using OV::ZSA::ASIOTimeInfo;
using OV::ZSA::TEST::ListingEngine;
using OV::ZSA::TESTDRIVER::Config;

class ASIOCallback : public OV::ZSA::TEST::ASIORig {
protected:
    // One time-info switch of `half`; the times it was called between.
    void timeSwitch(int32_t half, const ASIOTimeInfo* time) {
        before = int64_t(OV::ZSA::getTimeMicroseconds());
        EXPECT_EQ(config->callbacks.bufferSwitchTimeInfo(const_cast<ASIOTimeInfo*>(time), half, 1), nullptr);
        after = int64_t(OV::ZSA::getTimeMicroseconds());
    }
    void plainSwitch(int32_t half) {
        before = int64_t(OV::ZSA::getTimeMicroseconds());
        config->callbacks.bufferSwitch(half, 0);
        after = int64_t(OV::ZSA::getTimeMicroseconds());
    }
    // The block was stamped now - span and now + span, "now" taken inside the call.
    void expectSpan(int64_t span) {
        EXPECT_GE(engine.inputTime, before - span);
        EXPECT_LE(engine.inputTime, after - span);
        EXPECT_EQ(engine.outputTime - engine.inputTime, 2 * span);
    }
    static int32_t intSample(const void* half, unsigned frame) {
        int32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(half) + 4 * frame, 4);
        return v;
    }
    int64_t before = 0;
    int64_t after = 0;
};

TEST_F(ASIOCallback, AStartedDeviceHandsTheDriverItsSlotsCallbacks) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    const auto* table = ASIODevice::callbackTable(device->callbackSlot);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(config->callbacks.bufferSwitch, table->bufferSwitch);
    EXPECT_EQ(config->callbacks.bufferSwitchTimeInfo, table->bufferSwitchTimeInfo);
    EXPECT_EQ(config->callbacks.asioMessage, table->asioMessage);
    EXPECT_EQ(config->callbacks.sampleRateDidChange, table->sampleRateDidChange);
    // Every slot has its own four.
    for (int32_t other = 0; other < ASIODevice::kCallbackSlots; ++other) {
        if (other != device->callbackSlot) {
            EXPECT_NE(ASIODevice::callbackTable(other)->bufferSwitch, table->bufferSwitch) << other;
        }
    }
    EXPECT_EQ(ASIODevice::callbackTable(ASIODevice::kCallbackSlots), nullptr);
    EXPECT_EQ(ASIODevice::callbackTable(-1), nullptr);
    device->stop();
}

TEST_F(ASIOCallback, ABlockIsStampedHalfItsLengthEitherSideOfNow) {
    struct Case {
        const char* what;
        bool timeInfo;
        uint32_t flags;
        double recordRate;
        double deviceRate;
        int64_t span;
    } cases[] = {
        {"256 frames at the record's 48000", true, ASIOTimeInfo::kSampleRateValid, 48000, 96000, 5333},
        {"the record's 44100", true, ASIOTimeInfo::kSampleRateValid, 44100, 48000, 5804},
        {"a valid rate of 0: the device's rate", true, ASIOTimeInfo::kSampleRateValid, 0, 96000, 2666},
        {"a rate not marked valid: the device's", true, 0, 44100, 96000, 2666},
        {"no valid rate, the device's unreadable: 48000", true, ASIOTimeInfo::kSampleRateValid, 0, 0, 5333},
        {"a record rate that is not a number", true, ASIOTimeInfo::kSampleRateValid, std::nan(""), 96000,
         2666},
        {"the plain switch: the device's rate", false, 0, 0, 96000, 2666},
        {"the plain switch, rate unreadable", false, 0, 0, 0, 5333},
    };
    ASSERT_NE(startDevice(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->rate = c.deviceRate;
        ASIOTimeInfo time;
        time.flags = c.flags;
        time.sampleRate = c.recordRate;
        const int blocks = engine.blocks;
        const int ready = config->outputReadyCalls;
        if (c.timeInfo)
            timeSwitch(0, &time);
        else
            plainSwitch(1);
        EXPECT_EQ(engine.blocks, blocks + 1);
        EXPECT_EQ(engine.frames, 256u);
        EXPECT_EQ(config->outputReadyCalls, ready + 1);
        expectSpan(c.span);
    }
    config->rate = 48000;
}

TEST_F(ASIOCallback, InputsAreConvertedBeforeTheEngineAndOutputsAfterIntoTheHalfSwitched) {
    config->inputType = 18; // 32-bit integers
    config->outputType = 18;
    ASIODevice* device = startDevice(2, 2);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->bufferInfos.size(), 4u);
    const auto& out0 = device->bufferInfos[0];
    const auto& out1 = device->bufferInfos[1];
    const auto& in0 = device->bufferInfos[2];
    const auto& in1 = device->bufferInfos[3];
    ASSERT_EQ(in0.isInput, 1);
    // Frame 1 of each input half: half 0 holds a quarter and minus a half, half 1 other values.
    auto put = [](void* half, unsigned frame, int32_t v) {
        std::memcpy(static_cast<uint8_t*>(half) + 4 * frame, &v, 4);
    };
    put(in0.buffers[0], 1, 1 << 29);
    put(in1.buffers[0], 1, -(1 << 30));
    put(in0.buffers[1], 1, 1 << 28);
    put(in1.buffers[1], 1, 0);
    timeSwitch(1, nullptr);
    EXPECT_FLOAT_EQ(engine.firstInputs[0], 0.125f);
    EXPECT_FLOAT_EQ(engine.firstInputs[1], 0.0f);
    // Only half 1 was written, with what the engine made as the float-to-32-bit converter writes it.
    OV::AB::SampleConverter toInt;
    OV::AB::buildSampleConverterTable(toInt, 1, 0, true, 32, 1, 0, false, 32);
    std::vector<float> made[2];
    std::vector<int32_t> expected[2];
    for (unsigned c = 0; c < 2; ++c) {
        for (unsigned f = 0; f < 256; ++f)
            made[c].push_back(ListingEngine::outputSample(c, f));
        expected[c].resize(256);
        const void* source = made[c].data();
        void* destination = expected[c].data();
        toInt(&source, 0, &destination, 0, 256);
    }
    ASSERT_NE(expected[0][1], 0);
    for (unsigned f = 0; f < 256; ++f) {
        EXPECT_EQ(intSample(out0.buffers[0], f), 0);
        EXPECT_EQ(intSample(out0.buffers[1], f), expected[0][f]) << f;
        EXPECT_EQ(intSample(out1.buffers[1], f), expected[1][f]) << f;
    }
    plainSwitch(0);
    EXPECT_FLOAT_EQ(engine.firstInputs[0], 0.25f);
    EXPECT_FLOAT_EQ(engine.firstInputs[1], -0.5f);
    // The plain switch processes exactly as the time-info switch: the same samples in the other half.
    EXPECT_EQ(std::memcmp(out0.buffers[0], out0.buffers[1], 256 * 4), 0);
    EXPECT_EQ(std::memcmp(out1.buffers[0], out1.buffers[1], 256 * 4), 0);
    // A half index that is neither 0 nor 1 touches nothing and is still answered.
    const int blocks = engine.blocks;
    const int ready = config->outputReadyCalls;
    timeSwitch(2, nullptr);
    plainSwitch(-1);
    EXPECT_EQ(engine.blocks, blocks);
    EXPECT_EQ(config->outputReadyCalls, ready + 2);
    device->stop();
}

TEST_F(ASIOCallback, ASwitchDuringStopLeavesTheHalvesAndCallsOutputReady) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    auto* half = static_cast<uint8_t*>(device->bufferInfos[0].buffers[0]);
    std::memset(half, 0x5A, 256 * 4);
    const int ready = config->outputReadyCalls;
    {
        // What stop holds while it waits for a switch in progress: a switch then does no work.
        std::lock_guard<std::recursive_mutex> stopping(device->deviceLock);
        std::thread driverThread([&] {
            config->callbacks.bufferSwitchTimeInfo(nullptr, 0, 1);
            config->callbacks.bufferSwitch(0, 1);
        });
        driverThread.join();
    }
    EXPECT_EQ(config->outputReadyCalls, ready + 2);
    EXPECT_EQ(engine.blocks, 0);
    for (unsigned b = 0; b < 256 * 4; ++b)
        ASSERT_EQ(half[b], 0x5A) << b;
    // After stop has disabled processing, the same.
    device->processingEnabled = false;
    config->callbacks.bufferSwitchTimeInfo(nullptr, 0, 1);
    config->callbacks.bufferSwitch(0, 1);
    EXPECT_EQ(config->outputReadyCalls, ready + 4);
    EXPECT_EQ(engine.blocks, 0);
    EXPECT_EQ(half[0], 0x5A);
    device->processingEnabled = true;
    device->stop();
}

TEST_F(ASIOCallback, MessagesAreAnsweredAsTheirSelectorsSay) {
    struct Case {
        int32_t selector, value, answer;
    } cases[] = {
        {1, 8, 1},  {8, 0, 0},  {1, 9, 0},  {1, 2, 1},  {1, 3, 1}, {1, 4, 1},  {1, 5, 1},
        {1, 6, 1},  {1, 7, 1},  {1, 10, 1}, {1, 15, 1}, {1, 1, 0}, {1, 11, 0}, {1, 14, 0},
        {1, 99, 0}, {2, 0, 2},  {5, 0, 1},  {7, 0, 1},  {9, 0, 0}, {10, 0, 1}, {11, 0, 0},
        {12, 0, 0}, {13, 0, 0}, {14, 0, 0}, {15, 0, 1}, {0, 0, 0}, {16, 0, 0}, {-1, 0, 0},
    };
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    const auto* table = ASIODevice::callbackTable(device->callbackSlot);
    for (const Case& c : cases)
        EXPECT_EQ(table->asioMessage(c.selector, c.value, nullptr, nullptr), c.answer)
            << c.selector << " " << c.value;
    // None of those posts anything.
    EXPECT_EQ(deliverPosted(), 0u);
}

TEST_F(ASIOCallback, BufferSizeAndLatencyNoticesReachTheEngineOnTheMainThread) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    const auto* table = ASIODevice::callbackTable(device->callbackSlot);
    config->preferredBlock = 128;
    EXPECT_EQ(table->asioMessage(4, 0, nullptr, nullptr), 1);
    EXPECT_EQ(table->asioMessage(6, 0, nullptr, nullptr), 1);
    EXPECT_TRUE(engine.blockChanges.empty()); // posted, not handled inside the driver's call
    EXPECT_EQ(deliverPosted(), 2u);
    // While the buffers exist the size in use; once stopped the driver's preferred one.
    EXPECT_EQ(engine.blockChanges, (std::vector<unsigned>{256, 256}));
    device->stop();
    table->asioMessage(4, 0, nullptr, nullptr);
    deliverPosted();
    EXPECT_EQ(engine.blockChanges, (std::vector<unsigned>{256, 256, 128}));
    // A closed device takes the event and does nothing.
    table->asioMessage(6, 0, nullptr, nullptr);
    device->close();
    EXPECT_EQ(deliverPosted(), 1u);
    EXPECT_EQ(engine.blockChanges.size(), 3u);
    // Other ids are not the device's.
    EXPECT_FALSE(device->onEvent(10996, nullptr));
    EXPECT_TRUE(device->onEvent(ASIODevice::kEventResetRequest, nullptr));
}

TEST_F(ASIOCallback, AResetRequestReopensTheDeviceUnlessTheControlPanelRuns) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    const int32_t slot = device->callbackSlot;
    EXPECT_EQ(ASIODevice::callbackTable(slot)->asioMessage(3, 0, nullptr, nullptr), 1);
    EXPECT_EQ(config->startCalls, 1);
    EXPECT_EQ(deliverPosted(), 1u);
    // Stopped, closed, opened and started again.
    EXPECT_EQ(config->stopCalls, 1);
    EXPECT_EQ(config->startCalls, 2);
    EXPECT_TRUE(device->isRunning());
    EXPECT_EQ(config->liveObjects, 1);

    // During the control panel call: answered, and nothing is posted.
    static int32_t answer;
    static const OV::ZSA::ASIOCallbacks* table;
    answer = -1;
    table = ASIODevice::callbackTable(device->callbackSlot);
    config->controlPanelHook = [](Config&) { answer = table->asioMessage(3, 0, nullptr, nullptr); };
    ASSERT_TRUE(device->showControlPanel());
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(config->startCalls, 3); // the panel's own reopen only
    EXPECT_EQ(deliverPosted(), 0u);
    EXPECT_EQ(config->startCalls, 3);
    device->stop();
}

TEST_F(ASIOCallback, RateChangesReachTheEngineAsWholeNumbersExceptDuringTheControlPanel) {
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    static const OV::ZSA::ASIOCallbacks* table;
    table = ASIODevice::callbackTable(device->callbackSlot);
    table->sampleRateDidChange(44100.9);
    table->sampleRateDidChange(std::nan(""));
    table->sampleRateDidChange(-48000);
    EXPECT_EQ(engine.rateChanges, (std::vector<unsigned>{44100}));
    config->controlPanelHook = [](Config&) { table->sampleRateDidChange(96000); };
    ASSERT_TRUE(device->showControlPanel());
    EXPECT_EQ(engine.rateChanges, (std::vector<unsigned>{44100}));
}

TEST_F(ASIOCallback, ASlotWithoutADeviceDoesNothing) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    const auto saved = config->callbacks;
    device->stop();
    device->close();
    // The driver calls back after close: its slot is empty now.
    const int ready = config->outputReadyCalls;
    ASIOTimeInfo time;
    EXPECT_EQ(saved.asioMessage(1, 8, nullptr, nullptr), 0);
    EXPECT_EQ(saved.asioMessage(2, 0, nullptr, nullptr), 0);
    EXPECT_EQ(saved.bufferSwitchTimeInfo(&time, 0, 1), nullptr);
    saved.bufferSwitch(0, 1);
    saved.sampleRateDidChange(44100);
    EXPECT_EQ(config->outputReadyCalls, ready);
    EXPECT_EQ(engine.blocks, 0);
    EXPECT_TRUE(engine.rateChanges.empty());
    EXPECT_EQ(deliverPosted(), 0u);
}

} // namespace
