// The ASIO driver and its devices over the test driver module: the devices listed, the slots taken by open
// devices, what the device makes of the driver's channels, rates, clock sources and latencies, and its
// driver buffers from start to stop.
#include "ASIOTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using OV::ZSA::ASIODevice;
using OV::ZSA::ASIODriver;
using OV::ZSA::TEST::ListingEngine;
using OV::ZSA::TESTDRIVER::Config;

// Adds nothing to ASIORig. The state and helpers the tests use undeclared, such as config, engine,
// registerDriver, makeDriver, openDevice and startDevice, come from there, and the class gives the
// suite its own name.
class ASIODeviceTest : public OV::ZSA::TEST::ASIORig {};

TEST_F(ASIODeviceTest, TheEngineCreatesASIOFirst) {
    ListingEngine withDrivers;
    withDrivers.initDrivers();
    // Ends the test on an empty list, since front() on an empty vector is undefined.
    ASSERT_FALSE(withDrivers.audioDrivers.empty());
    EXPECT_EQ(withDrivers.audioDrivers.front()->getName(), "ASIO");
}

TEST_F(ASIODeviceTest, OnlyTheExactEmulationDriverNameGetsNoDevice) {
    // Sub-keys enumerate by their case-folded names: A, B, C, D.
    registerDriver("A", "ASIO DirectX Full Duplex Driver");
    registerDriver("B", "ASIO DirectX Full Duplex Driver 2");
    registerDriver("C", "asio directx full duplex driver");
    registerDriver("D", "Card");
    auto& asio = makeDriver();
    // All four entries stay in the registry list and only the device is withheld, so an id is the
    // entry's place in that list: id 0 has no device, while "Card" keeps id 3 although it is the
    // third device added.
    EXPECT_EQ(asio.registryList.count(), 4);
    EXPECT_EQ(engine.added, (std::vector<std::string>{"ASIO DirectX Full Duplex Driver 2",
                                                      "asio directx full duplex driver", "Card"}));
    EXPECT_EQ(asio.findDevice(0), nullptr);
    EXPECT_NE(asio.findDevice(3), nullptr);
}

TEST_F(ASIODeviceTest, OpenTakesTheDriverObjectAndASlotAndCloseGivesThemBack) {
    std::vector<std::string> names;
    // One driver more than there are callback slots. The literals 17 and 16 below rest on
    // kCallbackSlots being 16 and have to change with it. The letters A to Q keep the names
    // distinct.
    for (int i = 0; i < ASIODevice::kCallbackSlots + 1; ++i)
        registerDriver("Card " + std::string(1, static_cast<char>('A' + i)));
    auto& asio = makeDriver();
    ASSERT_EQ(asio.deviceCount(), 17u);
    std::vector<ASIODevice*> devices;
    for (int id = 0; id < 17; ++id) {
        devices.push_back(static_cast<ASIODevice*>(asio.findDevice(id)));
        ASSERT_NE(devices.back(), nullptr) << id;
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(devices[i]->open()) << i;
        // The slot number must lead back to the very device that took it.
        EXPECT_EQ(ASIODevice::slotDevice(devices[i]->callbackSlot), devices[i]);
    }
    EXPECT_FALSE(devices[0]->open()); // already open
    // The second open() of device 0 made no further driver object: 16 open devices, 16 objects.
    EXPECT_EQ(config->liveObjects, 16);
    EXPECT_FALSE(devices[16]->open()); // no slot left
    EXPECT_EQ(devices[16]->callbackSlot, -1);
    // Still 16, so the open that found no slot left no driver object behind.
    EXPECT_EQ(config->liveObjects, 16);

    // Kept before close(), so that the table can be asked about the old slot afterwards.
    const int32_t freed = devices[5]->callbackSlot;
    devices[5]->close();
    EXPECT_FALSE(devices[5]->isOpen());
    EXPECT_EQ(ASIODevice::slotDevice(freed), nullptr);
    EXPECT_EQ(config->liveObjects, 15);
    // The device refused above opens now. Just one slot is free, so it must get the number device
    // 5 gave back.
    ASSERT_TRUE(devices[16]->open());
    EXPECT_EQ(devices[16]->callbackSlot, freed);
    // Device 5 is closed already and is closed again here. A second close() must not release
    // anything twice, or the count below would not end at 0.
    for (auto* d : devices)
        d->close();
    EXPECT_EQ(config->liveObjects, 0);
}

