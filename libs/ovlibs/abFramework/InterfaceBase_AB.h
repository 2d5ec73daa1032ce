// Host side of the instrument interface: one instrument, the channel counts the application asked
// for, the port blocks of the device side and of the instrument side, the MIDI event list of the
// current block, the master clock, the resamplers used when the instrument cannot run at the device
// rate, the suspend count and the entry points through which the instrument notifies its host.
//
// Threads: init, exit, negotiation, suspension, the channel-enable setters and the notifications run
// on the main thread; processBlock and mergePostedEvents on the audio thread; postMidiEvent on any
// thread. `mutex` is the engine mutex: negotiation, suspension and destruction lock it, the audio
// callback only ever try-locks it and plays silence while it is taken, and checks isProcessingActive
// once it holds it. The audio thread reads the rates, lists and resamplers as plain values: the main
// thread changes them only under the mutex with processing suspended or not running.
#pragma once

#include "abFramework/AudioBlock_AB.h"
#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/BeatTickTime_AB.h"
#include "abFramework/IInstrument_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "abFramework/Resampler_AB.h"
#include "gp/AtomicRegularAllocator_GP.h"

#include <boost/container/small_vector.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::AB {

class MasterClock;

struct TransportInfo {
    static constexpr uint32_t flagsAlways = 0x3000;
    static constexpr uint32_t flagPlaying = 0x2;
    static constexpr uint32_t flagLooping = 0x4;

    uint32_t flags = flagsAlways;
    BeatTickTime position;
    float tempo = 120.0f;
    BeatTickTime loopStart;
    BeatTickTime loopEnd;
    int32_t numerator = 4;
    int32_t denominator = 4;
};

// Record of dispatch kind 1. The buffer is transformed in place with the challenge: byte i becomes
// (buffer[i] XOR challenge[i]) + i, modulo 256, the challenge holding as many bytes as the buffer.
// The transform only lets a caller see that it talks to this host base; it proves nothing and
// nothing treats it as a credential.
struct HandshakeRecord {
    int32_t subCode = 0;
    int32_t length = 0;
    const uint8_t* challenge = nullptr;
    uint8_t* buffer = nullptr;
};

// Record of dispatch kind 5: the display text of a parameter value, zero-terminated within `length`.
struct ValueTextRecord {
    int32_t index = 0;
    float value = 0.0f;
    uint64_t length = 0;
    char* buffer = nullptr;
};

class InterfaceBase {
public:
    using MidiEventList = BeatTickTimeEventList<MidiEvent>;

    enum HostFlag : int32_t {
        hostAcceptsMidiInput = 0x01,
        hostPassesSystemMessages = 0x20,
    };
    enum DispatchKind : int32_t {
        kindNone = 0,
        kindHandshake = 1,
        kindValueText = 5,
    };
    static constexpr uint32_t defaultRate = 44100;
    static constexpr int32_t resamplerQuality = 2;

    InterfaceBase(int32_t inputCount, int32_t outputCount);
    // 0: waits for a negotiation in progress, then frees the rest (the instrument went in exit).
    virtual ~InterfaceBase();
    InterfaceBase(const InterfaceBase&) = delete;
    InterfaceBase& operator=(const InterfaceBase&) = delete;

    // 1
    virtual void spare1();
    // 2: initialises and activates the instrument; false without one or when its init fails.
    virtual bool init();
    // 3: ends the instrument and deletes it.
    virtual void exit();
    // 4: running and not suspended.
    virtual bool isProcessingActive();
    // 5: an event for the MIDI outputs; false when it cannot be queued. The base has no outputs.
    virtual bool queueMidiEvent(const MidiEvent& event);
    // 6-9: the editor's edit notifications; the base records nothing.
    virtual void beginParameterEdit(uint32_t index, int32_t flag);
    virtual void parameterChanged(uint32_t index, float normalised, int32_t origin);
    virtual void endParameterEdit(uint32_t index, int32_t flag);
    virtual void spare9();
    // 10-13
    virtual int32_t spare10();
    virtual bool spare11();
    virtual bool spare12();
    virtual bool spare13();
    // 14: forwards to the instrument's resetFromHost.
    virtual void resetInstrument();
    // 15-19: the instrument's notifications; -1 as index means the whole list or everything.
    virtual void programChanged();
    virtual void programListChanged(int32_t index);
    virtual void spare17();
    virtual void parameterInfoChanged(int32_t index, int32_t flag);
    virtual void latencyChanged();
    // 20-24
    virtual bool spare20();
    virtual bool spare21();
    virtual bool spare22();
    virtual bool spare23();
    virtual bool spare24();
    // 25, 26: one block per instrument port until the ports hold the channel count.
    virtual void allocateInputBlocks(PortBlockList& list);
    virtual void allocateOutputBlocks(PortBlockList& list);
    // 27: one zero mask word per own block.
    virtual void resetChannelMasks();
    // 28: the transport as the current clock sees it; the base leaves `info` as it is.
    virtual void getTransportInfo(TransportInfo& info);
    // 29: record size of a dispatch kind.
    virtual bool getInfo(int32_t kind, uint64_t& size, uint8_t& flag);
    // 30
    virtual bool dispatch(int32_t kind, void* record);
    // 31: only the handshake, with flags 0.
    virtual bool dispatchHandshake(int32_t kind, void* record, int32_t flags);

