// The ASIO driver and its devices over the test driver module: the devices listed, the slots taken by open
// devices, and what the device makes of the driver's channels, rates, clock sources and latencies.
#include "drivers/AudioEngine_ZSA.h"
#include "drivers/asio/ASIODevice_ZSA.h"
#include "drivers/asio/ASIODriver_ZSA.h"
#include "drivers/asio/testdriver/TestASIODriverConfig.h"
#include "gp/RegistryKey_GP.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using OV::ZSA::ASIODevice;
using OV::ZSA::ASIODriver;
using OV::ZSA::TESTDRIVER::Config;

constexpr const char* kTestClassId = "{0dd5a510-7e57-4a51-8000-000000000001}";

class ListingEngine : public OV::ZSA::AudioEngine {
public:
    ~ListingEngine() override { destroyDrivers(); }
    void processAudio(OV::ZSA::AudioDevice*, const OV::AB::AudioBlock&, int64_t, OV::AB::AudioBlock&,
                      int64_t) override {}
    void sysExReceived(OV::ZSA::MidiDevice*, const OV::AB::MidiSysExEventPtr&) override {}
    void midiEventReceived(OV::ZSA::MidiDevice*, const OV::AB::MidiEvent&) override {}
    void sampleRateChanged(OV::ZSA::AudioDevice*, unsigned) override {}
    void blockSizeChanged(OV::ZSA::AudioDevice*, unsigned) override {}
    void audioDeviceAdded(OV::ZSA::AudioDevice* d) override { added.push_back(d->getName()); }
    void audioDeviceRemoved(OV::ZSA::AudioDevice*) override {}
    void midiDeviceAdded(OV::ZSA::MidiDevice*) override {}
    void midiDeviceRemoved(OV::ZSA::MidiDevice*) override {}
    bool getNumOutputChannels(int& n) override { return n = 2, true; }
    bool getNumInputChannels(int& n) override { return n = 0, true; }
    bool getOutputChannelName(unsigned, std::string&) override { return false; }
    bool getInputChannelName(unsigned, std::string&) override { return false; }
    std::vector<std::string> added;
};

class ASIODeviceTest : public ::testing::Test {
protected:
    ASIODeviceTest() : hives_("asio-device-hive"), library_(OV::PLATFORM::openLibrary(OV_TEST_ASIO_DRIVER)) {
        setenv("OV_REGISTRY_MACHINE", (hives_.path() / "machine.db").c_str(), 1);
        setenv("OV_REGISTRY_USER", (hives_.path() / "user.db").c_str(), 1);
        auto get = reinterpret_cast<OV::ZSA::TESTDRIVER::ConfigFunction>(
            OV::PLATFORM::findLibrarySymbol(library_, OV::ZSA::TESTDRIVER::kConfigFunctionName));
        config = get();
        // The module's configuration outlives a test when the tests share a process: back to its defaults.
        config->~Config();
        new (config) Config;
    }
    ~ASIODeviceTest() override {
        driver.reset();
        OV::PLATFORM::closeLibrary(library_);
        unsetenv("OV_REGISTRY_MACHINE");
        unsetenv("OV_REGISTRY_USER");
    }
    static void registerDriver(const std::string& subKey, const std::string& description = {}) {
        OV::GP::RegistryKey k;
        const int32_t flags = OV::GP::RegistryKey::kCreate | OV::GP::RegistryKey::kMachineRoot;
        ASSERT_TRUE(k.open("SOFTWARE\\ASIO\\" + subKey, flags));
        ASSERT_TRUE(k.writeString("CLSID", kTestClassId));
        ASSERT_TRUE(k.writeString("Description", description.empty() ? subKey : description));
        OV::GP::RegistryKey c;
        ASSERT_TRUE(
            c.open("Software\\Classes\\CLSID\\" + std::string(kTestClassId) + "\\InprocServer32", flags));
        ASSERT_TRUE(c.writeString("", OV_TEST_ASIO_DRIVER));
    }
    // The driver over what is registered, with its devices listed.
    ASIODriver& makeDriver() {
        driver = std::make_unique<ASIODriver>(&engine);
        EXPECT_TRUE(driver->initialize());
        return *driver;
    }
    ASIODevice& openDevice() {
        registerDriver("Card");
        auto* device = static_cast<ASIODevice*>(makeDriver().findDevice(0));
        EXPECT_NE(device, nullptr);
        EXPECT_TRUE(device->open());
        return *device;
    }

    OV::TESTING::TempFolder hives_;
    OV::PLATFORM::LibraryHandle library_;
    Config* config = nullptr;
    ListingEngine engine;
    std::unique_ptr<ASIODriver> driver;
};