TEST_F(ASIODeviceTest, ADriverThatRefusesInitIsReleasedAndItsSlotFreed) {
    registerDriver("Card");
    // An init answer of 0 is a refusal and 1 is success. It comes after the driver object exists,
    // so open() has both the object and the slot to undo.
    config->initAnswer = 0;
    auto* device = static_cast<ASIODevice*>(makeDriver().findDevice(0));
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->open());
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->callbackSlot, -1);
    EXPECT_EQ(config->liveObjects, 0);
    // The same device is tried again, which shows that the refused open left no state that blocks
    // a later one.
    config->initAnswer = 1;
    EXPECT_TRUE(device->open());
}

TEST_F(ASIODeviceTest, AClosedDeviceAnswersNothing) {
    registerDriver("Card");
    auto* device = static_cast<ASIODevice*>(makeDriver().findDevice(0));
    ASSERT_NE(device, nullptr);
    // Each start value differs from the one expected after the call, so a getter that returns
    // false without writing its result is caught.
    unsigned n = 1, rate = 0, block = 1;
    EXPECT_EQ(device->getName(), "Card");
    EXPECT_FALSE(device->getNumOutputChannels(n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(device->getSampleRate(rate));
    // The rate is the exception among the failed getters: it comes back as 48000, not 0.
    EXPECT_EQ(rate, 48000u);
    EXPECT_FALSE(device->getBlockSize(block));
    EXPECT_EQ(block, 0u);
    EXPECT_FALSE(device->setSampleRate(48000));
    EXPECT_FALSE(device->showControlPanel());
    // Neither call returns anything to check. On a device that was never opened both must simply
    // come back.
    device->close();
    device->stop();
}

TEST_F(ASIODeviceTest, ChannelCountsAreCappedAndNegativeCountsFail) {
    // Each direction is judged alone: with -1 inputs and 4 outputs the input call fails and gives
    // 0, while the output call succeeds with 4. A count of 0 is a valid answer, 512 passes
    // unchanged and 600 is cut to 512. An error answer from the driver fails both.
    struct Case {
        int32_t inputs, outputs;
        OV::ZSA::ASIOError answer;
        bool inputsOk, outputsOk;
        unsigned expectedInputs, expectedOutputs;
    } cases[] = {
        {2, 600, OV::ZSA::kASIOOk, true, true, 2, 512},
        {-1, 4, OV::ZSA::kASIOOk, false, true, 0, 4},
        {512, 0, OV::ZSA::kASIOOk, true, true, 512, 0},
        {2, 2, OV::ZSA::kASIONotPresent, false, false, 0, 0},
    };
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    for (const auto& c : cases) {
        // The settings change while the device is open and must show in the next call, so the
        // device may not keep the counts it saw when it was opened.
        config->inputs = c.inputs;
        config->outputs = c.outputs;
        config->channelsAnswer = c.answer;
        // 99 is no expected result in the table, so a value left unwritten shows up.
        unsigned in = 99, out = 99;
        EXPECT_EQ(device->getNumInputChannels(in), c.inputsOk) << c.inputs;
        EXPECT_EQ(in, c.expectedInputs) << c.inputs;
        EXPECT_EQ(device->getNumOutputChannels(out), c.outputsOk) << c.outputs;
        EXPECT_EQ(out, c.expectedOutputs) << c.outputs;
    }
}

TEST_F(ASIODeviceTest, LatenciesSubtractTheBlockFromTheOutputOnly) {
    // With a block of 256, an output latency of 300 becomes 300 - 256 = 44 in getLatencies, but
    // stays 300 in getOutputLatency. An output latency of 100 is less than the block and gives 0
    // instead of wrapping round as an unsigned number. Negative driver values count as 0, and the
    // input latency never has the block taken off.
    struct Case {
        int32_t input, output;
        unsigned block;
        unsigned expectedInput, expectedOutput, expectedOutputLatency;
    } cases[] = {
        {300, 300, 256, 300, 44, 300},
        {-5, 100, 256, 0, 0, 100},
        {64, -1, 128, 64, 0, 0},
    };
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    for (const auto& c : cases) {
        config->inputLatency = c.input;
        config->outputLatency = c.output;
        config->preferredBlock = static_cast<int32_t>(c.block);
        unsigned in = 0, out = 0, outputLatency = 0;
        ASSERT_TRUE(device->getLatencies(in, out));
        EXPECT_EQ(in, c.expectedInput) << c.input;
        EXPECT_EQ(out, c.expectedOutput) << c.output;
        ASSERT_TRUE(device->getOutputLatency(outputLatency));
        EXPECT_EQ(outputLatency, c.expectedOutputLatency) << c.output;
    }
    // When the driver gives an error, the call fails and both results, set to 1 beforehand, are
    // cleared.
    config->latenciesAnswer = OV::ZSA::kASIONotPresent;
    unsigned in = 1, out = 1;
    EXPECT_FALSE(device->getLatencies(in, out));
    EXPECT_EQ(in + out, 0u);
}

TEST_F(ASIODeviceTest, RatesAreProbedCutAndSetOnlyWhenSupported) {
    config->supportedRates[0] = 44100;
    config->supportedRates[1] = 96000;
    config->supportedRates[2] = 44100.7;
    config->supportedRates[3] = 8000;
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    // The old contents must be replaced, not added to.
    std::vector<unsigned> rates{1, 2, 3};
    ASSERT_TRUE(device->getSupportedSampleRates(rates));
    // The driver also accepts 44100.7 and 8000, yet neither is listed: the result holds the rates
    // the device probes for, not everything the driver would take.
    EXPECT_EQ(rates, (std::vector<unsigned>{44100, 96000}));

    config->rate = 44100.7;
    unsigned rate = 0;
    ASSERT_TRUE(device->getSampleRate(rate));
    // The fraction is dropped, not rounded: 44100.7 gives 44100, where rounding would give 44101.
    EXPECT_EQ(rate, 44100u);

    EXPECT_FALSE(device->setSampleRate(48000)); // not supported: the driver is not asked to set it
    EXPECT_FALSE(device->setSampleRate(0));
    // Both refusals above must come before the driver's set call, so its counter has not moved.
    EXPECT_EQ(config->setSampleRateCalls, 0);
    EXPECT_TRUE(device->setSampleRate(96000));
    EXPECT_EQ(config->rate, 96000);
}

TEST_F(ASIODeviceTest, ClockSourcesAreNamedInOrderWithTheCurrentOne) {
    config->clockSources = 3;
    config->currentClock = 1;
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    std::vector<std::string> names;
    ASSERT_TRUE(device->getClockSourceNames(names));
    // The order matters because the position of a name is the index that getClockSource returns
    // and setClockSource takes.
    EXPECT_EQ(names, (std::vector<std::string>{"Internal", "S/PDIF", "Word clock"}));
    int index = -1;
    ASSERT_TRUE(device->getClockSource(index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(device->hasClockSources());
    ASSERT_TRUE(device->setClockSource(2));
    ASSERT_TRUE(device->getClockSource(index));
    EXPECT_EQ(index, 2);
    // Index 7 is past the three sources.
    EXPECT_FALSE(device->setClockSource(7));

    config->clockSources = 1;
    // A single source leaves nothing to choose, so it does not count as having clock sources.
    EXPECT_FALSE(device->hasClockSources());
    config->currentClock = 5; // none marked current
    EXPECT_FALSE(device->getClockSource(index));
}

TEST_F(ASIODeviceTest, ChannelNamesComeFromTheDriverAsValidTextInBothDirections) {
    // Bytes 0 to 30 get the letter and byte 31 the X, so the name must stop at 31 characters by
    // length, as no zero byte ends it.
    std::memset(config->outputNames[1], 'o', 31);
    config->outputNames[1][31] = 'X'; // no terminator in the field: 31 bytes are taken
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the final "e" would become part of the escape.
    const char latin1[] = "Entr\xE9"
                          "e";
    std::strcpy(config->inputNames[0], latin1);
    std::strcpy(config->outputNames[0], latin1);
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    std::string name;
    ASSERT_TRUE(device->getOutputChannelName(1, name));
    EXPECT_EQ(name, std::string(31, 'o'));
    std::string in, out;
    ASSERT_TRUE(device->getInputChannelName(0, in));
    ASSERT_TRUE(device->getOutputChannelName(0, out));
    // Both directions must go through the same conversion, whatever it makes of the byte.
    EXPECT_EQ(in, out);
    EXPECT_NE(in, latin1); // the lone 0xE9 byte is not passed on as it is
    // A channel the driver does not have gets the default name.
    std::string fallback;
    // The qualified call goes past the override to the base class, which supplies the expected
    // default name. The return values are compared as well as the names.
    EXPECT_EQ(device->getOutputChannelName(9, name), device->AudioDevice::getOutputChannelName(9, fallback));
    EXPECT_EQ(name, fallback);
}

TEST_F(ASIODeviceTest, TheBlockSizeIsTheDriversAndTheControlPanelReopensTheDevice) {
    // 192 is not a power of two and must come through unchanged.
    config->preferredBlock = 192;
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    unsigned block = 0, minimum = 1, maximum = 1;
    ASSERT_TRUE(device->getBlockSize(block));
    EXPECT_EQ(block, 192u);
    // Even the size already in use is refused, as the device does not let the caller set the block
    // size at all.
    EXPECT_FALSE(device->setBlockSize(block));
    EXPECT_FALSE(device->isBlockSizeAdjustable());
    EXPECT_FALSE(device->getBlockSizeRange(minimum, maximum));
    EXPECT_EQ(minimum + maximum, 0u);
    EXPECT_TRUE(device->hasControlPanel());
    EXPECT_TRUE(device->showControlPanel());
    EXPECT_TRUE(device->isOpen());
    // The device was closed and opened again around the panel. One live object means that the
    // first was released and not merely replaced.
    EXPECT_EQ(config->liveObjects, 1);
}

// Which driver sample types a device starts with: the types the converters read as they are, and
// nothing that would play as byte-swapped noise, at a wrong level or as silence.
TEST_F(ASIODeviceTest, StartTakesOnlySampleTypesTheConvertersReadAsTheyAre) {
    // `bytes` is the size of one sample of a type that starts, and 0 for the types that are
    // refused.
    struct Case {
        int32_t type;
        bool starts;
        uint32_t bytes;
    } cases[] = {
        {16, true, 2},  {17, true, 3},  {18, true, 4},  {19, true, 4},  // least significant byte first
        {0, false, 0},  {1, false, 0},  {2, false, 0},  {3, false, 0},  // most significant byte first
        {4, false, 0},  {20, false, 0},                                 // 64-bit floats
        {8, false, 0},  {9, false, 0},  {10, false, 0}, {11, false, 0}, // 16-24 bits in 32, big-endian
        {24, false, 0}, {25, false, 0}, {26, false, 0}, {27, false, 0}, // 16-24 bits in 32
        {5, false, 0},  {21, false, 0}, {-1, false, 0},
    };
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    // Enabled once for the whole table: the choice of channels has to outlast each stop and each
    // refused start.
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->setInputChannelEnabled(0, true));
    for (bool input : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (input ? "input " : "output ") << c.type);
            // The direction not under test gets a type that starts, 19 for output or 18 for input,
            // so a refusal can only come from the type under test.
            config->outputType = input ? 19 : c.type;
            config->inputType = input ? c.type : 18;
            // The counter runs on through all the cases, so each one compares against its value
            // just before the start.
            const int disposed = config->disposeBuffersCalls;
            EXPECT_EQ(device->start(), c.starts);
            EXPECT_EQ(device->isRunning(), c.starts);
            EXPECT_TRUE(device->isOpen());
            if (c.starts) {
                // sampleBytes follows the output type. In the input pass the output is type 19,
                // hence 4 bytes, even when the input type is 16 with 2 bytes.
                EXPECT_EQ(device->sampleBytes, input ? 4u : c.bytes);
                EXPECT_EQ(device->blockSize, 256u);
                ASSERT_EQ(device->bufferInfos.size(), 2u);
                EXPECT_EQ(device->bufferInfos[0].isInput, 0); // outputs first
                EXPECT_EQ(device->bufferInfos[1].isInput, 1);
                device->stop();
                EXPECT_FALSE(device->isRunning());
            } else {
                // Refused: the driver's buffers are given back and nothing is left bound.
                EXPECT_EQ(config->disposeBuffersCalls, disposed + 1);
                EXPECT_TRUE(device->bufferInfos.empty());
                EXPECT_EQ(device->blockSize, 0u);
                EXPECT_EQ(device->sampleBytes, 0u);
                EXPECT_EQ(device->outputConverter, nullptr);
            }
        }
    // An input type the converters cannot read does not matter while no input is enabled.
    config->outputType = 19;
    // Type 20 was refused as an input type in the table above, with input channel 0 enabled.
    config->inputType = 20;
    ASSERT_TRUE(device->setInputChannelEnabled(0, false));
    EXPECT_TRUE(device->start());
    EXPECT_EQ(device->inputConverter, nullptr);
    device->stop();
    EXPECT_EQ(config->liveObjects, 1);
}

TEST_F(ASIODeviceTest, AStartThatFailsLeavesTheDeviceOpenAndStopped) {
    ASIODevice* device = openDevice();
    ASSERT_NE(device, nullptr);
    // No channel enabled: no buffers to make.
    EXPECT_FALSE(device->start());
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    // The driver now refuses its own start call, which comes after the buffers are made, so they
    // have to be undone.
    config->startAnswer = OV::ZSA::kASIONotPresent;
    EXPECT_FALSE(device->start());
    // Exactly one dispose for two failed starts: the first, with no channel enabled, had no
    // buffers to give back.
    EXPECT_EQ(config->disposeBuffersCalls, 1);
    EXPECT_TRUE(device->isOpen());
    EXPECT_FALSE(device->isRunning());
    EXPECT_FALSE(device->processingEnabled);
    EXPECT_TRUE(device->bufferInfos.empty());
    config->startAnswer = OV::ZSA::kASIOOk;
    // Output channel 0 is still enabled, but the driver no longer has any channels to match it.
    config->outputs = 0;
    config->inputs = 0;
    EXPECT_FALSE(device->start()); // no channels at all
    config->outputs = 2;
    // Outputs alone are enough, as inputs are still 0, and the same device starts after three
    // failures.
    EXPECT_TRUE(device->start());
    EXPECT_FALSE(device->start()); // already running
    device->stop();
    device->stop(); // not running: nothing
    // One stop call in the whole test: neither the failed starts nor the second stop() reached the
    // driver's stop.
    EXPECT_EQ(config->stopCalls, 1);
}

TEST_F(ASIODeviceTest, TheBufferSizeStaysWhileTheBuffersExist) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(config->bufferFrames, 256);
    // The driver changes its preference while buffers of 256 frames exist. The device must go on
    // reporting the size of those buffers, because that is what is being played.
    config->preferredBlock = 512;
    unsigned block = 0;
    ASSERT_TRUE(device->getBlockSize(block));
    EXPECT_EQ(block, 256u);
    unsigned input = 0, output = 0;
    ASSERT_TRUE(device->getLatencies(input, output));
    // 300 - 256 = 44. Taking off the new preference of 512 would give 0.
    EXPECT_EQ(output, 44u); // 300 less the block in use
    device->stop();
    ASSERT_TRUE(device->getBlockSize(block));
    // With the buffers gone, the driver's preference counts again.
    EXPECT_EQ(block, 512u);
}

TEST_F(ASIODeviceTest, NoRateOrClockIsSetWhileRunningAndTheDriverIsNotAsked) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->setSampleRate(44100));
    EXPECT_FALSE(device->setClockSource(0));
    // The device refuses by itself while running. The same rate goes through after stop() and is
    // then the first call the driver sees.
    EXPECT_EQ(config->setSampleRateCalls, 0);
    EXPECT_EQ(config->rate, 48000);
    device->stop();
    EXPECT_TRUE(device->setSampleRate(44100));
    EXPECT_EQ(config->setSampleRateCalls, 1);
}

