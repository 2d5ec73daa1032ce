// RIFF chunks of WAVE files.
#include "media/RiffChunk_MEDIA.h"

#include <algorithm>
#include <cstring>

#include "gp/Stream_GP.h"

using OV::GP::IStorage;

namespace OV::MEDIA {
namespace {

// Chunk payloads cross between streams in pieces of this size.
constexpr uint64_t kCopyPiece = 1024;

int64_t position(GP::Stream& stream) {
    // -1 stands for a stream without storage; callers test for it or clamp it.
    return stream.storage ? stream.storage->tell64() : -1;
}

// Bytes from the current position to the end of the storage; the position
// is kept.
uint64_t bytesToEnd(GP::Stream& stream) {
    IStorage* s = stream.storage;
    if (!s) return 0;
    const int64_t here = s->tell64();
    s->seek64(0, IStorage::FromEnd);
    const int64_t end = s->tell64();
    s->seek64(here, IStorage::FromStart);
    return here >= 0 && end > here ? uint64_t(end - here) : 0;
}

} // namespace

uint32_t readFourCC(GP::Stream& stream) {
    const int64_t here = position(stream);
    // Chunks start at even offsets, with a zero byte as padding after an odd payload. A nonzero
    // byte at an odd position means that the padding was left out, so the position goes back and
    // that byte becomes the first of the id.
    if (here > 0 && (here & 1)) {
        if (stream.readUInt8() != 0) stream.storage->seek64(here, IStorage::FromStart);
    }
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i)
        id = id << 8 | stream.readUInt8();
    return id;
}

void ChunkBase::read(GP::Stream& stream) {
    chunkSize = stream.readUInt32();
}

void ChunkBase::write(GP::Stream& stream) {
    stream.writeUInt32(chunkSize);
}

ChunkBase* MemoryCachedChunk::clone() const {
    auto* copy = new MemoryCachedChunk(id);
    uint8_t piece[kCopyPiece];
    // readAt moves the position of the payload storage and so is not const; the bytes stay
    // unchanged. The caller owns the returned copy.
    auto* self = const_cast<MemoryCachedChunk*>(this);
    for (uint64_t at = 0; at < chunkSize;) {
        const uint64_t n = self->readAt(piece, at, std::min<uint64_t>(kCopyPiece, chunkSize - at));
        if (n == 0) break;
        copy->writeAt(piece, at, n);
        at += n;
    }
    // writeAt has only counted the bytes that were copied; this restores the full size if the loop
    // stopped early.
    copy->chunkSize = chunkSize;
    return copy;
}

void MemoryCachedChunk::read(GP::Stream& stream) {
    ChunkBase::read(stream);
    // Some writers round a last chunk's size up past the end of the file; a
    // few bytes of overrun are read as far as they go, more is damage.
    const uint64_t available = bytesToEnd(stream);
    // With 100 bytes available, a size of 130 is accepted and 133 is not. Sizes of 2 GiB and more
    // are refused by the sign test. A refused chunk stays in the list with size 0.
    if (int32_t(chunkSize) < 0 || chunkSize > available + 32) {
        chunkSize = 0;
        return;
    }
    payload.memoryStorage.open(IStorage::ModeReadWrite, chunkSize, 1);
    if (chunkSize == 0) return;
    // Cleared first, so that the part a short read cannot fill holds zeros.
    std::memset(payload.memoryStorage.data(), 0, chunkSize);
    stream.read(payload.memoryStorage.data(), chunkSize);
}

void MemoryCachedChunk::write(GP::Stream& stream) {
    ChunkBase::write(stream);
    if (chunkSize && payload.memoryStorage.data()) stream.write(payload.memoryStorage.data(), chunkSize);
}

uint64_t MemoryCachedChunk::readAt(void* buffer, uint64_t offset, uint64_t count) {
    if (offset >= chunkSize || !payload.memoryStorage.isOpen()) return 0;
    // Limited to the chunk's end: with size 10, a request for 4 bytes at offset 8 gets 2.
    count = std::min<uint64_t>(count, chunkSize - offset);
    payload.memoryStorage.seek64(int64_t(offset), IStorage::FromStart);
    return payload.memoryStorage.read(buffer, count);
}

