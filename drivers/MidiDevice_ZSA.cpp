// The MIDI port base: how an input's parser reaches the engine.
// Thread: the handlers run on the input's callback thread.
#include "drivers/MidiDevice_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"

namespace OV::ZSA {

MidiDevice::~MidiDevice() = default;

OV::AB::MidiEvent MidiDevice::shortEvent(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) const {
    OV::AB::MidiEvent event;
    event.kind = OV::AB::MidiEvent::kindMidi;
    event.port = portId;
    event.setMidiMessage(status, data1 & 0x7F, data2 & 0x7F);
    event.timeMicroseconds = int64_t(time);
    return event;
}

void MidiDevice::connectParserToEngine() {
    parser.setShortHandler([this](uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) {
        AudioEngine* engine = driver ? driver->engine() : nullptr;
        if (engine) engine->midiEventReceived(this, shortEvent(status, data1, data2, time));
    });
    parser.setSysExHandler([this](const OV::AB::MidiSysExEventPtr& message) {
        AudioEngine* engine = driver ? driver->engine() : nullptr;
        if (!message || !engine || !engine->sysExForwarding) return;
        message->port = portId;
        engine->sysExReceived(this, message);
    });
}

} // namespace OV::ZSA
