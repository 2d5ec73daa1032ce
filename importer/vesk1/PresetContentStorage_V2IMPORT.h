// The base of every record of the older host's first document version, and the reading rules
// those records share: the three failure texts a record reader throws and catches in itself, reads
// that fail on a damaged stream, counts checked against the bytes left, and the length-prefixed
// blocks copied into memory streams of their own. Owner thread.
#pragma once

#include "gp/MemoryStream_GP.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::V2IMPORT::VESK1 {

class ImportMixer;

// The texts a record reader throws; each reader catches them itself and answers false.
inline constexpr const char* streamIsBadMessage = "Stream is Bad Message";
inline constexpr const char* streamFalseMessage = "Stream False Message";
inline constexpr const char* streamNilMessage = "Stream Nil Message";

// Throws streamIsBadMessage when the stream's storage is in the error state.
void throwIfBad(GP::Stream& stream);
// The base check of every record: bad storage throws streamIsBadMessage; an open storage in read
// or read-write mode passes; anything else throws streamFalseMessage.
void checkStream(GP::Stream& stream);

// Typed reads that throw streamIsBadMessage when the value did not arrive whole.
std::uint8_t readByte(GP::Stream& stream);
std::uint16_t readWord16(GP::Stream& stream);
std::uint32_t readWord(GP::Stream& stream);
std::int32_t readInteger(GP::Stream& stream);
float readReal(GP::Stream& stream);
double readDouble(GP::Stream& stream);
std::string readText(GP::Stream& stream);

// Throws streamFalseMessage unless `count` records of at least `smallestRecord` bytes each can
// still be in the stream (a forged count fails before anything is made for it).
void requireCount(GP::Stream& stream, std::uint64_t count, std::uint64_t smallestRecord);

// A uint32 length and that many bytes, copied into a new memory stream with the source's byte
// order, positioned at its start; none for a length of 0. A bad stream before the length throws
// streamIsBadMessage, a length beyond the bytes left or bytes that do not arrive throw it too.
std::unique_ptr<GP::MemoryStream> copyBlock(GP::Stream& stream);

using BlockReader = std::function<void(GP::Stream& block)>;
// copyBlock, then the reader on the copy (not called for a length of 0).
void readSubBlock(GP::Stream& stream, const BlockReader& reader);

class PresetContentStorage {
public:
    // Records read inside records at most this deep.
    static constexpr std::int32_t maximumRecordNesting = 256;

    PresetContentStorage() = default;
    virtual ~PresetContentStorage() = default;
    PresetContentStorage(const PresetContentStorage&) = delete;
    PresetContentStorage& operator=(const PresetContentStorage&) = delete;

    // The highest record version the class reads.
    virtual std::uint32_t supportedVersion() const { return 0; }
    // Reads the record; false on any failure, with the caught text in lastFailure. Never throws.
    bool read(GP::Stream& stream, ImportMixer* owner);

    // The block kept unparsed by keepPresetContent; none until one was read.
    GP::MemoryStream* presetContent() const { return presetContent_.get(); }
    // The text the last failed read caught (null after a read that succeeded).
    const char* lastFailure() const { return lastFailure_; }

protected:
    // The record reader: throws one of the three texts on failure.
    virtual void readRecord(GP::Stream& stream, ImportMixer* owner);
    void keepPresetContent(GP::Stream& stream) { presetContent_ = copyBlock(stream); }

private:
    std::unique_ptr<GP::MemoryStream> presetContent_;
    const char* lastFailure_ = nullptr;
};

} // namespace OV::V2IMPORT::VESK1