void MemoryCachedChunk::writeAt(const void* buffer, uint64_t offset, uint64_t count) {
    GP::MemoryStorage& m = payload.memoryStorage;
    if (!m.isOpen()) m.open(IStorage::ModeReadWrite, 0, 1);
    if (offset > m.getCapacity()) {
        m.seek64(0, IStorage::FromEnd);
        const uint8_t zeros[64] = {};
        // Writing past the end first fills the gap with zeros. The gap is measured once, before
        // the writes: 70 bytes go out as 64 and 6.
        for (uint64_t gap = offset - m.getCapacity(); gap > 0;) {
            const uint64_t n = std::min<uint64_t>(gap, sizeof zeros);
            m.write(zeros, n);
            gap -= n;
        }
    }
    m.seek64(int64_t(offset), IStorage::FromStart);
    m.write(buffer, count);
    // The size only grows; overwriting bytes in the middle leaves it as it is.
    chunkSize = uint32_t(std::max<uint64_t>(chunkSize, m.getPosition()));
}

ChunkBase* StreamedChunk::clone() const {
    auto* copy = new StreamedChunk(id);
    copy->chunkSize = chunkSize;
    // The copy shares the source stream and holds no audio of its own, so the stream must outlive
    // both chunks.
    copy->source = source;
    copy->start = start;
    return copy;
}

void StreamedChunk::read(GP::Stream& stream) {
    ChunkBase::read(stream);
    // The payload stays in the stream; only its place is remembered, and the seek below passes
    // over it. Later reads and writes go through this pointer.
    source = &stream;
    start = uint64_t(std::max<int64_t>(position(stream), 0));
    if (stream.storage) stream.storage->seek64(int64_t(chunkSize), IStorage::FromCurrent);
}

void StreamedChunk::write(GP::Stream& stream) {
    ChunkBase::write(stream);
    if (!source || !source->storage) return;
    source->storage->seek64(int64_t(start), IStorage::FromStart);
    // Writing back to the same stream copies nothing, since the payload is already there. The
    // position is left at the start of the payload.
    if (&stream == source) return;
    uint8_t piece[kCopyPiece];
    // Goes through a small buffer: 2500 bytes are copied as 1024, 1024 and 452. A source that ends
    // early ends the copy.
    for (uint64_t left = chunkSize; left > 0;) {
        const uint64_t n = source->read(piece, std::min<uint64_t>(kCopyPiece, left));
        if (n == 0) break;
        stream.write(piece, n);
        left -= n;
    }
}

uint64_t StreamedChunk::readAt(void* buffer, uint64_t offset, uint64_t count) {
    if (!source || !source->storage || offset >= chunkSize) return 0;
    IStorage& s = *source->storage;
    const int64_t target = int64_t(start + offset);
    // A failed read elsewhere leaves the storage refusing reads until an
    // absolute seek; seeking also then is what clears it.
    if (!s.isUsable() || s.tell64() != target) s.seek64(target, IStorage::FromStart);
    return s.read(buffer, std::min<uint64_t>(count, chunkSize - offset));
}

void StreamedChunk::writeAt(const void* buffer, uint64_t offset, uint64_t count) {
    if (!source || !source->storage) return;
    IStorage& s = *source->storage;
    s.seek64(int64_t(start + offset), IStorage::FromStart);
    s.write(buffer, count);
    const int64_t end = s.tell64();
    // Grows the size when the write went past the old end: with start 44 and an end at 1068 the
    // chunk holds at least 1024 bytes. An end before start is ignored.
    if (end >= int64_t(start)) chunkSize = uint32_t(std::max<uint64_t>(chunkSize, uint64_t(end) - start));
}

