// Our own interface between the host and an ASIO driver module: the driver object's operations, the
// records they exchange, the host's four callbacks, and the one creation function a module exports.
// A module is a shared library in the trusted driver folder; the host and the module are built from this
// header, so it is the whole contract. The callbacks run on the driver's audio thread.
#pragma once

#include "drivers/asio/ASIORegistryList_ZSA.h"

#include <cstdint>

namespace OV::ZSA {

using ASIOError = int32_t;
using ASIOBool = int32_t;
using ASIOSampleRate = double;
using ASIOSampleType = int32_t;

constexpr ASIOError kASIOOk = 0;
constexpr ASIOError kASIONotPresent = -1000;
constexpr ASIOError kASIOInvalidParameter = -998;
constexpr ASIOError kASIOInvalidMode = -997;
constexpr ASIOError kASIONoClock = -995;
constexpr ASIOError kASIONoMemory = -994;

struct ASIOChannelInfo {
    int32_t channel = 0;  // set by the host
    ASIOBool isInput = 0; // set by the host
    ASIOBool isActive = 0;
    int32_t channelGroup = 0;
    ASIOSampleType type = 0;
    char name[32] = {};
};

struct ASIOClockSource {
    int32_t index = 0;
    int32_t associatedChannel = -1;
    int32_t associatedGroup = -1;
    ASIOBool isCurrentSource = 0;
    char name[32] = {};
};

// One channel's double buffer: the host names the channel, the driver fills in both halves.
struct ASIOBufferInfo {
    ASIOBool isInput = 0;
    int32_t channelNum = 0;
    void* buffers[2] = {nullptr, nullptr};
};

// The time record the driver may pass with a buffer switch.
struct ASIOTimeInfo {
    static constexpr uint32_t kSampleRateValid = 4;
    double speed = 0;
    int64_t samplePosition = 0;
    int64_t systemTime = 0;
    ASIOSampleRate sampleRate = 0;
    uint32_t flags = 0;
};

// The host's callbacks, in the order a driver calls them by.
struct ASIOCallbacks {
    void (*bufferSwitch)(int32_t halfIndex, ASIOBool directProcess);
    void (*sampleRateDidChange)(ASIOSampleRate rate);
    int32_t (*asioMessage)(int32_t selector, int32_t value, void* message, double* option);
    ASIOTimeInfo* (*bufferSwitchTimeInfo)(ASIOTimeInfo* time, int32_t halfIndex, ASIOBool directProcess);
};

// A driver object. It starts with one reference, owned by whoever created it; release deletes it when the
// last reference goes.
class ASIODriverInterface {
public:
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

    // 1 when the driver is ready; systemHandle is null here.
    virtual ASIOBool init(void* systemHandle) = 0;
    virtual ASIOError getChannels(int32_t* numInputChannels, int32_t* numOutputChannels) = 0;
    virtual ASIOError getLatencies(int32_t* inputLatency, int32_t* outputLatency) = 0;
    virtual ASIOError getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferredSize,
                                    int32_t* granularity) = 0;
    virtual ASIOError canSampleRate(ASIOSampleRate rate) = 0;
    virtual ASIOError getSampleRate(ASIOSampleRate* rate) = 0;
    virtual ASIOError setSampleRate(ASIOSampleRate rate) = 0;
    // numSources holds the table's size on entry and the number of sources on return.
    virtual ASIOError getClockSources(ASIOClockSource* sources, int32_t* numSources) = 0;
    virtual ASIOError setClockSource(int32_t index) = 0;
    virtual ASIOError getChannelInfo(ASIOChannelInfo* info) = 0;
    virtual ASIOError createBuffers(ASIOBufferInfo* infos, int32_t numChannels, int32_t bufferSize,
                                    const ASIOCallbacks* callbacks) = 0;
    virtual ASIOError disposeBuffers() = 0;
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError controlPanel() = 0;
    virtual ASIOError outputReady() = 0;

protected:
    // Objects go through release, never delete.
    virtual ~ASIODriverInterface() = default;
};

// The creation function every driver module exports under kASIOCreateFunctionName: the driver object of the
// class id with one reference in *out and 0, or an error and *out null.
using ASIOCreateFunction = int32_t (*)(const ASIOClassId* classId, ASIODriverInterface** out);
inline constexpr const char* kASIOCreateFunctionName = "OVCreateASIODriver";

} // namespace OV::ZSA
