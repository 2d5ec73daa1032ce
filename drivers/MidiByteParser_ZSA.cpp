// The MIDI byte-stream parser.
#include "drivers/MidiByteParser_ZSA.h"

#include "gp/LogCategory_GP.h"

namespace OV::ZSA {

namespace {
// Sorts a raw byte stream, one byte at a time, into short messages and system-exclusive records.
// Bytes from 0xF8 up are handled at once, bytes inside system exclusive go to sysExByte, and the
// rest to statusByte or dataByte. The state stays in members between calls, so a message may be
// split over several calls of parse.
constexpr int32_t logLevelInfo = 2;

OV::GP::InternedName logCategoryAB() {
    static const OV::GP::InternedName category = OV::GP::internName("ab");
    return category;
}
} // namespace

void MidiByteParser::parse(const uint8_t* bytes, std::size_t count, uint64_t time) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b >= 0xF8) {
            // Real-time bytes may sit inside any message and change nothing.
            const bool passed = b <= 0xFC || b == 0xFF;
            // Bit n of the filter drops status 0xF0 + n: 0xF8 tests bit 8, which is clear in the
            // default filter.
            if (passed && !(systemFilter & (1u << (b - 0xF0))) && shortHandler) shortHandler(b, 0, 0, time);
            continue;
        }
        // Tested before the status check, so that 0xF7 and the payload both reach sysExByte.
        if (runningStatus == 0xF0) {
            sysExByte(b, time);
            continue;
        }
        if (b >= 0x80)
            statusByte(b);
        else
            dataByte(b, time);
    }
}

void MidiByteParser::sysExByte(uint8_t b, uint64_t time) {
    if (b >= 0x80) {
        runningStatus = 0;
        if (b == 0xF7) {
            // A first id byte of 0 needs two more, which takes position to 4: F0 00 20 F7 stops at
            // position 3 and is dropped.
            const bool idComplete = dataBytes[0] != 0 || position >= 4;
            if (position >= 2 && idComplete && sysExLength > 0 && sysExHandler && record) {
                // Ownership moves to the message, leaving record empty; an undelivered record
                // stays and is reused.
                OV::AB::MidiSysExEventPtr message(record.release(), OV::AB::MidiSysExEvent::Deleter());
                message->setDataCount(int32_t(sysExLength));
                message->timeMicroseconds = int64_t(time);
                sysExHandler(message);
            }
            return;
        }
        OV::GP::logToCategory(logCategoryAB(), logLevelInfo, "Cancelled invalid SysEx message.");
        // The byte that broke the message may begin the next one, so it is still handled as a
        // status.
        statusByte(b);
        return;
    }
    // The rest of an ignored message is swallowed until a status byte comes.
    if (position == 0) return;
    if (position == 1) {
        // A 0 passes for now, as it opens a three-byte id that is compared at position 3.
        if (manufacturerFilter != 0 && b != 0 && manufacturerFilter != uint32_t(b) << 16) {
            position = 0;
            return;
        }
        dataBytes[0] = b;
        position = 2;
        sysExLength = 0;
        return;
    }
    if ((position == 2 || position == 3) && dataBytes[0] == 0) {
        dataBytes[position - 1] = b;
        if (position == 3 && manufacturerFilter != 0 &&
            manufacturerFilter != (uint32_t(dataBytes[1]) << 8 | dataBytes[2])) {
            position = 0;
            return;
        }
        ++position;
        return;
    }
    // A payload byte.
    ++position;
    // The record is made only at the first payload byte, so a message rejected by its id allocates
    // nothing.
    if (sysExLength == 0) {
        if (!record)
            record = OV::AB::MidiSysExEvent::create(firstRecordCapacity);
        else
            record->setDataCount(0);
        if (!record) {
            position = 0;
            return;
        }
        const bool oneByteId = dataBytes[0] != 0;
        record->message[1] = oneByteId ? dataBytes[0] : 0;
        record->message[2] = oneByteId ? 0 : dataBytes[1];
        record->message[3] = oneByteId ? 0 : dataBytes[2];
    }
    if (sysExLength == record->capacity()) {
        record->setDataCount(int32_t(sysExLength));
        const uint32_t before = record->capacity();
        // Widened to 64 bits so that doubling cannot wrap before the limit is tested. If the limit
        // forbids growth, the capacity stays equal to before and the message is abandoned.
        const uint64_t wanted = uint64_t(before) * 2;
        if (wanted <= OV::AB::MidiSysExEvent::maxCapacity)
            record = OV::AB::MidiSysExEvent::resize(record, uint32_t(wanted), true);
        if (!record || record->capacity() == before) {
            // A message that outgrows the largest record is dropped as a broken one.
            abandonSysEx();
            return;
        }
    }
    sysExLength = record->appendByte(sysExLength, b);
}

void MidiByteParser::abandonSysEx() {
    OV::GP::logToCategory(logCategoryAB(), logLevelInfo, "Cancelled invalid SysEx message.");
    // With no status, dataByte drops the remaining payload.
    runningStatus = 0;
    position = 0;
    sysExLength = 0;
}

void MidiByteParser::statusByte(uint8_t b) {
    if (b >= 0xF0) {
        if (systemFilter & (1u << (b - 0xF0))) {
            // Clearing the status also discards the data bytes that follow a filtered message.
            runningStatus = 0;
            dataBytes[0] = dataBytes[1] = dataBytes[2] = 0;
            return;
        }
        runningStatus = b;
        position = 1;
        remaining = 0;
        switch (b) {
        case 0xF0:
            sysExLength = 0;
            break;
        case 0xF1:
        case 0xF3:
            remaining = 1;
            break;
        case 0xF2:
            remaining = 2;
            break;
        default:
            runningStatus = 0;
            break;
        }
        return;
    }
    runningStatus = b;
    position = 1;
    const uint8_t kind = b & 0xF0;
    remaining = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

void MidiByteParser::dataByte(uint8_t b, uint64_t time) {
    if (runningStatus == 0 || remaining == 0 || position >= 3) return;
    dataBytes[position - 1] = b;
    --remaining;
    if (remaining > 0) {
        ++position;
        return;
    }
    if (runningStatus < 0xF0) {
        // Running status: position now equals the number of data bytes, so the count is rearmed
        // without a new status. 90 3C 40 3E 40 gives two messages.
        remaining = position;
        position = 1;
    }
    if (shortHandler) shortHandler(runningStatus, dataBytes[0], dataBytes[1], time);
}

} // namespace OV::ZSA
