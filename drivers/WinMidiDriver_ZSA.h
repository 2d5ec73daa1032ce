// The MIDI driver "WinMidi": lists the input and output ports of the platform's MIDI port provider,
// names duplicates, keeps the list current after device changes (debounced by a 160 ms timer) and
// announces each port to the engine.
// Threads: initialize, shutdown, the timer ticks and so every enumeration on the main thread; change
// notifications on any thread, where they only store to the atomic countdown.
#pragma once

#include "drivers/BaseDriver_ZSA.h"
#include "drivers/WinMidiDevices_ZSA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/DeviceNotification_GP.h"
#include "platform/midi/MidiPorts.h"

#include <atomic>
#include <memory>
#include <vector>

namespace OV::ZSA {

class WinMidiDriver : public MidiDriver<unsigned>,
                      public OV::GP::DeviceNotificationListener,
                      public OV::UIA::EventTarget {
public:
    static constexpr int32_t refreshPeriodMs = 160;
    static constexpr int32_t refreshTicks = 3;

    // Off in the whole system: every output is a stream output.
    static inline bool portOutputSwitch = false;

    WinMidiDriver(AudioEngine* engine, std::shared_ptr<OV::PLATFORM::MidiPortProvider> provider);
    ~WinMidiDriver() override;

    std::string getName() override { return "WinMidi"; }
    bool initialize() override;
    void shutdown() override;

    // False when an enumeration is already running on this driver.
    bool enumerateDevices();
    void onDeviceChange(bool removed) override;
    void onDevicesChanged();
    bool onEvent(uint32_t id, OV::UIA::EventData* data) override;

    OV::PLATFORM::MidiPortProvider* provider() const { return provider_.get(); }

    std::vector<WinMidiInputDevice*> inputDevices;
    std::vector<WinMidiOutputDevice*> outputDevices;
    OV::UIA::EventTimerManager::Node* timer = nullptr;
    std::atomic<int32_t> refreshCountdown{-1};
    int32_t enumerationNesting = 0;

private:
    template <class Device>
    void enumerateDirection(OV::PLATFORM::MidiDirection direction, std::vector<Device*>& current);
    void removeDevice(MidiDevice* device);

    std::shared_ptr<OV::PLATFORM::MidiPortProvider> provider_;
    bool listening_ = false;
};

} // namespace OV::ZSA