TEST_F(ASIODeviceTest, TheEngineCreatesASIOFirst) {
    ListingEngine withDrivers;
    withDrivers.initDrivers();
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
    EXPECT_EQ(asio.registryList.count(), 4);
    EXPECT_EQ(engine.added, (std::vector<std::string>{"ASIO DirectX Full Duplex Driver 2",
                                                      "asio directx full duplex driver", "Card"}));
    EXPECT_EQ(asio.findDevice(0), nullptr);
    EXPECT_NE(asio.findDevice(3), nullptr);
}

TEST_F(ASIODeviceTest, OpenTakesTheDriverObjectAndASlotAndCloseGivesThemBack) {
    std::vector<std::string> names;
    for (int i = 0; i < ASIODevice::kCallbackSlots + 1; ++i)
        registerDriver("Card " + std::string(1, static_cast<char>('A' + i)));
    auto& asio = makeDriver();
    ASSERT_EQ(asio.deviceCount(), 17u);
    std::vector<ASIODevice*> devices;
    for (int id = 0; id < 17; ++id)
        devices.push_back(static_cast<ASIODevice*>(asio.findDevice(id)));
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(devices[i]->open()) << i;
        EXPECT_EQ(ASIODevice::slotDevice(devices[i]->callbackSlot), devices[i]);
    }
    EXPECT_FALSE(devices[0]->open()); // already open
    EXPECT_EQ(config->liveObjects, 16);
    EXPECT_FALSE(devices[16]->open()); // no slot left
    EXPECT_EQ(devices[16]->callbackSlot, -1);
    EXPECT_EQ(config->liveObjects, 16);

    const int32_t freed = devices[5]->callbackSlot;
    devices[5]->close();
    EXPECT_FALSE(devices[5]->isOpen());
    EXPECT_EQ(ASIODevice::slotDevice(freed), nullptr);
    EXPECT_EQ(config->liveObjects, 15);
    ASSERT_TRUE(devices[16]->open());
    EXPECT_EQ(devices[16]->callbackSlot, freed);
    for (auto* d : devices)
        d->close();
    EXPECT_EQ(config->liveObjects, 0);
}

TEST_F(ASIODeviceTest, ADriverThatRefusesInitIsReleasedAndItsSlotFreed) {
    registerDriver("Card");
    config->initAnswer = 0;
    auto* device = static_cast<ASIODevice*>(makeDriver().findDevice(0));
    EXPECT_FALSE(device->open());
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->callbackSlot, -1);
    EXPECT_EQ(config->liveObjects, 0);
    config->initAnswer = 1;
    EXPECT_TRUE(device->open());
}

