// The MIDI sound modules that make or change notes: the program-change module, the arpeggiator
// (which converts its older start-mode parameter while reading) and the step sequencer with the
// list of its steps. Their variables hold the settings only. Owner thread.
#pragma once

#include "importer/framework/PublishingList_V2IMPORT.h"
#include "importer/model/MIDI_Module_V2IMPORT.h"

#include <cstdint>
#include <tuple>

namespace OV::V2IMPORT::DESC {

class MIDI_ProgramChangeSoundModule : public MIDISoundModule<MIDI_Module> {
public:
    static constexpr std::int32_t factoryTypeId = 53;
    static constexpr std::uint32_t objectCodeValue = 0x6D706368; // 'mpch'
    static constexpr std::uint32_t programNumberId = 1001300;
    static constexpr std::uint32_t programUpId = 1001301;
    static constexpr std::uint32_t programDownId = 1001302;
    static constexpr std::uint32_t channelId = 1001303;

    MIDI_ProgramChangeSoundModule() : MIDISoundModule(objectCodeValue) {}

    // The action of both program-number triggers: the number is stepped where the MIDI is made,
    // not in the importer's model.
    void programNumberStep(AB::eThread mode) { (void)mode; }

protected:
    // The parent's parameters linked, the sound-level ones, then its four.
    void registerParameters() override;
};

class MIDI_ArpeggiatorModule : public MIDISoundModule<MIDI_Module> {
public:
    static constexpr std::int32_t factoryTypeId = 14;
    static constexpr std::uint32_t objectCodeValue = 0x61707267; // 'aprg'
    static constexpr std::uint32_t runId = 1000400;
    static constexpr std::uint32_t syncId = 1000401;
    static constexpr std::uint32_t legacyStartModeId = 1000404;
    static constexpr std::uint32_t startModeId = 1000420;

    MIDI_ArpeggiatorModule() : MIDISoundModule(objectCodeValue) {}

    // The older start mode (1000404, which has no parameter) is read on its descriptor and
    // becomes the start mode 1000420: v + 1 from 1 on; 0 stays 0 unless "Clock Sync" is on.
    // Other ids without a parameter are refused.
    bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override;

protected:
    void registerParameters() override;
};

class MIDI_StepSequencerModule : public MIDISoundModule<MIDI_Module> {
public:
    static constexpr std::int32_t factoryTypeId = 15;
    static constexpr std::uint32_t objectCodeValue = 0x73736571; // 'sseq'

    // One row per step: two flags and three numbers, stored as the document gives them.
    class StepPublishingList
        : public PublishingList<std::tuple<bool, bool, std::int32_t, std::int32_t, std::int32_t>> {
    public:
        MIDI_StepSequencerModule* owner() const { return owner_; }
        void setOwner(MIDI_StepSequencerModule* owner) { owner_ = owner; }

    private:
        MIDI_StepSequencerModule* owner_ = nullptr;
    };

    MIDI_StepSequencerModule() : MIDISoundModule(objectCodeValue) {}

    // The sound-module part, the step list (initialised, its owner set), then the module.
    void attach(ThroughputLayer* parentSlot) override;
    // The layer's and the sound-module part's deinit, then the step list's owner cleared and the
    // list deinitialised.
    void deinit() override;
    StepPublishingList& steps() { return steps_; }

    // With the variables flag, 'sseq' version 1 and its step list ('seqs' version 1: the count,
    // then per step two flag bytes and three int32, each row announced).
    bool readAfterSoundModule(GP::Stream& stream, std::uint32_t flags) override;
    bool readSteps(GP::Stream& stream);

protected:
    void registerParameters() override;

private:
    StepPublishingList steps_;
};

} // namespace OV::V2IMPORT::DESC
