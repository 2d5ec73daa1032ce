// Audio blocks and port block lists. Allocation happens only in allocateChannels (and the sizing calls
// that grow through it), which run on the main thread while processing is suspended.
#include "abFramework/AudioBlock_AB.h"

#include "gp/Stream_GP.h"
#include "platform/vector/Float4.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace OV::AB {
namespace {

constexpr std::align_val_t bufferAlignment{32};

// Rounds the size up to a multiple of 32 bytes: 100 frames need 400 bytes and get 416. A failed
// allocation comes back as null rather than as an exception, and allocateChannels tests for that.
float* allocateBuffer(uint32_t frames) {
    const std::size_t bytes = (std::size_t(frames) * sizeof(float) + 31) & ~std::size_t(31);
    return static_cast<float*>(::operator new(bytes, bufferAlignment, std::nothrow));
}

// Memory from the aligned operator new has to go back through the aligned delete with the same
// alignment, so buffers from allocateBuffer must not be freed in another way.
void freeBuffer(float* buffer) {
    ::operator delete(buffer, bufferAlignment);
}

constexpr int32_t streamVersion = 1;
// Samples are encoded this many at a time into a stack buffer before they go to the storage.
constexpr uint32_t writePiece = 1024;
// Sample bytes below this arrive in one storage read; beyond it the staging buffer at most doubles
// what has already arrived, so a forged frame count costs no more memory than the bytes really there.
constexpr uint64_t firstReadPiece = 64 * 1024;

// 0x01020304 becomes 04 03 02 01 in little-endian order and 01 02 03 04 otherwise. Shifting the
// value makes the result independent of the machine's own byte order. decodeWord is the exact
// inverse.
void encodeWord(uint32_t value, uint8_t* bytes, bool littleEndian) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * (littleEndian ? i : 3 - i)));
}

uint32_t decodeWord(const uint8_t* bytes, bool littleEndian) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(bytes[i]) << (8 * (littleEndian ? i : 3 - i));
    return value;
}

bool writeWord(GP::Stream& stream, uint32_t value) {
    uint8_t bytes[4];
    encodeWord(value, bytes, stream.getByteOrder() == GP::Stream::AsStored);
    return stream.write(bytes, 4) == 4;
}

// The typed stream reads cannot tell a short read from a zero, so the header comes in raw.
bool readWord(GP::Stream& stream, int32_t& value) {
    uint8_t bytes[4];
    if (stream.read(bytes, 4) != 4) return false;
    value = int32_t(decodeWord(bytes, stream.getByteOrder() == GP::Stream::AsStored));
    return true;
}

// Puts the storage into its error state, except when it is already closed, and answers false so
// that callers can return it directly.
bool markFailed(GP::Stream& stream) {
    if (stream.storage && stream.storage->state != GP::IStorage::StateClosed)
        stream.storage->state = GP::IStorage::StateError;
    return false;
}

// Reads `size` bytes into `out`, growing it only with what has arrived.
bool readStaged(GP::Stream& stream, std::vector<uint8_t>& out, uint64_t size) {
    while (out.size() < size) {
        const uint64_t have = out.size();
        // For 200 KiB the pieces are 64, 64 and 72 KiB: each is as large as what has arrived, at
        // least 64 KiB, and cut to what is missing. A size of 0 succeeds without a read.
        const uint64_t piece = std::min(std::max(firstReadPiece, have), size - have);
        out.resize(have + piece);
        if (stream.read(out.data() + have, piece) != piece) return false;
    }
    return true;
}

} // namespace

// Counts 0 to 3 are their own code, 4 to 8 become 5 to 9, and larger counts give 255. Code 4 is
// not produced.
uint32_t channelLayoutForCount(uint32_t channelCount) {
    if (channelCount <= 3) return channelCount;
    if (channelCount <= 8) return channelCount + 1;
    return 255;
}

// Undoes channelLayoutForCount for counts 0 to 8: 5 channels give code 6, which gives 5 again.
// Code 9 reaches its 8 through the last line, which also answers 8 for 255 and other codes.
uint32_t channelCountForLayout(uint32_t layoutCode) {
    if (layoutCode <= 3) return layoutCode;
    if (layoutCode <= 8) return layoutCode - 1;
    return 8;
}

// The list has no stored length: the first entry at INT_MAX ends it, so used entries must stay
// contiguous from index 0.
uint32_t BlockMarkers::count() const {
    uint32_t n = 0;
    while (n < maxBlockMarkers && entries[n].position != INT_MAX)
        ++n;
    return n;
}

