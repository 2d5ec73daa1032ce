// The JACK audio devices: one JACK client's ports as a device of the driver layer, in three transport
// modes (no sync, following JACK transport, JACK timebase master with a fall-back to following).
// The outputs keep their JACK connections in the user's settings: a port is connected as it was when it
// last went, or, before it was ever routed, to the system's playback port of its number.
// Threads: open, close, start, stop and the channel enables on the main thread; the process callback on
// JACK's process thread, where it only try-locks the device lock and never allocates.
#pragma once

#include "drivers/AudioDevice_ZSA.h"
#include "drivers/jack/JackLibrary_ZSA.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::ZSA {

class JackAudioDevice : public AudioDeviceOS<int> {
public:
    static constexpr const char* portType = JACK_DEFAULT_AUDIO_TYPE;
    // What a cycle answers when a port buffer is missing; JACK never sees it (see process).
    static constexpr int missingBuffer = 12;

    JackAudioDevice(BaseDriver* owner, JackLibrary* library, int key);
    ~JackAudioDevice() override;

    bool matchesKey(const int& k) override { return k == key; }

    std::string getName() override;
    bool open() override;
    void close() override;
    bool start() override;
    void stop() override;
    bool isOpen() override { return openFlag; }
    bool isRunning() override { return running.load(std::memory_order_relaxed); }
    bool getNumOutputChannels(unsigned& n) override;
    bool getNumInputChannels(unsigned& n) override;
    bool setOutputChannelEnabled(unsigned index, bool enabled) override;
    bool setInputChannelEnabled(unsigned index, bool enabled) override;
    bool getOutputChannelName(unsigned index, std::string& name) override;
    bool getInputChannelName(unsigned index, std::string& name) override;
    bool getSupportedSampleRates(std::vector<unsigned>& rates) override;
    bool getSampleRate(unsigned& rate) override;
    bool setSampleRate(unsigned rate) override;
    bool getClockSourceNames(std::vector<std::string>&) override { return false; }
    bool getClockSource(int&) override { return false; }
    bool setClockSource(int) override { return false; }
    bool hasClockSources() override { return false; }
    bool getBlockSize(unsigned& frames) override;
    bool setBlockSize(unsigned& frames) override;
    bool isBlockSizeAdjustable() override { return false; }
    bool getBlockSizeRange(unsigned& minimum, unsigned& maximum) override;
    bool getLatencies(unsigned& input, unsigned& output) override;
    bool getOutputLatency(unsigned& output) override;

    // 49-51: how the host's transport meets JACK's; nothing for the plain device. connectTimeline answers
    // 0 or JACK's error.
    virtual int connectTimeline() { return 0; }
    virtual void disconnectTimeline() {}
    virtual void releaseTimebase() {}

    // JACK's process callback; `arg` is the device. Always answers 0: JACK drops a client that answers
    // anything else.
    static int processCallback(jack_nframes_t frames, void* arg);
    // One cycle; 0, or missingBuffer when a port had no buffer (the outputs are then silent).
    int process(jack_nframes_t frames);
    // JACK's buffer-size callback, on a JACK thread before the first cycle of the new size: `arg` is the
    // device. Always answers 0.
    static int bufferSizeCallback(jack_nframes_t frames, void* arg);
    // Takes the server's new buffer size: a running device whose buffers are too short for it has them
    // made anew (under the device lock, outside the process callback), so the first cycle at the new
    // size plays; the engine is told.
    void followBufferSize(jack_nframes_t frames);
    // A time of JACK's clock (jack_get_time, the cycle times) on the clock that MIDI and key events are
    // stamped with (getTimeMicroseconds). The two are not the same clock: Debian's jackd follows
    // CLOCK_MONOTONIC_RAW, which stands apart from CLOCK_MONOTONIC by an amount that differs from machine
    // to machine. The only place a JACK time becomes a block time; any thread, no lock, no allocation.
    int64_t onEventClock(jack_time_t jackUs) const;

    // Cycles that delivered a block, and those that were silent instead; for tests and diagnostics.
    std::atomic<uint64_t> deliveredCycles{0};
    std::atomic<uint64_t> silentCycles{0};

    JackLibrary* library;
    int key;
    bool openFlag = false;
    std::atomic<bool> running{false};
    std::atomic<uint32_t> blockSize{0};
    uint32_t outputCount = 0;
    uint32_t inputCount = 0;
    std::vector<jack_port_t*> outputPorts;
    std::vector<jack_port_t*> inputPorts;
    std::recursive_mutex deviceLock;
    // The registered output ports as the process callback may read them without the device lock, to
    // silence them when the lock is busy; changed (and a port unregistered) only while `outputMirrorBusy`
    // is held, which the callback only tries.
    std::unique_ptr<std::atomic<jack_port_t*>[]> outputMirror;
    std::atomic_flag outputMirrorBusy;

protected:
    const JackApi& api() const { return library->api(); }
    jack_client_t* client() const { return library->client(); }

    // The registry value that keeps output `index`'s connections, one peer port a line ("AB2 JackOutput1"
    // for the first); written when the port goes, read when it is registered.
    static std::string routingValueName(unsigned index);
    static constexpr int32_t routingScope = 0;

private:
    bool setChannelEnabled(unsigned index, bool enabled, bool output);
    void unregisterPorts(std::vector<jack_port_t*>& ports);
    unsigned largestLatency(const std::vector<jack_port_t*>& ports, bool output);
    std::vector<std::string> connectionsOf(jack_port_t* port) const;
    // Keeps the output's connections as the user left them.
    void storeRouting(unsigned index);
    // Connects a newly registered output as stored, or, never stored, to the system playback port of
    // its number.
    void restoreRouting(unsigned index);
    // Zeroes every registered output port's buffer for this cycle.
    void silenceOutputs(jack_nframes_t frames);
};

class JackSlaveClockAudioDevice : public JackAudioDevice {
public:
    using JackAudioDevice::JackAudioDevice;
    std::string getName() override;
    int connectTimeline() override;
    void disconnectTimeline() override;
};

class JackMasterClockAudioDevice : public JackAudioDevice {
public:
    using JackAudioDevice::JackAudioDevice;
    std::string getName() override;
    int connectTimeline() override;
    void disconnectTimeline() override;
    void releaseTimebase() override;
};

} // namespace OV::ZSA
