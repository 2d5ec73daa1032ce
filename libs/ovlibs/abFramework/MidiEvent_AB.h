// Timed event records that travel from the MIDI driver, the editor and the clocks to the instrument:
// the 48-byte MidiEvent, copied whole between stacks, lists and callers, and the variable-size
// system-exclusive record, shared between the MIDI input thread and its consumers.
// MidiEvent is a plain value (any thread); MidiSysExEvent records are created off the audio thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace OV::AB {

struct MidiEvent {
    enum Kind : int32_t {
        kindMidi = 1,
        kindSystemExclusive = 2,
        kindParameter = 3,
        kindTempo = 4,
    };
    // Flag byte in message[3]: channel messages (status below 0xF0) and system messages.
    static constexpr uint8_t channelMessageFlag = 0x20;
    static constexpr uint8_t systemMessageFlag = 0x10;
    static constexpr int32_t recordSize = 48;

    // The whole record's size: 48, or the allocation of a system-exclusive record.
    int32_t size = recordSize;
    int32_t kind = kindMidi;
    // Sample offset inside the current block; the event list's sort key.
    uint32_t time = 0;
    // Input port id (MIDI, system exclusive), parameter index (parameter), -1 for no port.
    int32_t port = -1;
    // MIDI: data 2, data 1, status, flag. System exclusive: 0xF0 and the manufacturer id in three bytes.
    // Parameter: the normalised value as a float. Tempo: spare, numerator, denominator, spare.
    uint8_t message[4] = {0, 0, 0, 0};
    // Tempo: beats per minute as a float. System exclusive: number of data bytes as an int32.
    uint8_t value[4] = {0, 0, 0, 0};
    uint8_t reserved[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t tag = -1;
    uint8_t reserved2[4] = {0, 0, 0, 0};
    // Time stamp of the MIDI driver (getTimeMicroseconds).
    int64_t timeMicroseconds = 0;

    // A MIDI message event (kind 1) with the given bytes; everything else as a new event.
    static MidiEvent midiMessage(uint8_t status, uint8_t data1, uint8_t data2);

    void setMidiMessage(uint8_t status, uint8_t data1, uint8_t data2) {
        message[0] = data2;
        message[1] = data1;
        message[2] = status;
        message[3] = status < 0xF0 ? channelMessageFlag : systemMessageFlag;
    }
    uint8_t status() const { return message[2]; }
    uint8_t data1() const { return message[1]; }
    uint8_t data2() const { return message[0]; }
    // The four message bytes as one little-endian word: (flag << 24) | (status << 16) | (data1 << 8) | data2.
    uint32_t messageWord() const {
        return uint32_t(message[0]) | uint32_t(message[1]) << 8 | uint32_t(message[2]) << 16 |
               uint32_t(message[3]) << 24;
    }

    float parameterValue() const { return loadFloat(message); }
    void setParameterValue(float v) { std::memcpy(message, &v, 4); }

    float tempo() const { return loadFloat(value); }
    void setTempo(float bpm) { std::memcpy(value, &bpm, 4); }
    int32_t numerator() const { return message[1]; }
    int32_t denominator() const { return message[2]; }

    int32_t dataCount() const {
        int32_t n;
        std::memcpy(&n, value, 4);
        return n;
    }
    void setDataCount(int32_t n) { std::memcpy(value, &n, 4); }

private:
    static float loadFloat(const uint8_t* p) {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
};

static_assert(sizeof(MidiEvent) == 48, "MidiEvent is copied as a 48-byte record");

// A kind-2 MidiEvent header with its data bytes directly behind it, in one allocation.
// Records are created and grown by the system-exclusive assembler of a MIDI input and handed on in a
// shared pointer whose last release frees the record.
struct MidiSysExEvent : MidiEvent {
    struct Deleter {
        void operator()(MidiSysExEvent* record) const { destroy(record); }
    };
    using Owner = std::unique_ptr<MidiSysExEvent, Deleter>;

    // Larger requests are refused (create answers none): a message that never ends must not be able
    // to grow a record without bound.
    static constexpr uint32_t maxCapacity = 1u << 24;

    // A record that can hold `capacity` data bytes (at least 4, rounded up to a multiple of 4); none when
    // the capacity is above maxCapacity or memory runs out.
    static Owner create(uint32_t capacity);
    // A record with room for `capacity` bytes (rounded up to a multiple of 4). An equal capacity gives
    // the record back unchanged; otherwise a new record replaces it, carrying time, port, message,
    // value, time stamp and, with `keep`, the data bytes that fit. `record` is left empty whenever the
    // record is replaced; when the new record cannot be made the old one is returned as it was.
    static Owner resize(Owner& record, uint32_t capacity, bool keep);

    uint32_t capacity() const { return size >= 56 ? uint32_t(size) - 52 : 0; }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(this) + sizeof(MidiEvent); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(MidiEvent); }
    // Stores the byte at `position` and returns position + 1; a position at or beyond the capacity
    // stores nothing and returns the record's size.
    uint32_t appendByte(uint32_t position, uint8_t byte);

private:
    static void destroy(MidiSysExEvent* record);
};

using MidiSysExEventPtr = std::shared_ptr<MidiSysExEvent>;

} // namespace OV::AB
