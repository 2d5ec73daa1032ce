// Typed values over a storage: fixed-width integers, floats, doubles and length-prefixed strings,
// in either byte order. Byte order 1 stores values little-endian; any other order (2 in practice)
// reverses every multi-byte value, and every UTF-16 unit of a wide string.
// A stream has no state of its own: failure and end are those of its storage.
#pragma once

#include "gp/IStorage_GP.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::GP {

class Stream {
public:
    enum ByteOrder : int32_t { AsStored = 1, Reversed = 2 };

    explicit Stream(IStorage* storage = nullptr) : storage(storage) {}
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void setByteOrder(int32_t order) { byteOrder = order; }
    int32_t getByteOrder() const { return byteOrder; }
    // True without a storage, or when the storage is closed (0) or in error (3).
    bool hasFailed() const;
    // True when the storage reached its end (state 2).
    bool isAtEnd() const;
    // The storage's state; 0 without a storage.
    int32_t getState() const;

    // Each typed read issues one storage read of the value's width. After a failed or short read
    // the value is not to be trusted; the missing bytes read as zero.
    uint8_t readUInt8();
    uint16_t readUInt16();
    int32_t readInt32();
    uint32_t readUInt32();
    uint64_t readUInt64();
    float readFloat();
    double readDouble();
    // uint32 byte length, then the bytes (UTF-8 by convention). A length beyond the bytes the storage
    // still holds marks the storage failed and gives an empty string; memory is only taken for
    // bytes that actually arrive.
    std::string readString();
    // uint8 byte length, then the bytes; the result holds them and a terminating zero.
    std::unique_ptr<char[]> readCString();
    // uint32 count of UTF-16 units, then the units, returned as UTF-8. Bounded like readString.
    std::string readWideString();

    // Writers return the count of the storage's last write.
    uint64_t writeUInt8(uint8_t value);
    uint64_t writeInt8(int8_t value);
    uint64_t writeUInt16(uint16_t value);
    uint64_t writeInt32(int32_t value);
    uint64_t writeUInt32(uint32_t value);
    uint64_t writeUInt64(uint64_t value);
    uint64_t writeFloat(float value);
    uint64_t writeDouble(double value);
    uint64_t writeString(const std::string& text);
    // The UTF-8 text as a uint32 count of UTF-16 units followed by the units.
    uint64_t writeWideString(const std::string& text);

    // Raw bytes, without byte-order handling.
    uint64_t write(const void* bytes, uint64_t size);
    uint64_t read(void* bytes, uint64_t size);

    IStorage* storage = nullptr;
    int32_t byteOrder = AsStored;

protected:
    // Called by the streams that embed their storage, before that storage goes away; a stream whose
    // storage writes trailing data (a compressed document) completes it here.
    void finishStorage() {}

private:
    template <typename T> T readUnsigned();
    template <typename T> uint64_t writeUnsigned(T value);
    // Reads `size` payload bytes into `out` in pieces that grow with what has arrived, so a forged
    // length cannot make the stream allocate more than the storage really holds. False, with the
    // storage marked failed, when the payload comes back short.
    bool readPayload(std::string& out, uint64_t size);
    void markFailed();
};

} // namespace OV::GP
