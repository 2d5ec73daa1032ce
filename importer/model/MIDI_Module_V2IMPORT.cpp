// MIDI modules.
#include "importer/model/MIDI_Module_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/Stream_GP.h"

namespace OV::V2IMPORT::DESC {

// Gives a plain MIDI module its single input and output, and reads a MIDI sound module in either
// stored form, told apart by the first word.
void MIDI_Module::attach(ThroughputLayer* parentSlot) {
    Module::attach(parentSlot);
    resizePins(0, 0, 1, 1);
}

bool readMidiSoundModule(GP::Stream& stream, std::uint32_t flags, const std::function<bool()>& readLayer,
                         SoundModule& sound) {
    if (!stream.storage) return false;
    const std::int64_t start = stream.storage->tell64();
    const std::uint32_t magic = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (magic != midiSoundModuleMagic) {
        // That word already belongs to the older layer, so the position goes back before readLayer
        // runs; no controls are read on this path.
        stream.storage->seek64(start, GP::IStorage::FromStart);
        return !stream.hasFailed() && readLayer();
    }
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("msmo") || version > 1) return false;
    return readLayer() && sound.readControls(stream, flags);
}

} // namespace OV::V2IMPORT::DESC
