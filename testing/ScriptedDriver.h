// Test support: an audio driver and a MIDI driver of scripted devices. A scripted audio device delivers
// its blocks on a thread of its own, one block per request of the test, so a test decides what each
// block holds and when it comes; it refuses to open or to take a rate when told to, and records the
// rates it was asked for. The audio driver plugs and unplugs devices after it has listed its first
// ones; it can go by another driver's name. Its devices may have a control panel. A scripted MIDI port
// records what it is sent and can refuse to start.
// Threads: the test drives the devices from its own thread; blocks are delivered on the device thread;
// beforeBlock and afterBlock run there too.
#pragma once

#include "drivers/AudioDevice_ZSA.h"
#include "drivers/BaseDriver_ZSA.h"
#include "drivers/MidiDevice_ZSA.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV::ZSA::TEST {

class ScriptedAudioDevice : public AudioDeviceOS<int> {
public:
    ScriptedAudioDevice(BaseDriver* driver, std::string name, unsigned outputs, unsigned inputs = 0);
    ~ScriptedAudioDevice() override;

    std::string getName() override { return name; }
    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    bool isOpen() override { return opened; }
    bool isRunning() override { return running; }
    bool getNumOutputChannels(unsigned& n) override;
    bool getNumInputChannels(unsigned& n) override;
    bool getSupportedSampleRates(std::vector<unsigned>& rates) override;
    bool getSampleRate(unsigned& rate) override;
    bool setSampleRate(unsigned rate) override;
    bool getClockSourceNames(std::vector<std::string>&) override { return false; }
    bool getClockSource(int&) override { return false; }
    bool setClockSource(int) override { return false; }
    bool hasClockSources() override { return false; }
    bool getBlockSize(unsigned& frames) override;
    bool setBlockSize(unsigned& frames) override;
    bool isBlockSizeAdjustable() override { return blockSizeAdjustable; }
    bool getBlockSizeRange(unsigned& minimum, unsigned& maximum) override;
    bool getLatencies(unsigned& input, unsigned& output) override;
    bool getOutputLatency(unsigned& output) override;
    bool hasControlPanel() override { return controlPanel; }
    bool showControlPanel() override;
    bool matchesKey(const int& key) override { return key == index; }

    // Delivers one block on the device thread with these times and waits until it has been processed.
    // False when the device is not running.
    bool playBlock(int64_t inputTimeUs, int64_t outputTimeUs);

    std::string name;
    unsigned outputs;
    unsigned inputs;
    unsigned rate = 48000;
    // setSampleRate refuses a rate that is not listed here.
    std::vector<unsigned> rates{44100, 48000, 96000};
    // Every rate setSampleRate was asked for, in order.
    std::vector<unsigned> requestedRates;
    bool openRefused = false;
    // Runs at the start of every open, before the device answers.
    std::function<void(ScriptedAudioDevice&)> onOpen;
    bool blockSizeAdjustable = false;
    // Unset: getSampleRate fails.
    bool rateReadable = true;
    // Unset: the device gives no list of its rates.
    bool ratesListed = true;
    unsigned blockSize = 256;
    // The range getBlockSizeRange reports; 0 stands for the current block size. Unset known: no range.
    unsigned blockSizeMinimum = 0;
    unsigned blockSizeMaximum = 0;
    bool blockSizeRangeKnown = true;
    unsigned outputLatency = 0;
    // A device with a control panel counts the times it was asked to show it.
    bool controlPanel = false;
    int controlPanelShown = 0;
    int index = 0;
    std::function<void(ScriptedAudioDevice&)> beforeBlock;
    std::function<void(ScriptedAudioDevice&)> afterBlock;

private:
    void threadMain();

    bool opened = false;
    bool running = false;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool requested = false;
    bool done = false;
    bool quit = false;
    int64_t inputTime = 0;
    int64_t outputTime = 0;
};

class ScriptedAudioDriver : public AudioDriver<int> {
public:
    using AudioDriver<int>::AudioDriver;
    ~ScriptedAudioDriver() override;
    std::string getName() override { return name; }
    // Lists the devices added before, in order.
    bool initialize() override;
    // Before initialize the device waits to be listed; afterwards it is plugged in at once.
    ScriptedAudioDevice* addDevice(std::string name, unsigned outputs, unsigned inputs = 0);
    // Announces the device's removal and deletes it, as a driver does when hardware goes away.
    void unplug(ScriptedAudioDevice* device);

    // Another name makes the devices pass for those of that driver (the shared or exclusive mode ones).
    std::string name = "Scripted";

private:
    std::vector<ScriptedAudioDevice*> pending;
    bool initialized = false;
    int nextIndex = 0;
};

class ScriptedMidiDevice : public MidiDeviceOS<unsigned> {
public:
    ScriptedMidiDevice(BaseDriver* driver, uint32_t direction, unsigned port, std::string name)
        : MidiDeviceOS<unsigned>(driver, direction, port), name(std::move(name)) {}

    std::string getName() override { return name; }
    std::string getDisplayName() override;
    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    bool sendEvents(const EventList& events) override;
    bool sendSysEx(const OV::AB::MidiSysExEventPtr&) override { return false; }
    void setBlockTime(uint64_t microseconds) override;

    // What the port was sent, in order.
    std::vector<OV::AB::MidiEvent> sentEvents();
    uint64_t lastBlockTime();

    std::string name;
    // Set: the port opens but refuses to start.
    bool startRefused = false;

private:
    std::mutex mutex;
    std::vector<OV::AB::MidiEvent> sent;
    uint64_t blockTime = 0;
};

class ScriptedMidiDriver : public MidiDriver<unsigned> {
public:
    using MidiDriver<unsigned>::MidiDriver;
    ~ScriptedMidiDriver() override;
    std::string getName() override { return "ScriptedMidi"; }
    bool initialize() override;
    ScriptedMidiDevice* addDevice(uint32_t direction, std::string name);

private:
    std::vector<ScriptedMidiDevice*> pending;
};

} // namespace OV::ZSA::TEST
