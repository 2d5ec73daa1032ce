// RIFF chunks of WAVE files: the chunk base, chunks cached in memory, chunks
// left in their source stream, the "fmt " record, and the list of a file's
// chunks in file order. A chunk list is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"

namespace OV::GP {
class Stream;
}

namespace OV::MEDIA {

inline constexpr uint32_t kRiffId = GP::fourCC("RIFF");
inline constexpr uint32_t kWaveId = GP::fourCC("WAVE");
inline constexpr uint32_t kDataId = GP::fourCC("data");
inline constexpr uint32_t kFormatId = GP::fourCC("fmt ");

// Reads a chunk id; at an odd position a zero pad byte before it is skipped.
uint32_t readFourCC(GP::Stream& stream);

class ChunkBase {
public:
    explicit ChunkBase(uint32_t id, uint32_t size = 0) : id(id), chunkSize(size) {}
    virtual ~ChunkBase() = default;
    ChunkBase(const ChunkBase&) = delete;
    ChunkBase& operator=(const ChunkBase&) = delete;

    virtual ChunkBase* clone() const = 0;
    // The payload size; the caller has read the id.
    virtual void read(GP::Stream& stream);
    // The payload size; the caller writes the id.
    virtual void write(GP::Stream& stream);
    virtual uint64_t readAt(void* buffer, uint64_t offset, uint64_t count) = 0;
    virtual void writeAt(const void* buffer, uint64_t offset, uint64_t count) = 0;
    virtual uint32_t size() const { return chunkSize; }
    virtual void setSize(uint32_t size) { chunkSize = size; }
    virtual void prepareWrite() {}

    uint32_t chunkId() const { return id; }

protected:
    uint32_t id;
    uint32_t chunkSize;
};

class MemoryCachedChunk : public ChunkBase {
public:
    explicit MemoryCachedChunk(uint32_t id) : ChunkBase(id) {}

    ChunkBase* clone() const override;
    // A size that overruns the source by more than 32 bytes is taken as 0 and
    // nothing is read.
    void read(GP::Stream& stream) override;
    void write(GP::Stream& stream) override;
    uint64_t readAt(void* buffer, uint64_t offset, uint64_t count) override;
    void writeAt(const void* buffer, uint64_t offset, uint64_t count) override;

protected:
    GP::MemoryStream payload;
};

class UnknownChunk : public MemoryCachedChunk {
public:
    using MemoryCachedChunk::MemoryCachedChunk;
};

class StreamedChunk : public ChunkBase {
public:
    explicit StreamedChunk(uint32_t id) : ChunkBase(id) {}

    ChunkBase* clone() const override;
    // Remembers where the payload starts and steps over it.
    void read(GP::Stream& stream) override;
    void write(GP::Stream& stream) override;
    uint64_t readAt(void* buffer, uint64_t offset, uint64_t count) override;
    void writeAt(const void* buffer, uint64_t offset, uint64_t count) override;

    uint64_t payloadStart() const { return start; }

private:
    GP::Stream* source = nullptr;
    uint64_t start = 0;
};

class WaveFormatChunk : public ChunkBase {
public:
    WaveFormatChunk() : ChunkBase(kFormatId, 16) {}

    ChunkBase* clone() const override;
    // The first 16 payload bytes; a longer payload is skipped by the caller.
    void read(GP::Stream& stream) override;
    void write(GP::Stream& stream) override;
    uint64_t readAt(void*, uint64_t, uint64_t) override { return 0; }
    void writeAt(const void*, uint64_t, uint64_t) override {}
    void prepareWrite() override { chunkSize = 16; }

    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

class ChunkList {
public:
    ChunkList() = default;
    ChunkList(const ChunkList&) = delete;
    ChunkList& operator=(const ChunkList&) = delete;

    // The RIFF header and the chunks after it, appended in file order.
    // swapped selects byte-reversed sizes (byte order 2).
    bool read(GP::Stream& stream, bool swapped);
    void clear() { chunks.clear(); }

    // The first chunk with the id, or none.
    ChunkBase* find(uint32_t id) const;
    const std::vector<std::unique_ptr<ChunkBase>>& items() const { return chunks; }

    uint32_t riffId = 0;
    uint32_t formType = 0;
    uint32_t riffSize = 0;
    uint32_t headerLength = 8;

private:
    std::vector<std::unique_ptr<ChunkBase>> chunks;
};

} // namespace OV::MEDIA
