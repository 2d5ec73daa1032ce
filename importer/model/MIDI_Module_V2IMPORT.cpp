// MIDI modules.
#include "importer/model/MIDI_Module_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void MIDI_Module::attach(ThroughputLayer* parentSlot) {
    Module::attach(parentSlot);
    resizePins(0, 0, 1, 1);
}

} // namespace OV::V2IMPORT::DESC