ChunkBase* WaveFormatChunk::clone() const {
    auto* copy = new WaveFormatChunk;
    copy->formatTag = formatTag;
    copy->channels = channels;
    copy->sampleRate = sampleRate;
    copy->byteRate = byteRate;
    copy->blockAlign = blockAlign;
    copy->bitsPerSample = bitsPerSample;
    return copy;
}

void WaveFormatChunk::read(GP::Stream& stream) {
    ChunkBase::read(stream);
    // These fields take 16 bytes whatever size the chunk states; ChunkList::read then moves on by
    // the stated size, which passes over any extension.
    formatTag = stream.readUInt16();
    channels = stream.readUInt16();
    sampleRate = stream.readUInt32();
    byteRate = stream.readUInt32();
    blockAlign = stream.readUInt16();
    bitsPerSample = stream.readUInt16();
}

void WaveFormatChunk::write(GP::Stream& stream) {
    ChunkBase::write(stream);
    // Derived anew, so changed fields cannot leave a stale rate: 16 bits, 2 channels and 44,100 Hz
    // give 2 * 2 * 44,100 = 176,400.
    byteRate = uint32_t(bitsPerSample / 8) * channels * sampleRate;
    stream.writeUInt16(formatTag);
    stream.writeUInt16(channels);
    stream.writeUInt32(sampleRate);
    stream.writeUInt32(byteRate);
    stream.writeUInt16(blockAlign);
    stream.writeUInt16(bitsPerSample);
}

bool ChunkList::read(GP::Stream& stream, bool swapped) {
    if (!stream.storage) return false;
    stream.setByteOrder(swapped ? GP::Stream::Reversed : GP::Stream::AsStored);
    riffId = readFourCC(stream);
    riffSize = stream.readUInt32();
    formType = readFourCC(stream);
    headerLength = 8;
    if (!stream.storage->isUsable()) return false;
    // The walk ends where the RIFF size says or where the bytes end, whichever
    // comes first: a size field claiming more than the file holds must not
    // turn the walk into millions of empty chunks beyond the end.
    const int64_t here = position(stream);
    // The RIFF size does not count its own eight header bytes. The sum is made in 64 bits so that
    // a size near the 32-bit limit cannot wrap.
    const uint64_t end = std::min<uint64_t>(uint64_t(riffSize) + 8, uint64_t(here) + bytesToEnd(stream));
    while (!stream.isAtEnd()) {
        if (stream.hasFailed() || uint64_t(position(stream)) >= end) break;
        const uint32_t chunkId = readFourCC(stream);
        if (stream.hasFailed()) break;
        std::unique_ptr<ChunkBase> chunk;
        if (chunkId == kDataId)
            chunk = std::make_unique<StreamedChunk>(chunkId);
        else if (chunkId == kFormatId)
            chunk = std::make_unique<WaveFormatChunk>();
        else
            chunk = std::make_unique<UnknownChunk>(chunkId);
        // The next chunk is found from this position and the stated size, not from where the
        // chunk's reader stopped, because readers may consume more or less than their payload.
        const int64_t afterId = position(stream);
        chunk->read(stream);
        uint64_t next = uint64_t(afterId) + 4 + chunk->size();
        // With the id ending at 40 and a size of 5, next is 49. A zero byte there is padding and
        // makes it 50; any other byte belongs to the next chunk, which then starts at 49.
        if ((next & 1) && next < end) {
            stream.storage->seek64(int64_t(next), IStorage::FromStart);
            if (stream.readUInt8() == 0 && !stream.hasFailed()) ++next;
        }
        // This absolute seek also lets the walk go on after a chunk whose payload was cut short.
        stream.storage->seek64(int64_t(next), IStorage::FromStart);
        chunks.push_back(std::move(chunk));
    }
    return stream.storage->isUsable();
}

ChunkBase* ChunkList::find(uint32_t chunkId) const {
    // The first match wins when an id occurs twice. The list keeps ownership of the chunk.
    for (const auto& c : chunks)
        if (c->chunkId() == chunkId) return c.get();
    return nullptr;
}

} // namespace OV::MEDIA
