// The process's MIDI port provider.
#include "platform/midi/AlsaSequencerPorts.h"
#include "platform/midi/JackMidiPorts.h"
#include "platform/midi/MidiPorts.h"
#include "platform/midi/ScriptedMidiPorts.h"

#include <cstdlib>

namespace OV::PLATFORM {

namespace {
std::unique_ptr<MidiPortProvider> createSystemPorts() {
    if (const char* script = std::getenv("OV_MIDI_SCRIPT"); script && *script) {
        auto scripted = std::make_unique<ScriptedMidiPorts>();
        scripted->serveFifo(script);
        return scripted;
    }
    return std::make_unique<AlsaSequencerPorts>();
}
} // namespace

std::unique_ptr<MidiPortProvider> createMidiPortProvider() {
    // The JACK MIDI input after the system's ports: their numbers stay as they were without JACK.
    return std::make_unique<JoinedMidiPorts>(createSystemPorts(), std::make_unique<JackMidiPorts>());
}

} // namespace OV::PLATFORM
