// Chunk payloads in and out of a stream.
#include "ov-sound/BinaryChunk_SOUND.h"

#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

#include <algorithm>

namespace OV::SOUND {

namespace {

// Handed over with the exact byte count each time a payload's storage is opened, in assign and in
// the read.
constexpr float kGrowthFactor = 0.1f;

} // namespace

// The stream object is made once and never replaced, so a reference from getData stays valid while
// payloads come and go; only the storage inside it is closed and reopened.
BinaryChunk::BinaryChunk() : data(std::make_unique<GP::MemoryStream>()) {}

BinaryChunk::~BinaryChunk() = default;

// The recorded size can be set apart from the bytes through setSize, so it is capped here: a size
// of 100 over a capacity of 40 gives 40.
uint64_t BinaryChunk::getStoredSize() const {
    const GP::MemoryStorage& storage = data->memoryStorage;
    if (!storage.isOpen()) return 0;
    return std::min<uint64_t>(size, storage.getCapacity());
}

// The old payload is dropped first, so a failed open leaves the chunk empty. The bytes must not
// lie in this chunk's own storage, which is closed before they are copied.
bool BinaryChunk::assign(const void* bytes, uint64_t count) {
    data->memoryStorage.close();
    size = 0;
    if (count == 0) return true;
    if (!data->memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, count, kGrowthFactor))
        return false;
    data->setByteOrder(GP::Stream::AsStored);
    std::copy_n(static_cast<const uint8_t*>(bytes), count, data->memoryStorage.data());
    size = count;
    return true;
}

void BinaryChunk::copyFromChunk(const BinaryChunk& source) {
    const uint64_t count = source.getStoredSize();
    if (count > 0) assign(source.data->memoryStorage.data(), count);
    size = source.size;
}

// The pending writer's output goes straight to the stream: the held bytes and the recorded size
// stay as they were, and a later write stores them again.
bool BinaryChunk::writeSizeAndPayload(GP::Stream& stream) {
    if (!pendingWriter) {
        const uint64_t count = getStoredSize();
        stream.writeUInt64(count);
        if (count > 0) stream.write(data->memoryStorage.data(), count);
        return !stream.hasFailed();
    }
    // The payload size is the number of bytes the writer produced.
    StreamSizePatcher sizeField(stream, false);
    const bool written = pendingWriter(stream);
    // A writer that reports failure is kept, so the next write calls it again.
    if (written) pendingWriter = nullptr;
    sizeField.complete();
    return written && !stream.hasFailed();
}

bool BinaryChunk::write(GP::Stream& stream, WriteContext&) {
    stream.writeUInt32(1);
    return writeSizeAndPayload(stream);
}

// Failing to read the size word leaves the old payload in place; every later failure leaves the
// chunk empty.
bool BinaryChunk::readSizeAndPayload(GP::Stream& stream, ReadContext& context) {
    // Taken and reset before anything can fail, so a limit set for one frame can't carry over to
    // the next read.
    const uint64_t limit = readLimit;
    readLimit = kNoLimit;
    const uint64_t count = stream.readUInt64();
    if (stream.hasFailed()) return false;
    data->memoryStorage.close();
    size = 0;
    if (count == 0) return true;
    // A size beyond the bytes that remain cannot be true and must not be allocated.
    if (count > limit || count > context.bytesLeft(stream)) return false;
    if (!data->memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, count, kGrowthFactor))
        return false;
    data->setByteOrder(GP::Stream::AsStored);
    if (stream.read(data->memoryStorage.data(), count) != count || stream.hasFailed()) {
        data->memoryStorage.close();
        return false;
    }
    // Recorded only once all the bytes have arrived.
    size = count;
    return true;
}

bool BinaryChunk::read(GP::Stream& stream, ReadContext& context) {
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || version != 1) {
        // This return never reaches readSizeAndPayload, so the limit has to be reset here.
        readLimit = kNoLimit;
        return false;
    }
    return readSizeAndPayload(stream, context);
}

// With a 5-byte payload this stores 4 + 4 + 8 + 5 + 4 = 25 bytes: two version words, the size, the
// payload and the tag.
bool PresetChunk::write(GP::Stream& stream, WriteContext& context) {
    stream.writeUInt32(1);
    if (!BinaryChunk::write(stream, context)) return false;
    stream.writeUInt32(tag);
    return !stream.hasFailed();
}

// Both version words are checked here, so the base class's read is bypassed and the shared step is
// called directly.
bool PresetChunk::read(GP::Stream& stream, ReadContext& context) {
    const uint32_t version = stream.readUInt32();
    const uint32_t innerVersion = stream.readUInt32();
    if (stream.hasFailed() || version != 1 || innerVersion != 1) {
        setReadLimit(kNoLimit);
        return false;
    }
    if (!readSizeAndPayload(stream, context)) return false;
    // The payload has already been replaced by now; a missing tag fails the read but leaves the
    // old tag.
    const uint32_t value = stream.readUInt32();
    if (stream.hasFailed()) return false;
    tag = value;
    return true;
}

} // namespace OV::SOUND