bool BlockMarkers::append(int32_t position, int32_t value) {
    const uint32_t n = count();
    // INT_MAX is refused as a position because the entry would read as the end of the list.
    if (n == maxBlockMarkers || position == INT_MAX) return false;
    entries[n] = {position, value};
    return true;
}

void BlockMarkers::clear() {
    for (auto& entry : entries)
        entry = BlockMarker{};
}

ConstAudioBlock::ConstAudioBlock() = default;

ConstAudioBlock::ConstAudioBlock(uint32_t channelCount, uint32_t frames, float** buffers) {
    bindBuffers(channelCount, frames, buffers);
}

ConstAudioBlock::~ConstAudioBlock() {
    releaseChannels();
}

const float* ConstAudioBlock::channel(uint32_t index) const {
    if (!channels_ || index >= channelCount_) return nullptr;
    return channels_[index];
}

void ConstAudioBlock::setChannelDisabled(uint32_t index, bool disabled) {
    if (index < maxBlockChannels) disabled_.set(index, disabled);
}

void ConstAudioBlock::setChannelsDisabled(uint32_t first, uint32_t count, bool disabled) {
    if (first >= maxBlockChannels) return;
    // Limits count before adding, so a huge count cannot wrap past zero: any first below the
    // maximum with count UINT32_MAX ends exactly at maxBlockChannels.
    const uint32_t end = first + std::min(count, maxBlockChannels - first);
    for (uint32_t i = first; i < end; ++i)
        disabled_.set(i, disabled);
}

float ConstAudioBlock::peak(uint32_t index) {
    if (index >= channelCount_) return 0.0f;
    ChannelRecord& record = records_[index];
    // A cached peak counts only while no write is open on the channel. Otherwise the samples are
    // scanned again.
    if (record.peakValid && record.writers == 0) return record.peak;
    const float* samples = channel(index);
    if (!samples) return 0.0f;
    const uint32_t frames = frameCount_;
    // std::max keeps its first argument when the comparison with a NaN is false, so NaN samples do
    // not affect the peak.
    float largest = 0.0f;
    for (uint32_t i = 0; i < frames; ++i)
        largest = std::max(largest, std::fabs(samples[i]));
    // Checked again after the scan: with a write open or the length changed, the value is returned
    // but not cached.
    if (record.writers == 0 && frames == frameCount_) {
        record.peak = largest;
        record.peakValid = true;
    }
    return largest;
}

void ConstAudioBlock::resetRecords() {
    for (auto& record : records_)
        record = ChannelRecord{};
}

void ConstAudioBlock::invalidatePeaks() {
    for (auto& record : records_)
        record.peakValid = false;
}

// Old buffers go first, so a failure leaves the block empty, not as it was. New samples are
// uninitialised. Layout code, disabled bits, silent flag and markers are left alone; callers that
// need them changed do it themselves.
bool ConstAudioBlock::allocateChannels(uint32_t count, uint32_t frames) {
    releaseChannels();
    if (count > maxBlockChannels) return false;
    channels_ = inlineChannels_;
    ownsBuffers_ = true;
    channelCount_ = count;
    for (uint32_t i = 0; i < count; ++i) {
        inlineChannels_[i] = nullptr;
        // Zero frames still succeeds: the block has its channel count, but channel() answers null
        // for each index.
        if (frames == 0) continue;
        inlineChannels_[i] = allocateBuffer(frames);
        if (!inlineChannels_[i]) {
            releaseChannels();
            return false;
        }
    }
    capacity_ = frameCount_ = frames;
    frameOffset_ = 0;
    resetRecords();
    return true;
}

void ConstAudioBlock::releaseChannels() {
    if (ownsBuffers_ && channels_) {
        for (uint32_t i = 0; i < channelCount_; ++i) {
            // channels_[i] may stand frameOffset_ frames into the allocation, while freeing needs
            // its start. The offset therefore has to be subtracted before it is zeroed below.
            // Buffers the block does not own are only forgotten, and their pointer array is not
            // written to.
            if (channels_[i]) freeBuffer(channels_[i] - frameOffset_);
            channels_[i] = nullptr;
        }
    }
    channelCount_ = capacity_ = frameCount_ = frameOffset_ = 0;
    ownsBuffers_ = false;
    channels_ = nullptr;
}

bool ConstAudioBlock::ensureCapacity(uint32_t count, uint32_t frames) {
    // Reallocates only if something is too small. A block of 8 channels and 512 frames asked for 2
    // and 256 keeps its buffers and all 8 channels and just sets the frame count. Asked for 2 and
    // 1024, it is replaced by one with 2 channels, and the old samples are lost.
    if (channelCount_ < count || capacity_ < frames || (count > 0 && !channels_)) {
        const uint32_t previous = channelCount_;
        if (!allocateChannels(count, frames)) return false;
        if (count != previous) channelLayout_ = channelLayoutForCount(count);
    }
    frameCount_ = frames;
    return true;
}

