// The stand-alone audio host: the host side of the instrument interface, the driver layer's engine and
// a cross-thread event target in one object. It owns the drivers (through the engine), the list of known
// audio devices, the current device, the MIDI port records, the clocks, the lock-free MIDI stacks and the
// event lists of the audio callback.
//
// Threads: construction, init, exit, the queries and onEvent on the main thread; processAudio on the
// current device's audio thread (try-locks the engine mutex, never waits, never allocates while the
// event pool has nodes); midiEventReceived and sysExReceived on the MIDI input thread; device arrival
// and removal on the reporting driver's thread, which post device events to this target so listeners
// hear of them on the main thread. The clock is replaced under the engine mutex, so the audio thread
// only ever reads it there and never holds a reference of its own.
// Lock order: device-list mutex, then device-holder mutex, then the engine mutex; the listener mutex is
// never held with any of them.
#pragma once

#include "abFramework/ClockEventList_AB.h"
#include "abFramework/EventStack_AB.h"
#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/host/LockedMidiDevice_AB.h"
#include "drivers/AudioDevice_ZSA.h"
#include "drivers/AudioEngine_ZSA.h"
#include "drivers/LockedAudioDevice_ZSA.h"
#include "drivers/SharedMutex_ZSA.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "gp/AtomicRegularAllocator_GP.h"
#include "gp/Stream_GP.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::AB {

class MasterClock;
class MasterClockMidi;
class MasterClockLink;

