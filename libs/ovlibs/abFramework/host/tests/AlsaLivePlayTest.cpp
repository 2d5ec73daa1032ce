// Live play through ALSA as a user would hear it: the stored settings name the shared WASAPI device on
// ALSA's `default` and a scripted MIDI input, loading them opens and starts the device, and a note played
// on that input reaches what `default` plays. The test's own asoundrc makes `default` a raw file over the
// null PCM, so no card is opened; the pitch of the file's last second is measured per channel by sox and
// by our own windowed DFT, and the audio thread allocates nothing while it plays.
#include "HostTestSupport.h"
#include "LivePlaySupport.h"

#include "drivers/wasapi/WASAPIDevice_ZSA.h"
#include "testing/AlsaFilePcm.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace OV::AB::TEST {
namespace {

constexpr std::size_t frameBytes = 2 * sizeof(float);
constexpr std::size_t rate = 48000;

class AlsaLivePlay : public ::testing::Test {
protected:
    void SetUp() override {
        drainDeviceEvents();
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        ports = prepareLivePlayHost(host, "WASAPI (Shared Mode) Halvion Test File", 48000, synth);
        ASSERT_TRUE(host.init());
        drainDeviceEvents();
    }
    void TearDown() override {
        host.exit();
        drainDeviceEvents();
        GP::Registry::terminate();
    }
    std::size_t playedBytes() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(pcm.output(), error);
        return error ? 0 : std::size_t(size);
    }

    TESTING::AlsaFilePcm pcm{{}, "Halvion Test File"};
    RegistryTestTools::TestHives hives;
    TESTING::TempFolder folder{"alsa-live"};
    InterfaceZSA host{0, 2};
    std::shared_ptr<PLATFORM::ScriptedMidiPorts> ports;
    CountingInstrument* synth = nullptr;
};

TEST_F(AlsaLivePlay, ANotePlayedOnTheStoredPortSoundsAtItsPitchInWhatDefaultPlays) {
    ASSERT_TRUE(host.loadAudioSettings());
    ZSA::AudioDevice* current = host.currentDevice->getDevice();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getName(), "Halvion Test File");
    ASSERT_NE(dynamic_cast<ZSA::WASAPIDevice*>(current), nullptr);
    EXPECT_EQ(current->getDriver()->getName(), "WASAPI (Shared Mode)");
    EXPECT_TRUE(current->isRunning());
    LockedMidiDevice* record = host.midiPorts.load();
    while (record && record->getDisplayName() != "WinMidi Input Keys")
        record = record->next.load();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->getDevice(), nullptr);
    EXPECT_TRUE(record->getDevice()->isStarted());

    // A4 (key 69), held until `default` has played two more seconds (the null PCM takes them as fast as
    // they come).
    const std::size_t before = playedBytes();
    ports->sendShort(0, 0x7F4590);
    ports->flush();
    synth->armed.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (playedBytes() < before + 2 * rate * frameBytes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    synth->armed.store(false);
    host.currentDevice->stop();
    host.currentDevice->close();
    ports->sendShort(0, 0x004580);
    ports->flush();

    EXPECT_GT(synth->blocks.load(), 50);
    EXPECT_FALSE(synth->otherThread.load());
    EXPECT_EQ(synth->lastCount.load(), synth->firstCount.load());

    const std::vector<uint8_t> played = pcm.played();
    ASSERT_GE(played.size(), before + 2 * rate * frameBytes);
    const std::size_t lastSecond = played.size() / frameBytes * frameBytes - rate * frameBytes;
    const std::string raw = (folder / "last-second.f32").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(played.data() + lastSecond), std::streamsize(rate * frameBytes));
    for (int channel = 1; channel <= 2; ++channel) {
        SCOPED_TRACE(channel);
        std::vector<float> x(rate);
        double energy = 0.0;
        for (std::size_t f = 0; f < rate; ++f) {
            std::memcpy(&x[f], &played[lastSecond + f * frameBytes + std::size_t(channel - 1) * 4], 4);
            energy += double(x[f]) * x[f];
        }
        ASSERT_GT(std::sqrt(energy / double(rate)), 0.01) << "silent";
        std::string text;
        std::smatch match;
        ASSERT_TRUE(soxRoughFrequency("-t raw -e floating-point -b 32 -c 2 -r 48000 '" + raw + "'", channel,
                                      text, match))
            << text;
        EXPECT_NEAR(std::stod(match[1]), 440.0, 440.0 * 0.015) << text;
        const double measured = peakFrequency(x, 48000.0, 400.0, 480.0);
        EXPECT_NEAR(measured, 440.0, 0.44);
        std::printf("channel %d: sox rough frequency %s Hz, DFT peak %.3f Hz, rms %.3f\n", channel,
                    match[1].str().c_str(), measured, std::sqrt(energy / double(rate)));
    }
}

} // namespace
} // namespace OV::AB::TEST