// Uses the caller's pointer array itself, so both the array and the sample buffers must outlive
// the binding. With keepBits the disabled bits, layout code and silent flag survive. Too many
// channels fail after the release, leaving the block empty.
bool ConstAudioBlock::bindBuffers(uint32_t count, uint32_t frames, float** buffers, bool keepBits) {
    releaseChannels();
    // After viewOf, markers_ may point into another block, so a new binding returns to the block's
    // own record.
    markers_ = &ownMarkers_;
    resetRecords();
    if (!keepBits) {
        disabled_.reset();
        channelLayout_ = 0;
        silent_ = false;
    }
    if (count > maxBlockChannels) return false;
    channels_ = buffers;
    channelCount_ = count;
    capacity_ = frameCount_ = frames;
    frameOffset_ = 0;
    return true;
}

// Copies the pointers into the inline array, so unlike with bindBuffers the caller's array may go
// away afterwards; the samples themselves must remain. Null for pointers gives the requested
// channel count with null channels. Disabled bits and silent flag are kept.
bool ConstAudioBlock::borrowChannels(uint32_t count, uint32_t frames, float* const* pointers,
                                     bool fromDriver) {
    releaseChannels();
    markers_ = &ownMarkers_;
    resetRecords();
    channelLayout_ = 0;
    borrowedFromDriver_ = fromDriver;
    if (count > maxBlockChannels) return false;
    channels_ = inlineChannels_;
    for (uint32_t i = 0; i < count; ++i)
        inlineChannels_[i] = pointers ? pointers[i] : nullptr;
    channelCount_ = count;
    capacity_ = frameCount_ = frames;
    frameOffset_ = 0;
    return true;
}

bool ConstAudioBlock::viewOf(const ConstAudioBlock& source, uint32_t offset, uint32_t frames) {
    // Releasing this block's channels would empty the source before it is read, so a view of
    // itself is refused.
    if (&source == this) return false;
    releaseChannels();
    resetRecords();
    if (offset > source.capacity_) return false;
    // With a source of 512 frames at offset 0, a view at 128 asking for 512 gets a capacity and
    // frame count of 384 and a frame offset of 128. An offset equal to the capacity is allowed and
    // gives a view of zero frames.
    capacity_ = source.capacity_ - offset;
    frameCount_ = std::min(frames, capacity_);
    frameOffset_ = source.frameOffset_ + offset;
    channelCount_ = source.channelCount_;
    if (source.channels_) {
        channels_ = inlineChannels_;
        for (uint32_t i = 0; i < channelCount_; ++i)
            inlineChannels_[i] = source.channels_[i] ? source.channels_[i] + offset : nullptr;
    }
    disabled_ = source.disabled_;
    silent_ = source.silent_;
    channelLayout_ = source.channelLayout_;
    // The marker record is shared, not copied: the source must outlive the view, and marker
    // positions still count from the source's start, not from the view's offset.
    markers_ = source.markers_;
    // A cached peak holds for exactly the frames it was measured over, so it is taken over only if
    // the view covers the same ones, and not from a channel being written.
    if (offset == 0 && frameCount_ == source.frameCount_) {
        for (uint32_t i = 0; i < channelCount_; ++i) {
            const ChannelRecord& from = source.records_[i];
            if (from.peakValid && from.writers == 0) {
                records_[i].peak = from.peak;
                records_[i].peakValid = true;
            }
        }
    }
    return true;
}

// Moves the channel pointers back by the offset and gives those frames back to the capacity: the
// view of 384 frames at offset 128 has 512 again. The frame count stays the same, but now covers
// other samples, so the cached peaks are dropped.
void ConstAudioBlock::rewind() {
    if (channels_ && frameOffset_ > 0) {
        for (uint32_t i = 0; i < channelCount_; ++i)
            if (channels_[i]) channels_[i] -= frameOffset_;
    }
    capacity_ += frameOffset_;
    frameOffset_ = 0;
    invalidatePeaks();
}

