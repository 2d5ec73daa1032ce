// The MIDI byte-stream parser of every MIDI port: it turns raw bytes into short messages (with running
// status and the system filter) and assembles system-exclusive messages into records that grow by
// doubling, handed on without a copy.
// Thread: the input's callback thread only, while the port is open.
#pragma once

#include "abFramework/MidiEvent_AB.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace OV::ZSA {

class MidiByteParser {
public:
    using ShortHandler = std::function<void(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)>;
    using SysExHandler = std::function<void(const OV::AB::MidiSysExEventPtr& message)>;

    // 0xF4, 0xF5, 0xF6, 0xFD, 0xFE and 0xFF are dropped.
    static constexpr uint32_t defaultSystemFilter = 57456;
    static constexpr uint32_t firstRecordCapacity = 128;

    explicit MidiByteParser(uint32_t systemFilter = defaultSystemFilter) : systemFilter(systemFilter) {}
    MidiByteParser(const MidiByteParser&) = delete;
    MidiByteParser& operator=(const MidiByteParser&) = delete;

    void setShortHandler(ShortHandler handler) { shortHandler = std::move(handler); }
    void setSysExHandler(SysExHandler handler) { sysExHandler = std::move(handler); }

    // Feeds `count` bytes that arrived at `time` (microseconds).
    void parse(const uint8_t* bytes, std::size_t count, uint64_t time);

    uint8_t runningStatus = 0; // 0xF0 inside a system-exclusive message
    uint8_t dataBytes[3] = {0, 0, 0};
    uint32_t position = 0; // inside system exclusive, 0 ignores the rest of the message
    uint32_t remaining = 0;
    uint32_t sysExLength = 0;
    OV::AB::MidiSysExEvent::Owner record;
    ShortHandler shortHandler;
    SysExHandler sysExHandler;
    uint32_t systemFilter;
    // 0 accepts every message; b << 16 a one-byte id b; b2 << 8 | b3 the three-byte id 0, b2, b3.
    uint32_t manufacturerFilter = 0;

private:
    void sysExByte(uint8_t b, uint64_t time);
    void statusByte(uint8_t b);
    void dataByte(uint8_t b, uint64_t time);
    void abandonSysEx();
};

} // namespace OV::ZSA
