// The instrument as the host base drives it: block processing, ports, programs, parameters and state.
// Every operation that is not pure has a default, so an instrument overrides only what it needs; the
// slot order is part of the interface (products derive further classes that continue it).
// Threads: process, reset, setParameter with origin 2 and getLatency run on the audio thread,
// everything else on the main thread. The base keeps no state that both threads touch.
#pragma once

#include "abFramework/AudioBlock_AB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}
namespace OV::ZSA {
class AudioDevice;
}

namespace OV::AB {

class InterfaceBase;

struct PortInfo {
    // In: the longest name the caller can show; 0 or less asks for no name.
    int32_t maxNameLength = 0;
    std::string name;
    // Out: the channel layout code (channelCountForLayout gives its channel count).
    uint8_t channelLayout = 0;
};

struct ParameterInfo {
    // In: the longest name the caller can show; 0 asks for no name.
    int32_t maxNameLength = 0;
    std::string name;
    std::string unit;
    // 2 marks an on/off switch.
    int32_t kind = 0;
    // The first is set by the base getParameterInfo; the fourth marks an automatable parameter.
    uint8_t flags[4] = {0, 0, 0, 0};
    uint8_t moreFlags[2] = {0, 0};
    // The plain range that denormalize and normalize map 0..1 onto.
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.5f;
    // 0 for a continuous parameter, else the number of steps.
    int32_t stepCount = 0;
    int32_t spareIntegers[2] = {0, 0};
    uint8_t switchFlag = 0;
    int32_t group = -1;
    int32_t spare = 0;
};

class IInstrument {
public:
    // Origins of setParameter and the notifications.
    static constexpr int32_t originEditor = 1;
    static constexpr int32_t originAudio = 2;
    // Result of the program-state operations that an instrument does not support.
    static constexpr int32_t resultUnsupported = 3;

    IInstrument(InterfaceBase* host, int32_t parameterCount);
    IInstrument(const IInstrument&) = delete;
    IInstrument& operator=(const IInstrument&) = delete;

    // 0: deletes every block of both lists.
    virtual ~IInstrument();
    // 1
    virtual bool init();
    // 2: clears `host`.
    virtual void exit();
    // 3: renders one block; the lengths come from the block lists.
    virtual void process() = 0;
    // 4
    virtual void activate() = 0;
    // 5: after the host changed a port's channel-enable mask while the instrument is active.
    virtual void channelEnablesChanged() = 0;
    // 6: the rate the instrument runs at.
    virtual void setSampleRate(uint32_t rate) = 0;
    // 7
    virtual void reset() = 0;
    // 8, 9
    virtual void spare8();
    virtual void spare9();
    // 10: the host's resetInstrument forwards here.
    virtual void resetFromHost();
    // 11
    virtual bool supportsSampleRate(uint32_t rate);
    // 12
    virtual bool spare12();
    // 13: samples at the instrument's rate.
    virtual int32_t getLatency();
    // 14
    virtual int32_t spare14();
    // 15, 16: port names "In N" / "Out N" (N counted from 1), shortened to the caller's limit.
    virtual bool getInputPortInfo(uint32_t port, PortInfo& info);
    virtual bool getOutputPortInfo(uint32_t port, PortInfo& info);
    // 17-24
    virtual int32_t getProgram();
    virtual void selectProgram(int32_t index, int32_t mode);
    virtual void getProgramName(int32_t index, std::string& out);
    virtual void spare20();
    virtual int32_t spare21();
    virtual void spare22();
    virtual void getProgramListName(int32_t index, std::string& out);
    virtual void spare24();
    // 25-32: parameters, values normalised to 0..1.
    virtual void getParameterName(uint32_t index, int32_t maxLength, std::string& out);
    virtual void getParameterInfo(uint32_t index, ParameterInfo& info);
    virtual float getParameter(uint32_t index);
    virtual void setParameter(uint32_t index, float normalised, int32_t origin);
    virtual bool getParameterValueText(uint32_t index, float normalised, std::string& out);
    // False, leaving `normalisedOut`, when the text does not begin with a number.
    virtual bool parseParameterValueText(uint32_t index, const std::string& text, float& normalisedOut);
    virtual float denormalize(uint32_t index, float normalised);
    // Clamped to 0..1; 0 for a parameter whose range is empty.
    virtual float normalize(uint32_t index, float plain);
    // 33-35
    virtual float spare33();
    virtual bool spare34();
    virtual bool spare35();
    // 36-39: state and program state.
    virtual bool saveState(GP::Stream& stream);
    virtual bool loadState(GP::Stream& stream);
    virtual int32_t saveProgramState(GP::Stream& stream);
    virtual int32_t loadProgramState(GP::Stream& stream);
    // 40-44
    virtual bool spare40();
    virtual bool spare41();
    virtual bool spare42();
    virtual bool spare43();
    virtual bool spare44();
    // 45: the controller metadata for hosts.
    virtual bool getControllerMetadata(std::vector<uint8_t>& out);
    // 46: after every device change; none for no device.
    virtual void setAggregatedDevice(ZSA::AudioDevice* device);

    // The editor's reports to the host: a changed value (origin 1 after a user edit) and the grab and
    // release of a control.
    void notifyParameterChanged(uint32_t index, float normalised, int32_t origin);
    void beginParameterEdit(uint32_t index, int32_t flag);
    void endParameterEdit(uint32_t index, int32_t flag);

    // Instruments alive in the process (main thread).
    static int64_t liveInstrumentCount();

    InterfaceBase* host;
    int32_t parameterCount;
    // One block per port, filled and sized by the host; the instrument owns the blocks.
    PortBlockList inputBlocks;
    PortBlockList outputBlocks;
};

} // namespace OV::AB
