// A length-prefixed run of bytes that a document stores for someone else (the instrument's state
// of a preset, a picture, any binary payload), and its form with a trailing tag. A pending writer
// can produce the payload at the next write in place of the stored bytes; it is used once.
#pragma once

#include "gp/MemoryStream_GP.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class ReadContext;
struct WriteContext;

class BinaryChunk {
public:
    using PendingWriter = std::function<bool(GP::Stream&)>;
    static constexpr uint64_t kNoLimit = ~uint64_t{0};

    BinaryChunk();
    virtual ~BinaryChunk();
    BinaryChunk(const BinaryChunk&) = delete;
    BinaryChunk& operator=(const BinaryChunk&) = delete;

    // Version 1, the 64-bit size and the payload (the pending writer's, when one is set).
    virtual bool write(GP::Stream& stream, WriteContext& context);
    virtual bool read(GP::Stream& stream, ReadContext& context);

    // Replaces the payload with a copy of the bytes.
    bool assign(const void* bytes, uint64_t size);
    // The source's recorded size and a copy of its bytes; no pending writer.
    void copyFromChunk(const BinaryChunk& source);
    void setPendingWriter(PendingWriter writer) { pendingWriter = std::move(writer); }
    bool hasPendingWriter() const { return static_cast<bool>(pendingWriter); }
    // The recorded size; the bytes the data storage holds may be fewer.
    uint64_t getSize() const { return size; }
    void setSize(uint64_t value) { size = value; }
    // The payload; its storage is open only while the chunk holds bytes.
    GP::MemoryStream& getData() { return *data; }
    const GP::MemoryStream& getData() const { return *data; }
    // The bytes a write stores without a pending writer: the recorded size, never more than the
    // data storage holds, 0 when it is not open.
    uint64_t getStoredSize() const;

    // The most payload bytes the next read accepts; the owner sets it to the bytes left in its frame
    // so that a forged size takes no memory. Reset by every read.
    void setReadLimit(uint64_t limit) { readLimit = limit; }

protected:
    // The size and the payload (steps shared by both layouts).
    bool readSizeAndPayload(GP::Stream& stream, ReadContext& context);
    bool writeSizeAndPayload(GP::Stream& stream);

private:
    std::unique_ptr<GP::MemoryStream> data;
    uint64_t size = 0;
    PendingWriter pendingWriter;
    uint64_t readLimit = kNoLimit;
};

class PresetChunk : public BinaryChunk {
public:
    // Version 1, then the chunk's layout, then the tag.
    bool write(GP::Stream& stream, WriteContext& context) override;
    bool read(GP::Stream& stream, ReadContext& context) override;

    uint32_t tag = 0;
};

} // namespace OV::SOUND