TEST_F(ASIODeviceTest, AClosedDeviceAnswersNothing) {
    registerDriver("Card");
    auto* device = static_cast<ASIODevice*>(makeDriver().findDevice(0));
    unsigned n = 1, rate = 0, block = 1;
    EXPECT_EQ(device->getName(), "Card");
    EXPECT_FALSE(device->getNumOutputChannels(n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(device->getSampleRate(rate));
    EXPECT_EQ(rate, 48000u);
    EXPECT_FALSE(device->getBlockSize(block));
    EXPECT_EQ(block, 0u);
    EXPECT_FALSE(device->setSampleRate(48000));
    EXPECT_FALSE(device->showControlPanel());
    device->close();
    device->stop();
}

TEST_F(ASIODeviceTest, ChannelCountsAreCappedAndNegativeCountsFail) {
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
    auto& device = openDevice();
    for (const auto& c : cases) {
        config->inputs = c.inputs;
        config->outputs = c.outputs;
        config->channelsAnswer = c.answer;
        unsigned in = 99, out = 99;
        EXPECT_EQ(device.getNumInputChannels(in), c.inputsOk) << c.inputs;
        EXPECT_EQ(in, c.expectedInputs) << c.inputs;
        EXPECT_EQ(device.getNumOutputChannels(out), c.outputsOk) << c.outputs;
        EXPECT_EQ(out, c.expectedOutputs) << c.outputs;
    }
}

TEST_F(ASIODeviceTest, LatenciesSubtractTheBlockFromTheOutputOnly) {
    struct Case {
        int32_t input, output;
        unsigned block;
        unsigned expectedInput, expectedOutput, expectedOutputLatency;
    } cases[] = {
        {300, 300, 256, 300, 44, 300},
        {-5, 100, 256, 0, 0, 100},
        {64, -1, 128, 64, 0, 0},
    };
    auto& device = openDevice();
    for (const auto& c : cases) {
        config->inputLatency = c.input;
        config->outputLatency = c.output;
        config->preferredBlock = static_cast<int32_t>(c.block);
        unsigned in = 0, out = 0, outputLatency = 0;
        ASSERT_TRUE(device.getLatencies(in, out));
        EXPECT_EQ(in, c.expectedInput) << c.input;
        EXPECT_EQ(out, c.expectedOutput) << c.output;
        ASSERT_TRUE(device.getOutputLatency(outputLatency));
        EXPECT_EQ(outputLatency, c.expectedOutputLatency) << c.output;
    }
    config->latenciesAnswer = OV::ZSA::kASIONotPresent;
    unsigned in = 1, out = 1;
    EXPECT_FALSE(device.getLatencies(in, out));
    EXPECT_EQ(in + out, 0u);
}

TEST_F(ASIODeviceTest, RatesAreProbedCutAndSetOnlyWhenSupported) {
    config->supportedRates[0] = 44100;
    config->supportedRates[1] = 96000;
    config->supportedRates[2] = 44100.7;
    config->supportedRates[3] = 8000;
    auto& device = openDevice();
    std::vector<unsigned> rates{1, 2, 3};
    ASSERT_TRUE(device.getSupportedSampleRates(rates));
    EXPECT_EQ(rates, (std::vector<unsigned>{44100, 96000}));

    config->rate = 44100.7;
    unsigned rate = 0;
    ASSERT_TRUE(device.getSampleRate(rate));
    EXPECT_EQ(rate, 44100u);

    EXPECT_FALSE(device.setSampleRate(48000)); // not supported: the driver is not asked to set it
    EXPECT_FALSE(device.setSampleRate(0));
    EXPECT_EQ(config->setSampleRateCalls, 0);
    EXPECT_TRUE(device.setSampleRate(96000));
    EXPECT_EQ(config->rate, 96000);
}

TEST_F(ASIODeviceTest, ClockSourcesAreNamedInOrderWithTheCurrentOne) {
    config->clockSources = 3;
    config->currentClock = 1;
    auto& device = openDevice();
    std::vector<std::string> names;
    ASSERT_TRUE(device.getClockSourceNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"Internal", "S/PDIF", "Word clock"}));
    int index = -1;
    ASSERT_TRUE(device.getClockSource(index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(device.hasClockSources());
    ASSERT_TRUE(device.setClockSource(2));
    ASSERT_TRUE(device.getClockSource(index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(device.setClockSource(7));

    config->clockSources = 1;
    EXPECT_FALSE(device.hasClockSources());
    config->currentClock = 5; // none marked current
    EXPECT_FALSE(device.getClockSource(index));
}

TEST_F(ASIODeviceTest, ChannelNamesComeFromTheDriverAsValidTextInBothDirections) {
    std::memset(config->outputNames[1], 'o', 31);
    config->outputNames[1][31] = 'X'; // no terminator in the field: 31 bytes are taken
    const char latin1[] = "Entr\xE9"
                          "e";
    std::strcpy(config->inputNames[0], latin1);
    std::strcpy(config->outputNames[0], latin1);
    auto& device = openDevice();
    std::string name;
    ASSERT_TRUE(device.getOutputChannelName(1, name));
    EXPECT_EQ(name, std::string(31, 'o'));
    std::string in, out;
    ASSERT_TRUE(device.getInputChannelName(0, in));
    ASSERT_TRUE(device.getOutputChannelName(0, out));
    EXPECT_EQ(in, out);
    EXPECT_NE(in, latin1); // the lone 0xE9 byte is not passed on as it is
    // A channel the driver does not have gets the default name.
    std::string fallback;
    EXPECT_EQ(device.getOutputChannelName(9, name), device.AudioDevice::getOutputChannelName(9, fallback));
    EXPECT_EQ(name, fallback);
}

TEST_F(ASIODeviceTest, TheBlockSizeIsTheDriversAndTheControlPanelReopensTheDevice) {
    config->preferredBlock = 192;
    auto& device = openDevice();
    unsigned block = 0, minimum = 1, maximum = 1;
    ASSERT_TRUE(device.getBlockSize(block));
    EXPECT_EQ(block, 192u);
    EXPECT_FALSE(device.setBlockSize(block));
    EXPECT_FALSE(device.isBlockSizeAdjustable());
    EXPECT_FALSE(device.getBlockSizeRange(minimum, maximum));
    EXPECT_EQ(minimum + maximum, 0u);
    EXPECT_TRUE(device.hasControlPanel());
    EXPECT_TRUE(device.showControlPanel());
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(config->liveObjects, 1);
}

} // namespace
