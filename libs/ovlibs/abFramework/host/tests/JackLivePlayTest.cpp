// Live play through JACK as a user would hear it: the stored settings name the JACK device and a scripted
// MIDI input, loading them opens and starts the device, and a note played on that input sounds on the
// host's two JACK ports. Recorded with jack_rec; the pitch measured per channel by sox and by our own
// windowed DFT; the process thread allocates nothing while it plays.
#include "JackHostSupport.h"
#include "LivePlaySupport.h"

#include "testing/TempFolder.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <regex>
#include <thread>

namespace OV::AB::TEST {
namespace {

class JackLivePlay : public JackHostFixture {
protected:
    void prepareHost() override {
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        ports = prepareLivePlayHost(host, "Jack Audio only (no timeline sync)", 0, synth);
    }
    void TearDown() override {
        JackHostFixture::TearDown();
        GP::Registry::terminate();
    }

    RegistryTestTools::TestHives hives;
    TESTING::TempFolder folder{"jack-live"};
    std::shared_ptr<PLATFORM::ScriptedMidiPorts> ports;
    CountingInstrument* synth = nullptr;
};

TEST_F(JackLivePlay, ANotePlayedOnTheStoredPortSoundsAtItsPitchOnBothPorts) {
    ASSERT_TRUE(host.loadAudioSettings());
    ZSA::AudioDevice* current = host.currentDevice->getDevice();
    ASSERT_EQ(current, device(plainName));
    EXPECT_TRUE(current->isRunning());
    // The stored port is the host's MIDI port, running.
    LockedMidiDevice* record = host.midiPorts.load();
    while (record && record->getDisplayName() != "WinMidi Input Keys")
        record = record->next.load();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->getDevice(), nullptr);
    EXPECT_TRUE(record->getDevice()->isStarted());
    EXPECT_EQ(record->getPortId(), 1);

    const std::string left = "Orvalis:Out 1 - Halvion 1 L", right = "Orvalis:Out 2 - Halvion 1 R";
    std::string listed;
    server.run("jack_lsp", &listed);
    ASSERT_NE(listed.find(left + "\n"), std::string::npos) << listed;
    ASSERT_NE(listed.find(right + "\n"), std::string::npos) << listed;

    // A4 (key 69), held while both ports are recorded for 2 s.
    ports->sendShort(0, 0x7F4590);
    ports->flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    synth->armed.store(true);
    const std::string wav = (folder / "live.wav").string(), raw = (folder / "live.f32").string();
    ASSERT_EQ(server.run("jack_rec -f '" + wav + "' -d 2 -b 32 '" + left + "' '" + right + "'"), 0);
    synth->armed.store(false);
    ports->sendShort(0, 0x004580);
    ports->flush();

    // The process thread allocated nothing while it played (2 s is about 375 blocks).
    EXPECT_GT(synth->blocks.load(), 300);
    EXPECT_FALSE(synth->otherThread.load());
    EXPECT_EQ(synth->lastCount.load(), synth->firstCount.load());

    ASSERT_EQ(std::system(("sox '" + wav + "' -t f32 '" + raw + "'").c_str()), 0);
    std::vector<float> interleaved;
    {
        std::ifstream in(raw, std::ios::binary);
        float v;
        while (in.read(reinterpret_cast<char*>(&v), sizeof v))
            interleaved.push_back(v);
    }
    ASSERT_GE(interleaved.size(), 2u * 90000u);
    for (int channel = 1; channel <= 2; ++channel) {
        SCOPED_TRACE(channel);
        std::vector<float> x;
        double energy = 0.0;
        for (std::size_t i = std::size_t(channel - 1); i < interleaved.size(); i += 2) {
            x.push_back(interleaved[i]);
            energy += double(interleaved[i]) * interleaved[i];
        }
        ASSERT_GT(std::sqrt(energy / double(x.size())), 0.01) << "silent";

        // sox: a steep low-pass below the second harmonic, then its rough frequency.
        std::string text;
        std::smatch match;
        ASSERT_TRUE(soxRoughFrequency("'" + wav + "'", channel, text, match)) << text;
        EXPECT_NEAR(std::stod(match[1]), 440.0, 440.0 * 0.015) << text;

        const double measured = peakFrequency(x, 48000.0, 400.0, 480.0);
        EXPECT_NEAR(measured, 440.0, 0.44);
        std::printf("channel %d: sox rough frequency %s Hz, DFT peak %.3f Hz, rms %.3f\n", channel,
                    match[1].str().c_str(), measured, std::sqrt(energy / double(x.size())));
    }
    host.currentDevice->stop();
}

} // namespace
} // namespace OV::AB::TEST
