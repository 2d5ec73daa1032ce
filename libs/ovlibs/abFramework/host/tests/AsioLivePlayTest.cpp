// Live play through an ASIO driver as a user would hear it: the test driver module is registered in the
// machine hive, the stored settings name its device and a scripted MIDI input, loading them opens and
// starts the device, and a note played on that input reaches the driver's output halves, which the
// driver's own thread calls the buffer switch for at its block rate and records. The pitch of the last
// second is measured per channel by sox and by our own windowed DFT, and the driver's thread allocates
// nothing while it plays.
#include "HostTestSupport.h"
#include "LivePlaySupport.h"

#include "drivers/asio/ASIODevice_ZSA.h"
#include "drivers/asio/testdriver/TestASIODriverConfig.h"
#include "gp/RegistryKey_GP.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

namespace OV::AB::TEST {
namespace {

constexpr std::size_t rate = 48000;
constexpr const char* classId = "{0dd5a510-7e57-4a51-8000-000000000001}";

class AsioLivePlay : public ::testing::Test {
protected:
    void SetUp() override {
        drainDeviceEvents();
        library = PLATFORM::openLibrary(OV_TEST_ASIO_DRIVER);
        ASSERT_NE(library, nullptr);
        auto get = reinterpret_cast<ZSA::TESTDRIVER::ConfigFunction>(
            PLATFORM::findLibrarySymbol(library, ZSA::TESTDRIVER::kConfigFunctionName));
        ASSERT_NE(get, nullptr);
        config = get();
        config->~Config();
        new (config) ZSA::TESTDRIVER::Config;
        config->inputs = 0;
        config->outputs = 2;
        config->outputType = 19; // 32-bit floats
        config->preferredBlock = 256;
        for (auto& played : config->played)
            played.reserve(8 * rate * sizeof(float));

        // The driver as an installer registers it: its sub-key, class id and module path.
        const int32_t flags = GP::RegistryKey::kCreate | GP::RegistryKey::kMachineRoot;
        GP::RegistryKey entry;
        ASSERT_TRUE(entry.open("SOFTWARE\\ASIO\\Halvion Test ASIO", flags));
        ASSERT_TRUE(entry.writeString("CLSID", classId));
        ASSERT_TRUE(entry.writeString("Description", "Halvion Test ASIO"));
        GP::RegistryKey server;
        ASSERT_TRUE(
            server.open("Software\\Classes\\CLSID\\" + std::string(classId) + "\\InprocServer32", flags));
        ASSERT_TRUE(server.writeString("", OV_TEST_ASIO_DRIVER));

        ASSERT_TRUE(GP::Registry::init("Halvion"));
        ports = prepareLivePlayHost(host, "ASIO Halvion Test ASIO", 48000, synth);
        ASSERT_TRUE(host.init());
        drainDeviceEvents();
    }
    void TearDown() override {
        host.exit();
        drainDeviceEvents();
        GP::Registry::terminate();
        if (library) PLATFORM::closeLibrary(library);
    }

    RegistryTestTools::TestHives hives;
    TESTING::TempFolder folder{"asio-live"};
    PLATFORM::LibraryHandle library{};
    ZSA::TESTDRIVER::Config* config = nullptr;
    InterfaceZSA host{0, 2};
    std::shared_ptr<PLATFORM::ScriptedMidiPorts> ports;
    CountingInstrument* synth = nullptr;
};

TEST_F(AsioLivePlay, ANotePlayedOnTheStoredPortSoundsAtItsPitchInTheDriversOutputHalves) {
    ASSERT_TRUE(host.loadAudioSettings());
    ASSERT_NE(host.currentDevice, nullptr) << "no device open: is the test driver listed?";
    ZSA::AudioDevice* current = host.currentDevice->getDevice();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getName(), "Halvion Test ASIO");
    ASSERT_NE(dynamic_cast<ZSA::ASIODevice*>(current), nullptr);
    EXPECT_EQ(current->getDriver()->getName(), "ASIO");
    EXPECT_TRUE(current->isRunning());

    // A4 (key 69), held for two seconds of buffer switches.
    const int twoSeconds = int((2 * rate + 255) / 256);
    ports->sendShort(0, 0x7F4590);
    ports->flush();
    synth->armed.store(true);
    const int first = config->bufferSwitches.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (config->bufferSwitches.load() < first + twoSeconds && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    synth->armed.store(false);
    config->recording.store(false);
    const int last = config->bufferSwitches.load();
    while (config->bufferSwitches.load() < last + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.currentDevice->stop();
    host.currentDevice->close();
    ports->sendShort(0, 0x004580);
    ports->flush();

    EXPECT_GT(synth->blocks.load(), 50);
    EXPECT_FALSE(synth->otherThread.load());
    EXPECT_EQ(synth->lastCount.load(), synth->firstCount.load()) << "the buffer switch allocated";
    EXPECT_EQ(config->outputReadyCalls.load(), config->bufferSwitches.load());

    // The last second of each output, interleaved for sox as a two-channel raw file.
    const std::vector<uint8_t>& left = config->played[0];
    const std::vector<uint8_t>& right = config->played[1];
    ASSERT_EQ(left.size(), right.size());
    ASSERT_GE(left.size(), 2 * rate * sizeof(float));
    const std::size_t from = left.size() / sizeof(float) - rate;
    std::vector<float> x[2];
    std::vector<float> interleaved;
    for (std::size_t f = 0; f < rate; ++f)
        for (int c = 0; c < 2; ++c) {
            float v;
            std::memcpy(&v, (c == 0 ? left : right).data() + (from + f) * sizeof(float), sizeof v);
            x[c].push_back(v);
            interleaved.push_back(v);
        }
    const std::string raw = (folder / "last-second.f32").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(interleaved.data()),
               std::streamsize(interleaved.size() * sizeof(float)));
    for (int channel = 1; channel <= 2; ++channel) {
        SCOPED_TRACE(channel);
        double energy = 0.0;
        for (float v : x[channel - 1])
            energy += double(v) * v;
        ASSERT_GT(std::sqrt(energy / double(rate)), 0.01) << "silent";
        std::string text;
        std::smatch match;
        ASSERT_TRUE(soxRoughFrequency("-t raw -e floating-point -b 32 -c 2 -r 48000 '" + raw + "'", channel,
                                      text, match))
            << text;
        EXPECT_NEAR(std::stod(match[1]), 440.0, 440.0 * 0.015) << text;
        const double measured = peakFrequency(x[channel - 1], 48000.0, 400.0, 480.0);
        EXPECT_NEAR(measured, 440.0, 0.44);
        std::printf("channel %d: sox rough frequency %s Hz, DFT peak %.3f Hz, rms %.3f\n", channel,
                    match[1].str().c_str(), measured, std::sqrt(energy / double(rate)));
    }
}

} // namespace
} // namespace OV::AB::TEST
