// The product's instrument played as a user plays it: the stored settings name the shared audio device
// on ALSA's `default` and a scripted MIDI input; A4 played on that input goes through the host into the
// instrument's initial sound and out to `default`, which the test's own asoundrc makes a raw file over
// the null PCM. sox measures the pitch of each channel of the last second.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/host/InterfaceZSA_AB.h"
#include "abFramework/host/LockedMidiDevice_AB.h"
#include "abFramework/host/tests/LivePlaySupport.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "testing/AlsaFilePcm.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace OV::HALVION::TESTS {
namespace {

// One interleaved stereo frame of 32-bit floats is 8 bytes, so a second is 384000 bytes. The sox
// arguments in the test spell out the same layout and rate by hand and have to change together
// with these two.
constexpr std::size_t frameBytes = 2 * sizeof(float);
constexpr std::size_t rate = 48000;

class AlsaPlay : public OV::SND::TESTS::InstrumentFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(loadStaticTables(buildShareFolder() / "Orvalis" / "Halvion"));
    }

    void SetUp() override {
        InstrumentFixture::SetUp();
        drain();
        // These settings have to be stored before loadAudioSettings reads them. The device text
        // ends in the description given to pcm below, and "Keys" must match the port added to the
        // scripted ports.
        OV::GP::Registry::writeString("AB2 AudioDevice", "WASAPI (Shared Mode) Halvion Test File", 0);
        OV::GP::Registry::writeUInt("AB2 AudioSampleRate", rate, 0);
        OV::GP::Registry::writeString("AB2 MidiDevice0 Name", "Keys", 0);
        OV::GP::Registry::writeString("AB2 MidiDevice0 UID", "WinMidi Input Keys", 0);
        OV::GP::Registry::writeUInt("AB2 MidiDevice0 PortID", 1, 0);
        OV::GP::Registry::writeInt("AB2 MidiDevice0 Type", OV::AB::LockedMidiDevice::typeInput, 0);
        ports = std::make_shared<OV::PLATFORM::ScriptedMidiPorts>();
        ports->addPort(OV::PLATFORM::MidiDirection::input, "Keys");
        audioHost.midiDrivers.push_back(std::make_unique<OV::ZSA::WinMidiDriver>(&audioHost, ports));
        synth = new HalvionInstrument(&audioHost);
        audioHost.instrument = synth;
        ASSERT_TRUE(audioHost.init());
        drain();
    }
    void TearDown() override {
        // The host ends and deletes the instrument.
        audioHost.exit();
        // Runs what was posted up to the end of exit while the fixture still stands. From here on
        // synth dangles.
        drain();
        InstrumentFixture::TearDown();
    }
    static void drain() {
        // Repeats until a pass handles nothing, so events posted by the handled ones run too.
        while (OV::UIA::DETAIL::drainAsyncEvents(OV::UIA::asyncEventQueueCapacity) > 0) {
        }
    }
    std::size_t playedBytes() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(pcm.output(), error);
        return error ? 0 : std::size_t(size);
    }

    // Declared before audioHost, so it is constructed first and destroyed last: `default` leads to
    // the raw file for the host's whole life.
    OV::TESTING::AlsaFilePcm pcm{{}, "Halvion Test File"};
    OV::AB::InterfaceZSA audioHost{0, 2};
    std::shared_ptr<OV::PLATFORM::ScriptedMidiPorts> ports;
    HalvionInstrument* synth = nullptr;
};

TEST_F(AlsaPlay, A4OnTheStoredPortSoundsAt440HzInWhatDefaultPlays) {
    ASSERT_TRUE(audioHost.loadAudioSettings());
    OV::ZSA::AudioDevice* current = audioHost.currentDevice->getDevice();
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(current->isRunning());
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*synth).sampleRate, float(rate));
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*synth).blockSize, 16);

    // The device already runs, so the file may hold frames from before the note; the wait counts
    // from here.
    const std::size_t before = playedBytes();
    // The status is the low byte: 0x90 is note on, 0x45 is note 69 (A4), 0x7F the velocity.
    ports->sendShort(0, 0x7F4590);
    ports->flush();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for two more seconds of sound, 768000 bytes, of which only the last is measured, so
    // the note's attack stays out. The deadline turns a stalled device into a failed size check
    // instead of a hang.
    while (playedBytes() < before + 2 * rate * frameBytes && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The device closes before the note off goes out, so the file has stopped growing and no
    // release reaches the measured second.
    audioHost.currentDevice->stop();
    audioHost.currentDevice->close();
    ports->sendShort(0, 0x004580);
    ports->flush();

    const std::vector<uint8_t> played = pcm.played();
    ASSERT_GE(played.size(), before + 2 * rate * frameBytes);
    // Rounds down to whole frames, then steps back one second: 800005 bytes give 800000 - 384000 =
    // 416000. The size check above keeps this from wrapping below zero.
    const std::size_t lastSecond = played.size() / frameBytes * frameBytes - rate * frameBytes;
    const std::string raw = (folder / "last-second.f32").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(played.data() + lastSecond), std::streamsize(rate * frameBytes));
    for (int channel = 1; channel <= 2; ++channel) {
        SCOPED_TRACE(channel);
        double energy = 0.0;
        for (std::size_t f = 0; f < rate; ++f) {
            float x = 0.0f;
            std::memcpy(&x, &played[lastSecond + f * frameBytes + std::size_t(channel - 1) * 4], 4);
            energy += double(x) * x;
        }
        ASSERT_GT(std::sqrt(energy / double(rate)), 0.001) << "silent";
        std::string text;
        std::smatch match;
        ASSERT_TRUE(OV::AB::TEST::soxRoughFrequency(
            "-t raw -e floating-point -b 32 -c 2 -r 48000 '" + raw + "'", channel, text, match))
            << text;
        // Two percent is 8.8 Hz, while the next semitone up lies about 26 Hz away, so a wrong note
        // fails.
        EXPECT_NEAR(std::stod(match[1]), 440.0, 440.0 * 0.02) << text;
        std::printf("channel %d: sox rough frequency %s Hz, rms %.4f\n", channel, match[1].str().c_str(),
                    std::sqrt(energy / double(rate)));
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
