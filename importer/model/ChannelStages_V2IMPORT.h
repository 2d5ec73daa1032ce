// The fixed stages of a mixer channel strip: the input stage (input gain) at its head, the output
// stage (mute, volume, pan) at its tail and the aux-send stages after it, each fed before or after
// the output stage. Each has one audio pin pair and no MIDI pins, so MIDI passes its slot by.
// Owner thread only.
#pragma once

#include "importer/model/Module_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

inline constexpr std::uint32_t stageMuteId = 1000000;
inline constexpr std::uint32_t stageInputVolumeId = 1000004;
inline constexpr std::uint32_t stageVolumeId = 1000007;
inline constexpr std::uint32_t stagePanId = 1000008;
// The aux send's property: fed from the output stage's input instead of its output.
inline constexpr std::uint32_t auxPreFaderId = 1000000;

// Stored values of stage parameters the stages no longer have (1000005, 1000006, 1000009,
// 1000010) are read and dropped; other unknown ids are not handled.
bool readDroppedStageParameter(ParameterOwner& owner, Engine* engine, std::uint32_t id,
                               VariableBase* variable, GP::Stream& stream);

class ChannelInputStage : public Module {
public:
    static constexpr std::int32_t factoryTypeId = 2;

    void attach(ThroughputLayer* parentSlot) override;
    bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override {
        return readDroppedStageParameter(*this, engine(), id, variable, stream);
    }

protected:
    // Its own rows only: a stage's parameters are merged into its channel by the channel.
    void registerParameters() override;
    void registerProperties() override {}
};

class ChannelOutputStage : public Module {
public:
    static constexpr std::int32_t factoryTypeId = 3;

    void attach(ThroughputLayer* parentSlot) override;
    bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override {
        return readDroppedStageParameter(*this, engine(), id, variable, stream);
    }

protected:
    void registerParameters() override;
    void registerProperties() override {}
};

class AuxStage : public ChannelOutputStage {
public:
    static constexpr std::int32_t factoryTypeId = 4;

    // The pre-fader switch changed: the channel structure that holds the stage's slot wires its
    // stages again.
    void preFaderChanged();
    bool isPreFader() const;

protected:
    void registerParameters() override;
    void registerProperties() override;
};

} // namespace OV::V2IMPORT::DESC
