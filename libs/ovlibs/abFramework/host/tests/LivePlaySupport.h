// Support for the live-play tests: the synth instrument counting its thread's allocations, the pitch of
// recorded samples by a Hann-windowed DFT, and sox's rough frequency of one channel below 660 Hz.
#pragma once

#include "abFramework/host/InterfaceZSA_AB.h"
#include "abFramework/host/LockedMidiDevice_AB.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "gp/Registry_GP.h"
#include "platform/midi/ScriptedMidiPorts.h"
#include "testing/AllocationCounter.h"
#include "testing/SynthTestInstrument.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace OV::AB::TEST {

// The synth instrument, counting the allocations of the thread that runs it while `armed` is set.
class CountingInstrument : public HALVION::TEST::SynthTestInstrument {
public:
    using SynthTestInstrument::SynthTestInstrument;
    void process() override {
        if (armed.load()) {
            const long n = AllocationCounter::threadCount();
            if (blocks.load() == 0) {
                firstCount = n;
                thread = std::this_thread::get_id();
            } else if (std::this_thread::get_id() != thread) {
                otherThread.store(true);
            }
            lastCount = n;
            blocks.fetch_add(1);
        }
        SynthTestInstrument::process();
    }
    std::atomic<bool> armed{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> otherThread{false};
    std::thread::id thread;
    std::atomic<long> firstCount{0};
    std::atomic<long> lastCount{0};
};

// The stored settings of a live-play test (the audio device to open, the rate when not 0, the scripted
// "Keys" MIDI input), that input on the host's WinMidi driver and a counting synth as the host's
// instrument. The registry must be started.
inline std::shared_ptr<PLATFORM::ScriptedMidiPorts> prepareLivePlayHost(InterfaceZSA& host,
                                                                        const std::string& audioDevice,
                                                                        uint32_t sampleRate,
                                                                        CountingInstrument*& synth) {
    GP::Registry::writeString("AB2 AudioDevice", audioDevice, 0);
    if (sampleRate != 0) GP::Registry::writeUInt("AB2 AudioSampleRate", sampleRate, 0);
    GP::Registry::writeString("AB2 MidiDevice0 Name", "Keys", 0);
    GP::Registry::writeString("AB2 MidiDevice0 UID", "WinMidi Input Keys", 0);
    GP::Registry::writeUInt("AB2 MidiDevice0 PortID", 1, 0);
    GP::Registry::writeInt("AB2 MidiDevice0 Type", LockedMidiDevice::typeInput, 0);
    auto ports = std::make_shared<PLATFORM::ScriptedMidiPorts>();
    ports->addPort(PLATFORM::MidiDirection::input, "Keys");
    host.midiDrivers.push_back(std::make_unique<ZSA::WinMidiDriver>(&host, ports));
    synth = new CountingInstrument(&host);
    host.instrument = synth;
    return ports;
}

// |X(f)| of the Hann-windowed samples.
inline double magnitudeAt(const std::vector<float>& x, double frequency, double rate) {
    const double step = 2.0 * std::numbers::pi * frequency / rate;
    const std::size_t n = x.size();
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1));
        re += w * x[i] * std::cos(step * double(i));
        im -= w * x[i] * std::sin(step * double(i));
    }
    return std::hypot(re, im);
}

// The strongest frequency in [low, high]: a scan, then a golden-section search around its best point.
inline double peakFrequency(const std::vector<float>& x, double rate, double low, double high) {
    double best = low, bestMagnitude = -1.0;
    for (double f = low; f <= high; f += 0.5) {
        const double m = magnitudeAt(x, f, rate);
        if (m > bestMagnitude) bestMagnitude = m, best = f;
    }
    double a = best - 0.5, b = best + 0.5;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    while (b - a > 0.001) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (magnitudeAt(x, c, rate) > magnitudeAt(x, d, rate))
            b = d;
        else
            a = c;
    }
    return (a + b) / 2.0;
}

// sox's rough frequency of channel `channel` of `input` (sox's input arguments) after a steep low-pass
// below the second harmonic; `text` holds sox's report, `match[1]` the frequency.
inline bool soxRoughFrequency(const std::string& input, int channel, std::string& text, std::smatch& match) {
    const std::string command =
        "sox " + input + " -n remix " + std::to_string(channel) + " sinc -660 stat 2>&1";
    text.clear();
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        pclose(pipe);
    }
    return std::regex_search(text, match, std::regex(R"(Rough\s+frequency:\s+(\d+))"));
}

} // namespace OV::AB::TEST
