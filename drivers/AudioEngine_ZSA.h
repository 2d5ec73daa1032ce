// The driver layer's client-facing object: it owns the audio and the MIDI drivers, creates them in a
// fixed order, lets each enumerate its devices and receives every callback that a driver or device
// raises. The audio host derives from it and implements the callbacks.
// Threads: createDrivers, initDrivers and destroyDrivers on the main thread; processAudio on a device's
// audio thread; the MIDI callbacks on the MIDI input thread; arrival and removal on the enumerating thread.
#pragma once

#include "abFramework/AudioBlock_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "drivers/BaseDriver_ZSA.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::AB {
class MasterClock;
}

namespace OV::ZSA {

class AudioDevice;
class MidiDevice;

class AudioEngine {
public:
    AudioEngine() = default;
    // 0: destroys the drivers still present.
    virtual ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // 1: once per block, through the device's deliverBlock.
    virtual void processAudio(AudioDevice* device, const OV::AB::AudioBlock& input, int64_t inputTimeUs,
                              OV::AB::AudioBlock& output, int64_t outputTimeUs) = 0;
    // 2: a complete system-exclusive message, only while forwarding is set.
    virtual void sysExReceived(MidiDevice* device, const OV::AB::MidiSysExEventPtr& message) = 0;
    // 3
    virtual void midiEventReceived(MidiDevice* device, const OV::AB::MidiEvent& event) = 0;
    // 4, 5
    virtual void sampleRateChanged(AudioDevice* device, unsigned rate) = 0;
    virtual void blockSizeChanged(AudioDevice* device, unsigned frames) = 0;
    // 6, 7: with the reporting driver's device-list lock held.
    virtual void audioDeviceAdded(AudioDevice* device) = 0;
    virtual void audioDeviceRemoved(AudioDevice* device) = 0;
    // 8
    virtual void defaultDeviceChanged(AudioDevice* device) { (void)device; }
    // 9, 10
    virtual void midiDeviceAdded(MidiDevice* device) = 0;
    virtual void midiDeviceRemoved(MidiDevice* device) = 0;
    // 11, 12
    virtual void spare11() {}
    virtual void spare12() {}
    // 13-16: the channels the client wants and their client-side names.
    virtual bool getNumOutputChannels(int& n) = 0;
    virtual bool getNumInputChannels(int& n) = 0;
    virtual bool getOutputChannelName(unsigned index, std::string& name) = 0;
    virtual bool getInputChannelName(unsigned index, std::string& name) = 0;
    // 17
    virtual OV::AB::MasterClock* getClock() { return nullptr; }
    // 18: installs a clock and returns the one it replaces; the base keeps none.
    virtual std::shared_ptr<OV::AB::MasterClock> replaceClock(std::shared_ptr<OV::AB::MasterClock> newClock);

    // The audio drivers in the order ASIO, Jack, WASAPI (Shared Mode), WASAPI (Exclusive Mode), then the
    // MIDI driver WinMidi; each is appended here as it exists in this system.
    void createDrivers();
    // False when drivers exist already. Otherwise creates them and lets every driver enumerate, audio
    // drivers first. Drivers placed in the lists before the call are initialised with them.
    bool initDrivers();
    // MIDI drivers first: each shuts down and is deleted, then the audio drivers.
    void destroyDrivers();
    // Every audio driver looks again for devices that came since it started (BaseDriver::rescan).
    void rescanDrivers();

    bool sysExForwarding = false;
    std::vector<std::unique_ptr<BaseDriver>> audioDrivers;
    std::vector<std::unique_ptr<BaseDriver>> midiDrivers;
    bool driversCreated = false;
};

} // namespace OV::ZSA