bool ConstAudioBlock::writeTo(GP::Stream& stream) const {
    // readFrom takes the frame count as signed and refuses negative values. The limit also keeps
    // the piece counter below from wrapping.
    if (frameCount_ > uint32_t(INT32_MAX)) return false;
    bool complete = writeWord(stream, uint32_t(streamVersion));
    complete &= writeWord(stream, frameCount_);
    complete &= writeWord(stream, channelCount_);
    const bool littleEndian = stream.getByteOrder() == GP::Stream::AsStored;
    uint8_t bytes[writePiece * 4];
    for (uint32_t c = 0; c < channelCount_ && complete; ++c) {
        // Channels follow one another whole, in pieces: 2500 frames go out as 1024, 1024 and 452.
        // A null channel is written as zeros, because the reader expects count times frames
        // samples. Disabled bits, layout code and markers are not stored.
        const float* samples = channel(c);
        for (uint32_t first = 0; first < frameCount_ && complete; first += writePiece) {
            const uint32_t n = std::min(writePiece, frameCount_ - first);
            for (uint32_t i = 0; i < n; ++i)
                encodeWord(samples ? std::bit_cast<uint32_t>(samples[first + i]) : 0, bytes + 4 * i,
                           littleEndian);
            complete = stream.write(bytes, 4ull * n) == 4ull * n;
        }
    }
    return complete;
}

AudioBlock::~AudioBlock() = default;

bool AudioBlock::readFrom(GP::Stream& stream) {
    auto readBody = [&]() -> bool {
        int32_t version = 0;
        if (!readWord(stream, version)) return markFailed(stream);
        // Another version is refused without marking the storage as failed, unlike a short read or
        // an impossible header.
        if (version != streamVersion) return false;
        int32_t frames = 0;
        int32_t count = 0;
        if (!readWord(stream, frames) || !readWord(stream, count)) return markFailed(stream);
        if (frames < 0 || count < 0 || uint32_t(count) > maxBlockChannels) return markFailed(stream);
        // Staged first, so that a stream cut short leaves the block as it was.
        std::vector<uint8_t> staged;
        // The 64-bit product cannot wrap as a 32-bit one could: 2 channels of 48000 frames make
        // 384000 bytes.
        if (!readStaged(stream, staged, 4ull * uint32_t(count) * uint32_t(frames))) return markFailed(stream);
        if (!ensureCapacity(uint32_t(count), uint32_t(frames))) return false;
        const bool littleEndian = stream.getByteOrder() == GP::Stream::AsStored;
        const std::size_t channelBytes = 4 * std::size_t(frames);
        for (uint32_t c = 0; c < uint32_t(count); ++c) {
            float* samples = channel(c);
            if (!samples) continue;
            const uint8_t* from = staged.data() + c * channelBytes;
            for (std::size_t i = 0; i < std::size_t(frames); ++i)
                samples[i] = std::bit_cast<float>(decodeWord(from + 4 * i, littleEndian));
        }
        return true;
    };
    const bool read = readBody();
    // Runs on success and failure alike, so no peak from before the call is kept. It resets the
    // whole record, write count included, so the call does not belong between beginWrite and
    // endWrite.
    resetRecords();
    return read;
}

float* AudioBlock::channel(uint32_t index) {
    if (!channels_ || index >= channelCount_) return nullptr;
    return channels_[index];
}

// Writes may nest; each call needs its endWrite. Code that changes samples through channel()
// should be bracketed by the pair, or peak() may go on answering the old cached value.
void AudioBlock::beginWrite(uint32_t index) {
    if (index >= maxBlockChannels) return;
    ++records_[index].writers;
    records_[index].peakValid = false;
}

void AudioBlock::endWrite(uint32_t index) {
    if (index >= maxBlockChannels) return;
    if (records_[index].writers > 0) --records_[index].writers;
}

// Clears the current frames only, not the rest of the capacity. The peak of zeros is known, so it
// is cached without a scan.
void AudioBlock::silenceDisabledChannels() {
    if (!channels_) return;
    for (uint32_t i = 0; i < channelCount_; ++i) {
        if (!disabled_.test(i) || !channels_[i]) continue;
        std::memset(channels_[i], 0, std::size_t(frameCount_) * sizeof(float));
        records_[i].peak = 0.0f;
        records_[i].peakValid = true;
    }
}

