// Shared reading rules of the first-version records.
#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"

#include "importer/framework/ChunkBounds_V2IMPORT.h"

#include <algorithm>
#include <new>

namespace OV::V2IMPORT::VESK1 {

namespace {

template <typename T> T arrived(GP::Stream& stream, T value) {
    throwIfBad(stream);
    return value;
}

} // namespace

void throwIfBad(GP::Stream& stream) {
    if (stream.getState() == GP::IStorage::StateError) throw streamIsBadMessage;
}

void checkStream(GP::Stream& stream) {
    throwIfBad(stream);
    const GP::IStorage* storage = stream.storage;
    if (storage && storage->isOpen() &&
        (storage->mode == GP::IStorage::ModeRead || storage->mode == GP::IStorage::ModeReadWrite))
        return;
    throw streamFalseMessage;
}

std::uint8_t readByte(GP::Stream& stream) {
    return arrived(stream, stream.readUInt8());
}
std::uint16_t readWord16(GP::Stream& stream) {
    return arrived(stream, stream.readUInt16());
}
std::uint32_t readWord(GP::Stream& stream) {
    return arrived(stream, stream.readUInt32());
}
std::int32_t readInteger(GP::Stream& stream) {
    return arrived(stream, stream.readInt32());
}
float readReal(GP::Stream& stream) {
    return arrived(stream, stream.readFloat());
}
double readDouble(GP::Stream& stream) {
    return arrived(stream, stream.readDouble());
}
std::string readText(GP::Stream& stream) {
    // The stream takes memory only for bytes that arrive and fails a length beyond them.
    std::string text = stream.readString();
    throwIfBad(stream);
    return text;
}

void requireCount(GP::Stream& stream, std::uint64_t count, std::uint64_t smallestRecord) {
    if (!countFits(stream, count, smallestRecord)) throw streamFalseMessage;
}

std::unique_ptr<GP::MemoryStream> copyBlock(GP::Stream& stream) {
    throwIfBad(stream);
    const std::uint32_t length = readWord(stream);
    if (length == 0) return nullptr;
    const std::uint64_t left = bytesLeft(stream);
    if (left != unknownBytesLeft && length > left) throw streamIsBadMessage;
    // Read in 64 KiB steps, the buffer growing with what arrives: a length the storage cannot back takes no
    // more memory than the bytes that are really there.
    std::string bytes;
    constexpr std::uint32_t step = 64 * 1024;
    while (bytes.size() < length) {
        const std::size_t want = std::min<std::size_t>(step, length - bytes.size());
        const std::size_t at = bytes.size();
        bytes.resize(at + want);
        if (stream.read(bytes.data() + at, want) != want) throw streamIsBadMessage;
    }
    throwIfBad(stream);
    auto block = std::make_unique<GP::MemoryStream>();
    if (!block->memoryStorage.open(GP::IStorage::ModeReadWrite, length, 1024)) throw streamIsBadMessage;
    block->setByteOrder(stream.getByteOrder());
    if (block->write(bytes.data(), length) != length) throw streamIsBadMessage;
    block->memoryStorage.seek64(0, GP::IStorage::FromStart);
    return block;
}

void readSubBlock(GP::Stream& stream, const BlockReader& reader) {
    std::unique_ptr<GP::MemoryStream> block = copyBlock(stream);
    if (block) reader(*block);
}

bool PresetContentStorage::read(GP::Stream& stream, ImportMixer* owner) {
    lastFailure_ = nullptr;
    // Records read records inside them (buses their channels, channels their input buses, main
    // slots their sounds): a forged chain of them ends here instead of at the end of the stack.
    thread_local std::int32_t depth = 0;
    if (depth >= maximumRecordNesting) {
        lastFailure_ = streamFalseMessage;
        return false;
    }
    struct Level {
        std::int32_t& depth;
        explicit Level(std::int32_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(depth);
    try {
        readRecord(stream, owner);
        return true;
    } catch (const char* text) {
        lastFailure_ = text;
    } catch (const std::bad_alloc&) {
        lastFailure_ = streamFalseMessage;
    }
    return false;
}

void PresetContentStorage::readRecord(GP::Stream& stream, ImportMixer*) {
    checkStream(stream);
}

} // namespace OV::V2IMPORT::VESK1