class InterfaceZSA : public InterfaceBase,
                     public ZSA::AudioEngine,
                     public UIA::AsyncEventTarget<UIA::EventTarget> {
public:
    enum DeviceEvent : uint32_t {
        eventAudioDeviceAdded = 15708,
        eventAudioDeviceRemoved = 15709,
        // The current device's rate, latency or identity changed.
        eventDeviceChanged = 15710,
        eventMidiDeviceAdded = 15711,
        eventMidiDeviceRemoved = 15712,
        // Sent by nobody here; forwarded like the others.
        eventDeviceSpare = 15713,
    };
    static constexpr int32_t maxDelayCompensationMs = 200;
    // The stacks drain into these lists within one block, so the pool starts with room for all three
    // stacks and the clock's messages: draining never has to grow it on the audio thread.
    static constexpr std::size_t eventPoolNodes = 3 * midiEventStackCapacity + 100;
    static constexpr std::size_t eventPoolGrowth = 100;
    static constexpr int32_t channelNameLength = 200;

    struct KnownMidiPort {
        std::string name;
        std::string displayName;
        bool wasStarted = false;
    };
    // A MIDI port as the settings store it; `matched` tells afterwards whether it found (or became) a
    // record.
    struct StoredMidiPort {
        std::string displayName;
        std::string name;
        int32_t type = LockedMidiDevice::typeInput;
        int32_t portId = -1;
        bool matched = false;
    };
    // Devices with their names, in the order the drivers announced them.
    using DeviceNameList = std::vector<std::pair<ZSA::AudioDevice*, std::string>>;
    using SysExCallback = std::function<void(ZSA::MidiDevice*, const MidiSysExEventPtr&)>;

    InterfaceZSA(int32_t inputCount, int32_t outputCount);
    ~InterfaceZSA() override;

    // The host base's lifecycle.
    bool init() override;
    void exit() override;
    bool queueMidiEvent(const MidiEvent& event) override;
    void getTransportInfo(TransportInfo& info) override;

    // The driver engine's callbacks.
    void processAudio(ZSA::AudioDevice* device, const AudioBlock& input, int64_t inputTimeUs,
                      AudioBlock& output, int64_t outputTimeUs) override;
    void sysExReceived(ZSA::MidiDevice* device, const MidiSysExEventPtr& message) override;
    void midiEventReceived(ZSA::MidiDevice* device, const MidiEvent& event) override;
    void sampleRateChanged(ZSA::AudioDevice* device, unsigned rate) override;
    void blockSizeChanged(ZSA::AudioDevice* device, unsigned frames) override;
    void audioDeviceAdded(ZSA::AudioDevice* device) override;
    void audioDeviceRemoved(ZSA::AudioDevice* device) override;
    void defaultDeviceChanged(ZSA::AudioDevice* device) override;
    void midiDeviceAdded(ZSA::MidiDevice* device) override;
    void midiDeviceRemoved(ZSA::MidiDevice* device) override;
    bool getNumOutputChannels(int& n) override;
    bool getNumInputChannels(int& n) override;
    // The instrument's port name, then a blank and the speaker label unless the port is mono.
    bool getOutputChannelName(unsigned index, std::string& name) override;
    bool getInputChannelName(unsigned index, std::string& name) override;
    // Takes the engine mutex: not for the audio thread, which reads currentClock under the mutex it holds.
    MasterClock* getClock() override;
    // Swaps under the engine mutex; the previous clock goes back to the caller, so its last reference
    // is never dropped on the audio thread. An empty clock is refused (an empty pointer comes back).
    std::shared_ptr<MasterClock> replaceClock(std::shared_ptr<MasterClock> newClock) override;

    // Main thread: device events to listeners, only while initialised.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    void addDeviceListener(UIA::EventTarget* listener);
    void removeDeviceListener(UIA::EventTarget* listener);

    void setExternalClockSync(bool follow);
    int32_t getDelayCompensation();
    // Clamped to 0..200 ms.
    void setDelayCompensation(int32_t ms);

    // Queries of the settings dialog, answered through the current-device holder.
    bool getBlockSize(unsigned& frames);
    bool getSampleRate(unsigned& rate);
    std::string getDeviceName() const { return currentDevice->deviceName; }
    std::string getDriverName() const { return currentDevice->driverName; }
    int32_t getNumDeviceChannelChoices(bool isInput);
    int32_t getNumChannels(bool isInput) const { return isInput ? inputCount : outputCount; }
    // The device's rates that the instrument can run at.
    bool getSupportedSampleRates(std::vector<unsigned>& rates);
    bool hasControlPanel() { return currentDevice->hasControlPanel(); }
    bool showControlPanel() { return currentDevice->showControlPanel(); }
    bool isDeviceRunning() { return currentDevice->isRunning(); }
    bool hasNoDevice() const { return currentDevice->getDevice() == nullptr; }
    int64_t getOutputLatencyMicroseconds();

    // Device selection (main thread). False when the device is not listed or does not open; a device
    // that does not open leaves no device current and every host channel unbound.
    bool selectDevice(ZSA::AudioDevice* device, bool start);
    bool selectAndStartDevice(ZSA::AudioDevice* device) { return selectDevice(device, true); }
    // Tries the driver's devices in announcement order until one runs, starting after the device the
    // last unfinished probe was trying ("AB2 ProblematicStartupDevice").
    void probeDevices(const std::string& driverName);
    // The device is stopped around the change; a refused rate puts the previous one back.
    bool setSampleRate(unsigned rate);
    bool selectSampleRate(unsigned rate) { return setSampleRate(rate); }
    void setBlockSize(unsigned frames);
    // Binds a host channel to a device channel (-1 or one the device lacks: none), unbinding whatever
    // host channel held it; the device's and the host ports' channel enables follow. False only for a
    // host channel the host does not have.
    bool setChannelMapping(int32_t hostChannel, int32_t deviceChannel, bool isOutput);
    // The routing list's form: index 0 is none, n is device channel n - 1.
    bool setChannelMappingFromList(int32_t hostChannel, int32_t listIndex, bool isInput);
    // Every map entry none; the enables are left alone.
    void resetChannelMaps();
    void getDriverNames(std::vector<std::string>& names);
    // Every listed device of that driver (every device for an empty filter).
    void getDeviceNames(DeviceNameList& names, const std::string& driverFilter);
    // The settings' identity of a device: driver name, a blank, device name.
    static std::string deviceKey(const std::string& driverName, const std::string& deviceName);

    // 32-35: the stored settings (main thread, registry of the current user).
    // Opens, configures and starts the stored device; false when none could be started.
    virtual bool loadAudioSettings();
    virtual void loadMidiSettings();
    virtual void loadMasterDelayCompensation();
    virtual void saveSettings();
    // The current device's routing from the user's channel-map file or the stored values.
    bool loadChannelMap();
    bool loadChannelMapFromFile(const std::filesystem::path& path);
    // The user's channel-map file: driver name, device name and map text, three strings of UTF-16 units
    // each after its unit count. False for a short or broken file or one written for another device.
    static bool readChannelMapFile(GP::Stream& stream, const std::string& driverName,
                                   const std::string& deviceName, std::string& text);
    // "O0 1,O1 0" binds host outputs 0 and 1 to device outputs 1 and 0; "none" binds nothing.
    bool parseChannelMap(const std::string& text);
    void saveDeviceChannelMap();

    // MIDI port records (main thread or the reporting driver's thread): matches stored ports to records,
    // placeholders for those absent, opens and starts the matched ones and closes the others as asked.
    void applyMidiPortList(std::vector<StoredMidiPort>& entries, bool openMatched, bool closeOthers,
                           bool setPortIds, bool addPlaceholders);
    void getMidiDevices(std::vector<LockedMidiDevice*>& records) const;

    // Speaker label of position k in a port of the given channel layout.
    static const char* speakerLabel(uint32_t layout, uint32_t position);

    // Audio thread, under the engine mutex: brings one input event to its offset in the current block, or
    // defers it to a later one.
    void placeMidiInputEvent(const MidiEvent& event);

    // The MIDI port records in list order; the audio thread walks the same chain.
    LockedMidiDevice* firstMidiPort() const { return midiPorts.load(std::memory_order_acquire); }
    LockedMidiDevice* findMidiPort(ZSA::MidiDevice* device) const;

    std::vector<UIA::EventTarget*> deviceListeners;
    std::recursive_mutex listenerMutex;
    std::vector<ZSA::AudioDevice*> audioDevices;
    ZSA::SharedMutex deviceListMutex;
    ZSA::SharedMutex deviceHolderMutex;
    ZSA::SharedMutex midiPortMutex;
    std::unique_ptr<ZSA::LockedAudioDevice> currentDevice;
    std::atomic<LockedMidiDevice*> midiPorts{nullptr};
    // Device channel of each host channel, -1 for none.
    std::vector<int> inputChannelMap;
    std::vector<int> outputChannelMap;
    std::atomic<bool> initialised{false};
    std::atomic<bool> externalSync{false};
    std::shared_ptr<MasterClock> currentClock;
    std::shared_ptr<MasterClockMidi> midiClock;
    std::shared_ptr<MasterClockLink> linkClock;
    uint64_t blockTime = 0;
    int32_t blockFrames = 0;
    int64_t outputLatency = 0;
    MidiEventStack midiInputStack;
    MidiEventStack midiOutputStack;
    MidiEventStack deferredMidiStack;
    GP::Atomic::RegularAllocator eventPool;
    MidiEventList clockEvents;
    MidiEventList midiOutputEvents;
    MidiEventList portOutputEvents;
    SysExCallback sysExCallback;
    std::vector<KnownMidiPort> knownMidiPorts;
    // Set by loadAudioSettings when the user has no stored settings at all; the next loadMidiSettings
    // that finds no stored port list starts every MIDI input present, and clears it.
    bool newUserMidiInputsOn = false;
    // The display names of the MIDI inputs this user has been offered, in this run or stored by an
    // earlier one: an input not among them is new and starts on; one among them keeps the state the
    // stored port list gives it. Main thread.
    std::set<std::string> seenMidiInputs;
    // Whether the seen inputs are known: read by loadMidiSettings; before that, an arriving input is
    // left to that load.
    bool seenMidiInputsRead = false;

private:
    void endSession();
    void deleteMidiPorts();
    void appendMidiPort(LockedMidiDevice* record);
    // Opens and starts an input record's port; a port that will not start is closed again.
    static void switchMidiInputOn(LockedMidiDevice* record);
    bool isListed(ZSA::AudioDevice* device) const;
    // The instrument port and channel within it that host channel h belongs to.
    bool hostPortChannel(bool isOutput, int32_t hostChannel, uint32_t& port, int32_t& channel) const;
    void unbindAllChannels();
    void bindChannelMap(const std::vector<int>& inputs, const std::vector<int>& outputs, bool& ok);
    bool channelName(unsigned index, bool outputs, std::string& name);
    void postDeviceEvent(uint32_t id);
    void playSilence(AudioBlock& output);
    void bindDeviceList(PortBlockList* list, int32_t hostChannels, float* const* pointers, bool fromDriver,
                        uint64_t timeNanoseconds);
    void routeMidiOutput(int64_t outputTimeUs);

    ClockEventListView<MidiEventList> clockEventsView{clockEvents};
    ClockEventListView<MidiEventList> midiOutputView{midiOutputEvents};
    ClockEventListView<MidiEventList> instrumentEventsView{midiEvents};
};

} // namespace OV::AB
