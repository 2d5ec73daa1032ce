// The MIDI filter and the MIDI modifier (shown as "MIDI Transformer"): their variables as
// parameters (the building blocks of the MIDI mapper and of their sound modules) or as properties
// (in mixer channel strips), and their sound modules. The variables only hold the settings; the
// modules keep no state of their own. Owner thread.
#pragma once

#include "importer/model/MIDI_Module_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

class MIDI_FilterModuleBase : public MIDI_Module {
public:
    static constexpr std::uint32_t channelThruId = 1000100;
    static constexpr std::uint32_t highVelocityId = 1000110;

    // The filter's eleven variables, in their order, as parameters of the module or as its
    // properties; none of them gets flag 0x400.
    void addVariables(bool asParameters);
};

class MIDI_FilterModuleVariablesAsParameters : public MIDI_FilterModuleBase {
public:
    static constexpr std::int32_t factoryTypeId = 5;

protected:
    // Only the list: the parent's parameters are not linked.
    void registerParameters() override { addVariables(true); }
};

class MIDI_FilterModuleVariablesAsProperties : public MIDI_FilterModuleBase {
public:
    static constexpr std::int32_t factoryTypeId = 6;

protected:
    void registerProperties() override { addVariables(false); }
};

class MIDI_ModifierModuleBase : public MIDI_Module {
public:
    static constexpr std::uint32_t transposeId = 1000200;
    static constexpr std::uint32_t curveId = 1000201;
    static constexpr std::uint32_t channelMappingId = 1000206;

    // The modifier's seven variables: the curve and the channel mapping first, then the
    // transposition and the four velocity limits.
    void addVariables(bool asParameters);
};

class MIDI_ModifierModuleVariablesAsParameters : public MIDI_ModifierModuleBase {
public:
    static constexpr std::int32_t factoryTypeId = 7;

protected:
    void registerParameters() override { addVariables(true); }
};

class MIDI_ModifierModuleVariablesAsProperties : public MIDI_ModifierModuleBase {
public:
    static constexpr std::int32_t factoryTypeId = 8;

protected:
    void registerProperties() override { addVariables(false); }
};

class MIDI_FilterSoundModule : public MIDISoundModule<MIDI_FilterModuleVariablesAsParameters> {
public:
    static constexpr std::int32_t factoryTypeId = 51;
    static constexpr std::uint32_t objectCodeValue = 0x6D66696C; // 'mfil'

    MIDI_FilterSoundModule() : MIDISoundModule(objectCodeValue) {}
};

class MIDI_ModifierSoundModule : public MIDISoundModule<MIDI_ModifierModuleVariablesAsParameters> {
public:
    static constexpr std::int32_t factoryTypeId = 52;
    static constexpr std::uint32_t objectCodeValue = 0x6D6D6F64; // 'mmod'

    MIDI_ModifierSoundModule() : MIDISoundModule(objectCodeValue) {}
};

} // namespace OV::V2IMPORT::DESC
