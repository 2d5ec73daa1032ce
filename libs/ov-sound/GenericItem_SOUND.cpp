// The parts of the generic items' reading and writing that do not depend on T.
#include "ov-sound/GenericItem_SOUND.h"

#include "ov-sound/ClassId_SOUND.h"

#include <algorithm>
#include <cstring>

namespace OV::SOUND::DETAIL {

namespace {

// Carries the class frames around a known class's frame through reading and writing, so that the
// data of unknown derived classes survives. On reading, the known frame is located, the headers
// before it are consumed, and once the inner frame has been read the trailing data of the outer
// frames is gathered in one buffer. On writing, the outer headers go out first with their
// positions noted, then the buffered data is appended after the inner frame and the lengths are
// patched. Both directions rely on a frame list ordered outermost first and on the same inner
// index.
int64_t position(GP::Stream& stream) {
    return stream.storage != nullptr ? stream.storage->tell64() : -1;
}

// Own-data bytes of outer frame i: its length less its header and the frame inside it.
uint64_t ownDataSize(const std::vector<ClassFrameInfo>& frames, size_t i) {
    // An outer length of 100 around a frame of 50 leaves 100 - (20 + 50) = 30 own bytes. Frame i +
    // 1 must exist, so i has to stay below the inner index.
    const uint64_t needed = kFrameHeaderSize + frames[i + 1].length;
    return frames[i].length >= needed ? frames[i].length - needed : 0;
}

} // namespace

// The index found is also the number of outer frames: 0 means the class itself is outermost and
// nothing surrounds it.
size_t findKeptFrame(const std::vector<ClassFrameInfo>& frames, uint32_t classId) {
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].magic == kItemMagic && frames[i].classId == classId) return i;
    }
    return kNoFrame;
}

uint32_t readOuterHeaders(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                          ReadContext& context) {
    // The loop below tests only the frames outside the inner one, so the inner frame's own minimum
    // is tested here.
    if (frames[inner].length < kFrameHeaderSize) return ResultReadWriteFailed;
    for (size_t i = 0; i < inner; ++i) {
        // Checked one by one, so the subtraction on writing can never wrap.
        if (frames[i].length < kFrameHeaderSize ||
            frames[i].length - kFrameHeaderSize < frames[i + 1].length) {
            return ResultReadWriteFailed;
        }
    }
    if (frames.front().length > context.bytesLeft(stream)) return ResultReadWriteFailed;
    // The values are dropped because the frame list already holds them; the reads only move the
    // stream to the start of the inner frame.
    for (size_t i = 0; i < inner; ++i) {
        stream.readUInt64();
        stream.readUInt32();
        stream.readUInt32();
        stream.readUInt32();
    }
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

uint32_t readKeptBytes(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                       ReadContext& context, GP::MemoryStream& kept) {
    // A closed storage stands for "no kept bytes", so closing first keeps a second read from
    // leaving the previous data behind.
    kept.memoryStorage.close();
    uint64_t count = 0;
    for (size_t i = 0; i < inner; ++i)
        count += ownDataSize(frames, i);
    if (count == 0) return ResultSuccess;
    if (count > context.bytesLeft(stream)) return ResultReadWriteFailed;
    if (!kept.memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, count, 0.1f)) {
        return ResultReadWriteFailed;
    }
    if (stream.read(kept.memoryStorage.data(), count) != count || stream.hasFailed()) {
        kept.memoryStorage.close();
        return ResultReadWriteFailed;
    }
    return ResultSuccess;
}

// The old lengths are only placeholders, since the inner frame may come out with another size. The
// positions are appended, so the list must be empty on entry for starts[i] to belong to frame i.
void startOuterFrames(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                      std::vector<int64_t>& starts) {
    for (size_t i = 0; i < inner; ++i) {
        starts.push_back(position(stream));
        stream.writeUInt64(frames[i].length);
        stream.writeUInt32(frames[i].magic);
        stream.writeUInt32(frames[i].classId);
        stream.writeUInt32(frames[i].classVersion);
    }
}

uint32_t finishOuterFrames(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                           const std::vector<int64_t>& starts, GP::MemoryStream& kept) {
    GP::MemoryStorage& keptStorage = kept.memoryStorage;
    const bool haveKept = keptStorage.isOpen();
    if (haveKept) keptStorage.seek64(0, GP::IStorage::FromStart);
    uint8_t buffer[4096];
    // Own data follows the nested frame, so inner data precedes outer data. With lengths 120, 80
    // and 40, the 40-byte inner frame is followed by 80 - 60 = 20 bytes of the middle frame, then
    // 120 - 100 = 20 of the outermost.
    for (size_t i = inner; i-- > 0;) {
        uint64_t remaining = ownDataSize(frames, i);
        // An item that was never read has no kept bytes; its outer frames then close empty.
        while (haveKept && remaining > 0) {
            const uint64_t piece = std::min<uint64_t>(remaining, sizeof buffer);
            const uint64_t got = keptStorage.read(buffer, piece);
            // Ends the loop when the buffer holds less than the lengths promise; otherwise it
            // would never finish.
            if (got == 0) break;
            stream.write(buffer, got);
            remaining -= got;
        }
        const int64_t here = position(stream);
        if (starts[i] < 0 || here < starts[i] || stream.hasFailed()) return ResultReadWriteFailed;
        stream.storage->seek64(starts[i], GP::IStorage::FromStart);
        stream.writeUInt64(static_cast<uint64_t>(here - starts[i]));
        // Back to the end, because the next frame outwards appends its data there.
        stream.storage->seek64(here, GP::IStorage::FromStart);
    }
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

void copyKeptBytes(const GP::MemoryStream& source, GP::MemoryStream& target) {
    const uint64_t count = keptByteCount(source);
    target.memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, count, 0.1f);
    if (count != 0) std::memcpy(target.memoryStorage.data(), source.memoryStorage.data(), count);
}

uint64_t keptByteCount(const GP::MemoryStream& kept) {
    return kept.memoryStorage.isOpen() ? kept.memoryStorage.getCapacity() : 0;
}

} // namespace OV::SOUND::DETAIL