TEST_F(ASIODeviceTest, ChangingAChannelOfARunningDeviceRebuildsItsBuffers) {
    config->outputs = 4;
    ASIODevice* device = startDevice(3, 2);
    ASSERT_NE(device, nullptr);
    // Three outputs and two inputs make five buffer records.
    EXPECT_EQ(config->bufferRecords, 5);
    ASSERT_TRUE(device->setOutputChannelEnabled(1, false));
    EXPECT_TRUE(device->isRunning());
    // The first start and the rebuild each create buffers once and start the driver once, so both
    // counters reach 2.
    EXPECT_EQ(config->createBuffersCalls, 2);
    EXPECT_EQ(config->startCalls, 2);
    // Pairs of direction and channel number, 0 for output. Output 1 drops out, and output 2 keeps
    // its own number instead of moving up to 1.
    std::vector<std::pair<int, int>> records;
    for (const auto& info : device->bufferInfos)
        records.emplace_back(info.isInput, info.channelNum);
    EXPECT_EQ(records, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 0}, {1, 1}}));
    ASSERT_TRUE(device->setInputChannelEnabled(0, false));
    // The four records left, less input 0.
    EXPECT_EQ(config->bufferRecords, 3);
    // A channel beyond the device's: refused, and the device stays stopped.
    EXPECT_FALSE(device->setOutputChannelEnabled(9, true));
    EXPECT_FALSE(device->isRunning());
    EXPECT_TRUE(device->isOpen());
    // close is ignored while running, but here the device is stopped.
    device->close();
    EXPECT_FALSE(device->isOpen());
}

TEST_F(ASIODeviceTest, CloseIsIgnoredWhileRunning) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    // close() has no result to tell that it was ignored, so isOpen() is asked. The same call takes
    // effect once the device is stopped.
    device->close();
    EXPECT_TRUE(device->isOpen());
    device->stop();
    device->close();
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(config->liveObjects, 0);
}

TEST_F(ASIODeviceTest, TheControlPanelReportsARateItChanged) {
    ASIODevice* device = startDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->showControlPanel());
    // The panel changed nothing, so reopening alone must not be reported as a rate change.
    EXPECT_TRUE(engine.rateChanges.empty());
    EXPECT_TRUE(device->isRunning()); // reopened and started again
    // Plays the part of a user who picks another rate in the driver's panel.
    config->controlPanelHook = [](Config& c) { c.rate = 96000; };
    EXPECT_TRUE(device->showControlPanel());
    // Reported exactly once, with the new rate, although the device is closed and started again on
    // the way.
    EXPECT_EQ(engine.rateChanges, (std::vector<unsigned>{96000}));
    device->stop();
}

} // namespace
