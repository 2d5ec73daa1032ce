// What the ASIO tests share: an engine that records what the devices tell it and what a block brings,
// and a fixture over the test driver module with its registry hives, its configuration reset to the
// defaults, and the driver's own thread off (the tests call the callbacks themselves).
#pragma once

#include "drivers/AudioEngine_ZSA.h"
#include "drivers/asio/ASIODevice_ZSA.h"
#include "drivers/asio/ASIODriver_ZSA.h"
#include "drivers/asio/testdriver/TestASIODriverConfig.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "gp/RegistryKey_GP.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TempFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace OV::ZSA::TEST {

inline constexpr const char* kTestClassId = "{0dd5a510-7e57-4a51-8000-000000000001}";

// Records each block's times and its first input samples, and fills every output channel c with
// outputSample(c, frame). Blocks come on the thread that calls the buffer switch.
class ListingEngine : public AudioEngine {
public:
    static float outputSample(unsigned channel, unsigned frame) {
        return (channel == 0 ? 1.0f : -1.0f) * float(frame % 64) / 128.0f;
    }
    ~ListingEngine() override { destroyDrivers(); }
    void processAudio(AudioDevice*, const OV::AB::AudioBlock& input, int64_t inputTimeUs,
                      OV::AB::AudioBlock& output, int64_t outputTimeUs) override {
        ++blocks;
        inputTime = inputTimeUs;
        outputTime = outputTimeUs;
        frames = input.frameCount();
        for (unsigned c = 0; c < 2; ++c)
            firstInputs[c] = c < input.channelCount() && input.channel(c) ? input.channel(c)[1] : -9.0f;
        for (unsigned c = 0; c < output.channelCount(); ++c)
            if (float* samples = output.channel(c))
                for (unsigned f = 0; f < output.frameCount(); ++f)
                    samples[f] = outputSample(c, f);
    }
    void sysExReceived(MidiDevice*, const OV::AB::MidiSysExEventPtr&) override {}
    void midiEventReceived(MidiDevice*, const OV::AB::MidiEvent&) override {}
    void sampleRateChanged(AudioDevice*, unsigned rate) override { rateChanges.push_back(rate); }
    void blockSizeChanged(AudioDevice*, unsigned size) override { blockChanges.push_back(size); }
    void audioDeviceAdded(AudioDevice* d) override { added.push_back(d->getName()); }
    void audioDeviceRemoved(AudioDevice*) override {}
    void midiDeviceAdded(MidiDevice*) override {}
    void midiDeviceRemoved(MidiDevice*) override {}
    bool getNumOutputChannels(int& n) override { return n = 2, true; }
    bool getNumInputChannels(int& n) override { return n = 0, true; }
    bool getOutputChannelName(unsigned, std::string&) override { return false; }
    bool getInputChannelName(unsigned, std::string&) override { return false; }

    std::vector<std::string> added;
    std::vector<unsigned> rateChanges;
    std::vector<unsigned> blockChanges;
    int blocks = 0;
    int64_t inputTime = 0;
    int64_t outputTime = 0;
    unsigned frames = 0;
    float firstInputs[2] = {};
};

class ASIORig : public ::testing::Test {
protected:
    ASIORig() : hives_("asio-device-hive"), library_(OV::PLATFORM::openLibrary(OV_TEST_ASIO_DRIVER)) {
        setenv("OV_REGISTRY_MACHINE", (hives_.path() / "machine.db").c_str(), 1);
        setenv("OV_REGISTRY_USER", (hives_.path() / "user.db").c_str(), 1);
        // The devices' messages post to their own targets through the queue of the Qt application;
        // the tests deliver what was posted.
        static int argc = 1;
        static char name[] = "drivers_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        UIA::createAsyncEventWindow(false);
        auto get = reinterpret_cast<TESTDRIVER::ConfigFunction>(
            OV::PLATFORM::findLibrarySymbol(library_, TESTDRIVER::kConfigFunctionName));
        config = get();
        // The module's configuration outlives a test when the tests share a process: back to its defaults.
        config->~Config();
        new (config) TESTDRIVER::Config;
        config->ownThread = false;
    }
    ~ASIORig() override {
        driver.reset();
        UIA::destroyAsyncEventWindow();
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
    // The device of a registered "Card", opened; null when the driver did not list it, and a test that
    // needs one asserts it got it before it uses it.
    ASIODevice* openDevice() {
        registerDriver("Card");
        auto* device = static_cast<ASIODevice*>(makeDriver().findDevice(0));
        if (!device) {
            ADD_FAILURE() << "the test driver is not listed: is its module's folder closed to others?";
            return nullptr;
        }
        EXPECT_TRUE(device->open());
        return device;
    }
    // Opened with the first `outputs` outputs and `inputs` inputs enabled, then started; null as above.
    ASIODevice* startDevice(unsigned outputs = 2, unsigned inputs = 0) {
        ASIODevice* device = openDevice();
        if (!device) return nullptr;
        for (unsigned c = 0; c < outputs; ++c)
            EXPECT_TRUE(device->setOutputChannelEnabled(c, true));
        for (unsigned c = 0; c < inputs; ++c)
            EXPECT_TRUE(device->setInputChannelEnabled(c, true));
        EXPECT_TRUE(device->start());
        return device;
    }
    // Delivers the events the devices posted.
    static uint32_t deliverPosted() { return UIA::DETAIL::drainAsyncEvents(UIA::asyncEventQueueCapacity); }

    OV::TESTING::TempFolder hives_;
    OV::PLATFORM::LibraryHandle library_;
    TESTDRIVER::Config* config = nullptr;
    ListingEngine engine;
    std::unique_ptr<ASIODriver> driver;
};

} // namespace OV::ZSA::TEST