    // Main thread. Nesting: two suspends need two resumes; a resume at 0 does nothing.
    void setProcessingSuspended(bool suspend);
    // A set bit disables that channel of that port (channels 0-31); channel < 0 means all of them.
    // The masks reach the blocks at the start of the next processed block.
    void setInputChannelEnabled(uint32_t port, int32_t channel, bool enabled);
    void setOutputChannelEnabled(uint32_t port, int32_t channel, bool enabled);

    // Main thread: picks the rate the instrument runs at for a device at `rate` and rebuilds what
    // depends on it; afterwards `running` tells whether a rate was found.
    void negotiateSampleRate(uint32_t rate);
    // Audio thread, once per device block, while isProcessingActive; the length comes from the device
    // output list.
    void processBlock();
    bool isSampleRateUsable(uint32_t rate);
    // The first rate of the ratio table the instrument supports, with its ratio; 0 when none.
    uint32_t findConvertibleRate(uint32_t rate, uint32_t& numerator, uint32_t& denominator);
    // Frames at the device rate.
    int32_t getTotalLatency();

    // Any thread: copies the event into a pool node and posts it for the next block. False when the
    // pool cannot grow.
    bool postMidiEvent(const MidiEvent& event);
    // Audio thread: every posted event into midiEvents, in posting order, times scaled while resampling.
    void mergePostedEvents();
    void setOutputClipping(bool clip) { clipOutputs = clip; }
    void setupResamplers();
    void bindBlockLists();
    // True when either port-info cache was rebuilt.
    bool refreshPortInfos();

    int32_t outputCount;
    int32_t inputCount;
    int32_t hostFlags = 7;
    // Written into every newly reported MIDI device as its port id.
    int32_t defaultPortId = -1;
    GP::Atomic::RegularAllocator midiEventPool;
    PostedEventStack<MidiEvent> postedMidiEvents;
    MidiEventList midiEvents;
    // Nothing in this system posts here; drained at exit.
    GP::Atomic::RegularAllocator secondEventPool;
    PostedEventStack<MidiEvent> secondPostedEvents;
    MidiEventList secondEvents;
    // Rate the instrument runs at.
    uint32_t engineRate = defaultRate;
    // Rate of the audio device.
    uint32_t deviceRate = defaultRate;
    Resampler inputResampler;
    Resampler outputResampler;
    int32_t resamplerInputChannels = 0;
    int32_t resamplerOutputChannels = 0;
    int32_t engineFrames = 0;
    bool resamplersReady = false;
    std::shared_ptr<MasterClock> clock;
    boost::container::small_vector<PortInfo, 16> inputPortInfos;
    boost::container::small_vector<PortInfo, 16> outputPortInfos;
    std::recursive_mutex mutex;
    std::atomic<bool> running{false};
    std::atomic<int32_t> suspendCount{0};
    // Set by the application before init; owned from then on.
    IInstrument* instrument = nullptr;
    bool active = false;
    bool resampling = false;
    // Smoothed load in percent of the block's real-time duration, 0..100.
    float processingLoad = 0.0f;
    float instantaneousLoad = 0.0f;
    float loadFactor = float(defaultRate * 0.00000011);
    bool clipOutputs = false;
    // The host's blocks, which face the device while resampling.
    PortBlockList ownInputBlocks;
    PortBlockList ownOutputBlocks;
    // The lists the driver layer fills and reads, and the instrument's lists.
    PortBlockList* deviceInputs = nullptr;
    PortBlockList* deviceOutputs = nullptr;
    PortBlockList* engineInputs = nullptr;
    PortBlockList* engineOutputs = nullptr;
    // Channel-disable bits per port: the base masks are all zero in this system.
    std::vector<uint32_t> baseInputMasks;
    std::vector<uint32_t> baseOutputMasks;
    std::vector<uint32_t> userInputMasks;
    std::vector<uint32_t> userOutputMasks;
    std::atomic<int32_t> inputMaskChanges{0};
    std::atomic<int32_t> outputMaskChanges{0};
    bool eventTimeScaling = false;
    double eventTimeScale = 1.0;
    // The engine's delivery position in midiEvents; none whenever the list is emptied.
    MidiEventList::Node* eventCursor = nullptr;

private:
    void applyMasks(PortBlockList& list, const std::vector<uint32_t>& base,
                    const std::vector<uint32_t>& user);
    void applyInputMasks();
    void applyOutputMasks();
    void setChannelEnabled(std::vector<uint32_t>& masks, std::atomic<int32_t>& changes, uint32_t port,
                           int32_t channel, bool enabled);
    void allocateBlocks(PortBlockList& list, int32_t channels, bool outputs);
    bool refreshCache(boost::container::small_vector<PortInfo, 16>& cache, int32_t channels, bool outputs);
    bool directlyUsable(uint32_t rate);
    void clipDeviceOutputs();
    void silenceDeviceOutputs();
};

} // namespace OV::AB
