// Typed stream values with explicit byte-order code.
#include "gp/Stream_GP.h"

#include "gp/TextConversion_GP.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace OV::GP {

namespace {

// Strings shorter than this come in one storage read; longer ones in pieces that at most double
// what has already arrived.
constexpr uint64_t firstPayloadPiece = 64 * 1024;
// Wide strings up to this many units are read without touching the heap.
constexpr uint32_t fixedWideUnits = 1023;

template <typename T> T decode(const uint8_t* bytes, bool littleEndian) {
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        const size_t shift = 8 * (littleEndian ? i : sizeof(T) - 1 - i);
        value |= static_cast<T>(static_cast<T>(bytes[i]) << shift);
    }
    return value;
}

template <typename T> void encode(T value, uint8_t* bytes, bool littleEndian) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        const size_t shift = 8 * (littleEndian ? i : sizeof(T) - 1 - i);
        bytes[i] = static_cast<uint8_t>(value >> shift);
    }
}

// UTF-16 units from their stored bytes, in the stream's order; `units` may alias `bytes`.
void decodeUnits(const uint8_t* bytes, char16_t* units, uint64_t count, bool littleEndian) {
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t first = bytes[2 * i];
        const uint8_t second = bytes[2 * i + 1];
        units[i] = littleEndian ? static_cast<char16_t>(first | second << 8)
                                : static_cast<char16_t>(first << 8 | second);
    }
}

} // namespace

bool Stream::hasFailed() const {
    return storage == nullptr || storage->state == IStorage::StateClosed ||
           storage->state == IStorage::StateError;
}

bool Stream::isAtEnd() const {
    return storage != nullptr && storage->state == IStorage::StateEnd;
}

int32_t Stream::getState() const {
    return storage != nullptr ? storage->state : IStorage::StateClosed;
}

void Stream::markFailed() {
    if (storage != nullptr && storage->state != IStorage::StateClosed) storage->state = IStorage::StateError;
}

template <typename T> T Stream::readUnsigned() {
    uint8_t bytes[sizeof(T)] = {};
    if (storage != nullptr) storage->read(bytes, sizeof(T));
    return decode<T>(bytes, byteOrder == AsStored);
}

template <typename T> uint64_t Stream::writeUnsigned(T value) {
    uint8_t bytes[sizeof(T)];
    encode<T>(value, bytes, byteOrder == AsStored);
    return storage != nullptr ? storage->write(bytes, sizeof(T)) : 0;
}

uint8_t Stream::readUInt8() {
    return readUnsigned<uint8_t>();
}
uint16_t Stream::readUInt16() {
    return readUnsigned<uint16_t>();
}
int32_t Stream::readInt32() {
    return static_cast<int32_t>(readUnsigned<uint32_t>());
}
uint32_t Stream::readUInt32() {
    return readUnsigned<uint32_t>();
}
uint64_t Stream::readUInt64() {
    return readUnsigned<uint64_t>();
}
float Stream::readFloat() {
    return std::bit_cast<float>(readUnsigned<uint32_t>());
}
double Stream::readDouble() {
    return std::bit_cast<double>(readUnsigned<uint64_t>());
}

uint64_t Stream::writeUInt8(uint8_t value) {
    return writeUnsigned<uint8_t>(value);
}
uint64_t Stream::writeInt8(int8_t value) {
    return writeUnsigned<uint8_t>(static_cast<uint8_t>(value));
}
uint64_t Stream::writeUInt16(uint16_t value) {
    return writeUnsigned<uint16_t>(value);
}
uint64_t Stream::writeInt32(int32_t value) {
    return writeUnsigned<uint32_t>(static_cast<uint32_t>(value));
}
uint64_t Stream::writeUInt32(uint32_t value) {
    return writeUnsigned<uint32_t>(value);
}
uint64_t Stream::writeUInt64(uint64_t value) {
    return writeUnsigned<uint64_t>(value);
}
uint64_t Stream::writeFloat(float value) {
    return writeUnsigned<uint32_t>(std::bit_cast<uint32_t>(value));
}
uint64_t Stream::writeDouble(double value) {
    return writeUnsigned<uint64_t>(std::bit_cast<uint64_t>(value));
}

uint64_t Stream::write(const void* bytes, uint64_t size) {
    return storage != nullptr ? storage->write(bytes, size) : 0;
}

uint64_t Stream::read(void* bytes, uint64_t size) {
    return storage != nullptr ? storage->read(bytes, size) : 0;
}

bool Stream::readPayload(std::string& out, uint64_t size) {
    out.clear();
    if (storage == nullptr) return false;
    while (out.size() < size) {
        const uint64_t have = out.size();
        uint64_t piece = have < firstPayloadPiece ? firstPayloadPiece : have;
        if (piece > size - have) piece = size - have;
        out.resize(have + piece);
        const uint64_t got = storage->read(out.data() + have, piece);
        if (got < piece) {
            out.clear();
            markFailed();
            return false;
        }
    }
    return true;
}

std::string Stream::readString() {
    const uint32_t length = readUInt32();
    std::string text;
    if (length != 0) readPayload(text, length);
    return text;
}

std::unique_ptr<char[]> Stream::readCString() {
    const uint8_t length = readUInt8();
    auto text = std::make_unique<char[]>(length + 1u);
    if (length != 0 && read(text.get(), length) < length) {
        std::memset(text.get(), 0, length + 1u);
        markFailed();
    }
    return text;
}

uint64_t Stream::writeString(const std::string& text) {
    if (text.size() > UINT32_MAX) {
        markFailed();
        return 0;
    }
    uint64_t written = writeUInt32(static_cast<uint32_t>(text.size()));
    if (!text.empty()) written = write(text.data(), text.size());
    return written;
}

std::string Stream::readWideString() {
    const uint32_t count = readUInt32();
    std::string text;
    if (count == 0) return text;
    const bool littleEndian = byteOrder == AsStored;
    if (count <= fixedWideUnits) {
        char16_t units[fixedWideUnits];
        const uint64_t size = 2ull * count;
        if (read(units, size) < size) {
            markFailed();
            return text;
        }
        decodeUnits(reinterpret_cast<const uint8_t*>(units), units, count, littleEndian);
        appendUtf16AsUtf8(text, units, count);
        return text;
    }
    std::string bytes;
    if (!readPayload(bytes, 2ull * count)) return text;
    std::u16string units(count, u'\0');
    decodeUnits(reinterpret_cast<const uint8_t*>(bytes.data()), units.data(), count, littleEndian);
    appendUtf16AsUtf8(text, units.data(), count);
    return text;
}

uint64_t Stream::writeWideString(const std::string& text) {
    const std::u16string units = toWide(text);
    if (units.size() > UINT32_MAX) {
        markFailed();
        return 0;
    }
    uint64_t written = writeUInt32(static_cast<uint32_t>(units.size()));
    if (units.empty()) return written;
    std::string bytes(2 * units.size(), '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        encode<uint16_t>(units[i], reinterpret_cast<uint8_t*>(bytes.data()) + 2 * i, byteOrder == AsStored);
    }
    written = write(bytes.data(), bytes.size());
    return written;
}

} // namespace OV::GP
