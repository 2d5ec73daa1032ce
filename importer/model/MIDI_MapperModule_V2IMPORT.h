// The MIDI mapper: a structure module whose structure, made on build, chains a MIDI filter and a
// MIDI modifier (both with their variables as parameters) between its MIDI input and output; the
// inner modules' variables are found through the mapper. Owner thread.
#pragma once

#include "importer/model/MIDI_Module_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <cstddef>
#include <cstdint>

namespace OV::V2IMPORT::DESC {

class MIDI_MapperStructure : public Structure {
public:
    // The parent module's MIDI pins as its own (audio none), so that the chain has ends to wire.
    void attach(ThroughputLayer* parentModule) override;
    // Wired 1:1 with the parent, then a slot with a new filter (type 5) and one with a new
    // modifier (type 7), chained input -> filter -> modifier -> output.
    void build() override;

    bool isBuilt() const { return built_ != 0; }
    std::size_t filterSlot() const { return filterSlot_; }
    std::size_t modifierSlot() const { return modifierSlot_; }
    Module* filter() const;
    Module* modifier() const;

private:
    std::uint8_t built_ = 0;
    std::size_t filterSlot_ = 0;
    std::size_t modifierSlot_ = 0;
};

class MIDI_MapperStructureModule : public MIDISoundModule<StructureModule> {
public:
    static constexpr std::int32_t factoryTypeId = 16;
    static constexpr std::uint32_t objectCodeValue = 0x6D6D6170; // 'mmap'

    MIDI_MapperStructureModule() : MIDISoundModule(objectCodeValue) {}

    // The sound-module part and the module's attach; MIDI pins as many as the slot offers.
    void attach(ThroughputLayer* parentSlot) override;
    // Wired 1:1 with the slot, the structure made, attached and built, and the inner modules'
    // owners searched after the mapper's own.
    void build() override;
    MIDI_MapperStructure* mapperStructure() const;

protected:
    Structure* createStructure() override { return new MIDI_MapperStructure; }
};

} // namespace OV::V2IMPORT::DESC