void AudioBlock::copyFrom(const ConstAudioBlock& source, uint32_t destinationOffset, uint32_t sourceOffset,
                          uint32_t frames) {
    const uint32_t d = destinationOffset;
    const uint32_t s = sourceOffset;
    // A silent source only sets the flag: samples, frame count, disabled bits and markers here
    // keep their old values, so readers have to look at isSilent first.
    if (source.isSilent() || !source.channels()) {
        silent_ = true;
        return;
    }
    silent_ = false;
    disabled_ = source.disabledChannels();
    // A request beyond either buffer would read or write memory the blocks do not have.
    uint32_t n = frames;
    // Copying 512 frames from offset 128 of a 512-frame source to offset 64 of a 256-frame block:
    // the source leaves 384, the destination 192, so 192 are copied. An offset past the end of
    // either gives 0.
    n = std::min(n, s < source.capacity() ? source.capacity() - s : 0);
    n = std::min(n, d < capacity_ ? capacity_ - d : 0);
    const uint32_t shared = channels_ ? std::min(channelCount_, source.channelCount()) : 0;
    const bool whole = d == 0 && s == 0 && n == source.frameCount();
    for (uint32_t i = 0; i < shared; ++i) {
        // Disabled channels keep their previous samples here; silenceDisabledChannels is what
        // clears them.
        if (disabled_.test(i)) continue;
        const float* from = source.channel(i);
        float* to = channels_[i];
        if (!from || !to) continue;
        beginWrite(i);
        // Source and destination may overlap when one block is a view of the other, so this has to
        // be memmove and not memcpy.
        if (n > 0) std::memmove(to + d, from + s, std::size_t(n) * sizeof(float));
        endWrite(i);
        const ChannelRecord& origin = source.channelRecord(i);
        if (whole && origin.peakValid && origin.writers == 0) {
            records_[i].peak = origin.peak;
            records_[i].peakValid = true;
        }
    }
    frameCount_ = std::max(frameCount_, d + n);

    // Markers follow their frames: a source marker inside the copied range moves with it. The source may
    // share this block's marker record (a view), so read it before clearing.
    const BlockMarkers from = source.markers();
    // If this block is a view, this is the viewed block's record, and the changes below show there
    // as well.
    BlockMarkers& to = *markers_;
    to.clear();
    for (uint32_t i = 0; i < from.count(); ++i) {
        const int64_t p = from.entries[i].position;
        // The end of the range is included. With s 128, d 64 and 192 frames, positions 128 to 320
        // are kept, and a marker at 200 moves to 136. The 64-bit sums cannot wrap.
        if (p < int64_t(s) || p > int64_t(s) + n) continue;
        to.append(int32_t(p - s + d), from.entries[i].value);
    }
    to.time = from.time;
}

// Clamps to the range from -limit to limit, so limit must not be negative: with -1 the bounds
// cross and each sample becomes 1.
void AudioBlock::limitChannel(uint32_t index, float limit) {
    float* samples = channel(index);
    if (!samples) return;
    beginWrite(index);
    const DSP::Float4 high(limit);
    const DSP::Float4 low(-limit);
    // min(x, limit) answers limit for a NaN x in both the scalar and the vector form.
    auto limitOne = [&](float& x) { x = max(min(DSP::Float4(x), high), low).first(); };
    const uint32_t frames = frameCount_;
    uint32_t i = 0;
    // A view can start at any frame, so single samples are handled up to the next 16-byte
    // boundary: one frame past a boundary, that takes three steps. Then come groups of four, then
    // up to three left over.
    while (i < frames && (reinterpret_cast<uintptr_t>(samples + i) & 15) != 0)
        limitOne(samples[i++]);
    for (; i + 4 <= frames; i += 4)
        max(min(DSP::Float4::load(samples + i), high), low).store(samples + i);
    for (; i < frames; ++i)
        limitOne(samples[i]);
    endWrite(index);
}

// Lets a caller that already knows the peak spare the scan. The value is not checked against the
// samples, and it is ignored while a write is open.
void AudioBlock::setCachedPeak(uint32_t index, float peak) {
    if (index >= maxBlockChannels || records_[index].writers > 0) return;
    records_[index].peak = peak;
    records_[index].peakValid = true;
}

// Takes ownership of the block, which must not be null. The returned reference survives further
// additions, since the list moves only pointers; clear() ends it. The block gets the list's frame
// count at the next setFrames, not here.
AudioBlock& PortBlockList::add(std::unique_ptr<AudioBlock> block) {
    blocks_.push_back(std::move(block));
    return *blocks_.back();
}

void PortBlockList::clear() {
    blocks_.clear();
    frames_ = currentFrames_ = 0;
}

void PortBlockList::setFrames(uint32_t frames) {
    for (auto& block : blocks_) {
        // Read before the release below, which sets the block's count to zero.
        const uint32_t count = block->channelCount();
        // Borrowed or bound buffers are replaced by the block's own, even if large enough. An
        // owned block reallocates only when too small or without channels, so going from 512 to
        // 256 frames keeps its buffers and samples.
        if (!block->ownsBuffers()) {
            block->releaseChannels();
            block->allocateChannels(count, frames);
        } else if (block->capacity() < frames || (count > 0 && !block->channels())) {
            block->allocateChannels(count, frames);
        }
        block->setFrameCount(frames);
    }
    frames_ = currentFrames_ = frames;
}

} // namespace OV::AB
