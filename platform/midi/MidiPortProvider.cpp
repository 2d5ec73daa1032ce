// The process's MIDI port provider.
#include "platform/midi/AlsaSequencerPorts.h"
#include "platform/midi/MidiPorts.h"
#include "platform/midi/ScriptedMidiPorts.h"

#include <cstdlib>

namespace OV::PLATFORM {

std::unique_ptr<MidiPortProvider> createMidiPortProvider() {
    if (const char* script = std::getenv("OV_MIDI_SCRIPT"); script && *script) {
        auto scripted = std::make_unique<ScriptedMidiPorts>();
        scripted->serveFifo(script);
        return scripted;
    }
    return std::make_unique<AlsaSequencerPorts>();
}

} // namespace OV::PLATFORM
