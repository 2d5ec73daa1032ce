// System-exclusive records and MIDI event helpers. Record creation allocates: MIDI input thread or
// main thread, never the audio thread.
#include "abFramework/MidiEvent_AB.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace OV::AB {
namespace {

// Bytes allocated for a capacity: 56 up to 4 data bytes, else the capacity rounded up to 4 plus 52.
uint32_t recordBytesFor(uint32_t capacity) {
    if (capacity <= 4) return 56;
    return ((capacity + 3u) & ~3u) + 52u;
}

} // namespace

MidiEvent MidiEvent::midiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    MidiEvent event;
    event.setMidiMessage(status, data1, data2);
    return event;
}

MidiSysExEvent::Owner MidiSysExEvent::create(uint32_t capacity) {
    if (capacity > maxCapacity) return nullptr;
    const uint32_t bytes = recordBytesFor(capacity);
    void* memory = std::malloc(bytes);
    if (!memory) return nullptr;
    auto* record = new (memory) MidiSysExEvent();
    record->size = int32_t(bytes);
    record->kind = kindSystemExclusive;
    record->port = 0;
    record->message[0] = 0xF0;
    return Owner(record);
}

MidiSysExEvent::Owner MidiSysExEvent::resize(Owner& record, uint32_t capacity, bool keep) {
    if (!record) return nullptr;
    // Capacity as create would give it, so that an unchanged request keeps the record.
    const uint32_t rounded = capacity > maxCapacity ? capacity : recordBytesFor(capacity) - 52u;
    if (rounded == record->capacity()) return std::move(record);
    Owner grown = create(capacity);
    if (!grown) return std::move(record);
    if (keep) {
        grown->time = record->time;
        grown->port = record->port;
        std::memcpy(grown->message, record->message, sizeof(message));
        grown->timeMicroseconds = record->timeMicroseconds;
        const uint32_t stored = uint32_t(std::max(record->dataCount(), 0));
        const uint32_t carried = std::min({stored, record->capacity(), grown->capacity()});
        std::memcpy(grown->data(), record->data(), carried);
        grown->setDataCount(int32_t(carried));
    }
    record.reset();
    return grown;
}

uint32_t MidiSysExEvent::appendByte(uint32_t position, uint8_t byte) {
    if (position >= capacity()) return uint32_t(size);
    data()[position] = byte;
    setDataCount(std::max(dataCount(), int32_t(position + 1)));
    return position + 1;
}

void MidiSysExEvent::destroy(MidiSysExEvent* record) {
    if (!record) return;
    record->~MidiSysExEvent();
    std::free(record);
}

} // namespace OV::AB
