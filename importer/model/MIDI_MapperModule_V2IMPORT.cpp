// The MIDI mapper and its structure.
#include "importer/model/MIDI_MapperModule_V2IMPORT.h"

#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

namespace {

// Builds the filter and modifier chain inside the mapper and opens it to lookups from outside.
// Attaching comes first, because it gives each layer its MIDI pins; build then wires the outer and
// inner views to each other and links the chain. The mapper module builds its structure before it
// asks for the inner modules, which do not exist until then.
void wireBothWays(ThroughputLayer& outer, ThroughputLayer& inner) {
    connectViews(inner.outside(), outer.inside());
    connectViews(outer.inside(), inner.outside());
}

// A missing pin on either side leaves that link open without an error.
void connectMidi(InputPin* destination, OutputPin* source) {
    if (destination && source) destination->connect(source);
}

} // namespace

void MIDI_MapperStructure::attach(ThroughputLayer* parentModule) {
    Structure::attach(parentModule);
    if (!parentModule) return;
    ThroughputLayer::InsideView& parentInside = parentModule->inside();
    // Seen from inside, the parent's MIDI inputs are outputs, so the two counts change places.
    resizePins(0, 0, parentInside.midiOutputCount(), parentInside.midiInputCount());
}

void MIDI_MapperStructure::build() {
    if (parent_) wireBothWays(*parent_, *this);
    Engine* owner = engine();
    ObjectFactory* factory = owner ? owner->factory() : nullptr;
    // Without a factory built_ stays 0, and filter() and modifier() then return null.
    if (!factory) return;
    Module* filterModule = factory->create(MIDI_FilterModuleVariablesAsParameters::factoryTypeId);
    filterSlot_ = insertSlot(childCount(), nullptr, eSlotOrdinary, filterModule);
    Module* modifierModule = factory->create(MIDI_ModifierModuleVariablesAsParameters::factoryTypeId);
    modifierSlot_ = insertSlot(childCount(), nullptr, eSlotOrdinary, modifierModule);
    // Set before the null check, so a module that was created can still be found when the other is
    // missing; the chain is linked only when both exist.
    built_ = 1;
    if (!filterModule || !modifierModule) return;
    connectMidi(filterModule->outside().midiInput(0), inside().midiOutput(0));
    connectMidi(inside().midiInput(0), modifierModule->outside().midiOutput(0));
    connectMidi(modifierModule->outside().midiInput(0), filterModule->outside().midiOutput(0));
}

// Both slot numbers start at 0, which is also a valid position, so built_ tells an unset number
// from the first slot.
Module* MIDI_MapperStructure::filter() const {
    SlotBase* slot = built_ ? slotAt(filterSlot_) : nullptr;
    return slot ? slot->module() : nullptr;
}

Module* MIDI_MapperStructure::modifier() const {
    SlotBase* slot = built_ ? slotAt(modifierSlot_) : nullptr;
    return slot ? slot->module() : nullptr;
}

void MIDI_MapperStructureModule::attach(ThroughputLayer* parentSlot) {
    MIDISoundModule::attach(parentSlot);
    // Detaching drops all pins; MIDI_MapperStructure::attach instead returns early and leaves its
    // pins as they are.
    if (!parentSlot) {
        resizePins(0, 0, 0, 0);
        return;
    }
    ThroughputLayer::InsideView& slotInside = parentSlot->inside();
    resizePins(0, 0, slotInside.midiOutputCount(), slotInside.midiInputCount());
}

void MIDI_MapperStructureModule::build() {
    if (parent_) wireBothWays(*parent_, *this);
    StructureModule::build();
    MIDI_MapperStructure* inner = mapperStructure();
    if (!inner) return;
    // The filter is added before the modifier.
    for (Module* module : {inner->filter(), inner->modifier()}) {
        if (!module) continue;
        ParameterOwner::addSearchedOwner(static_cast<ParameterOwner*>(module));
        PropertyOwner::addSearchedOwner(static_cast<PropertyOwner*>(module));
    }
}

MIDI_MapperStructure* MIDI_MapperStructureModule::mapperStructure() const {
    return dynamic_cast<MIDI_MapperStructure*>(structure());
}

} // namespace OV::V2IMPORT::DESC
