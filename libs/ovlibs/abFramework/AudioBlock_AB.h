// One block of non-interleaved 32-bit float audio: channel pointers with a frame count, a frame offset,
// a disabled-channel set, cached per-channel peaks and a few timed markers. A block owns 32-byte aligned
// channel buffers or borrows buffers that belong to someone else (a driver, another block, the caller).
// A block is used by one thread at a time. Sizing operations allocate only when a block must grow;
// views, copies, peaks and limiting never allocate and may run on the audio thread.
#pragma once

#include <bitset>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::AB {

// The inline pointer storage and the disabled set hold this many channels; larger requests are refused.
inline constexpr uint32_t maxBlockChannels = 512;
inline constexpr uint32_t maxBlockMarkers = 16;

// Channel layout code of a channel count and back (port sizing); see the instrument interface.
uint32_t channelLayoutForCount(uint32_t channelCount);
uint32_t channelCountForLayout(uint32_t layoutCode);

struct BlockMarker {
    int32_t position = INT_MAX;
    int32_t value = INT_MAX;
};

// A block time and up to 16 markers; unused entries hold INT_MAX, and the first INT_MAX position ends the
// list. Only copies and resamplers carry them.
struct BlockMarkers {
    double time = 0.0;
    BlockMarker entries[maxBlockMarkers];

    uint32_t count() const;
    // False when all 16 entries are in use or the position is the INT_MAX end mark.
    bool append(int32_t position, int32_t value);
    // Every entry empty; the block time stays.
    void clear();
};

struct ChannelRecord {
    float peak = 0.0f;
    // Cleared by every writer of the channel; a peak is cached only while no writer is active.
    bool peakValid = false;
    int32_t writers = 0;
};

class ConstAudioBlock {
public:
    ConstAudioBlock();
    // Borrows `buffers`, the caller's array of channelCount channel pointers, which must outlive the
    // binding. More than maxBlockChannels channels leave the block empty.
    ConstAudioBlock(uint32_t channelCount, uint32_t frames, float** buffers);
    virtual ~ConstAudioBlock();
    ConstAudioBlock(const ConstAudioBlock&) = delete;
    ConstAudioBlock& operator=(const ConstAudioBlock&) = delete;

    uint32_t channelCount() const { return channelCount_; }
    uint32_t frameCount() const { return frameCount_; }
    uint32_t capacity() const { return capacity_; }
    uint32_t frameOffset() const { return frameOffset_; }
    uint32_t channelLayout() const { return channelLayout_; }
    void setChannelLayout(uint32_t code) { channelLayout_ = code; }
    bool ownsBuffers() const { return ownsBuffers_; }
    bool borrowedFromDriver() const { return borrowedFromDriver_; }
    void setBorrowedFromDriver(bool borrowed) { borrowedFromDriver_ = borrowed; }

    // The channel pointer array, or none for an empty block.
    const float* const* channels() const { return channels_; }
    // The channel's samples, or none (no array, no buffer, or an index beyond the channel count).
    const float* channel(uint32_t index) const;

    bool isSilent() const { return silent_; }
    void setSilent(bool silent) { silent_ = silent; }
    const std::bitset<maxBlockChannels>& disabledChannels() const { return disabled_; }
    bool isChannelDisabled(uint32_t index) const { return index < maxBlockChannels && disabled_.test(index); }
    void setChannelDisabled(uint32_t index, bool disabled);
    // Sets or clears `count` channels from `first`; the range is cut at the set's end.
    void setChannelsDisabled(uint32_t first, uint32_t count, bool disabled);
    void setDisabledChannels(const std::bitset<maxBlockChannels>& disabled) { disabled_ = disabled; }

    const BlockMarkers& markers() const { return *markers_; }
    const ChannelRecord& channelRecord(uint32_t index) const { return records_[index]; }
    // The largest absolute sample of the channel over frameCount frames, cached until a writer touches it.
    float peak(uint32_t index);

    // Owns `count` channels of `frames` floats each (32-byte aligned, contents not cleared); with 0 frames
    // every channel pointer is none. False, leaving the block empty, for more than maxBlockChannels
    // channels or when memory runs out.
    bool allocateChannels(uint32_t count, uint32_t frames);
    // Frees owned buffers and leaves the block without channels.
    void releaseChannels();
    // Grows to at least `count` channels and `frames` frames when it has less, then sets the frame count;
    // a block that has room keeps its buffers and their contents.
    bool ensureCapacity(uint32_t count, uint32_t frames);
    // Borrows `buffers` (see the constructor). keepBits keeps the disabled set and the silent flag.
    bool bindBuffers(uint32_t count, uint32_t frames, float** buffers, bool keepBits = false);
    // Borrows the frames of `source` from `offset` on. The view cannot reach past the source's capacity:
    // `frames` is cut to what remains, and an offset beyond the capacity (or a view of itself) is refused.
    bool viewOf(const ConstAudioBlock& source, uint32_t offset, uint32_t frames);
    // Borrows `count` channel pointers, copied from `pointers` into the block's own array (so the caller's
    // array may go once the call returns), with `frames` as frame count and capacity, frame offset 0,
    // layout code 0 and the block's own markers; the disabled set and the silent flag stay, every channel
    // record is reset. Owned buffers are freed first. Never allocates: the audio thread binds driver
    // buffers this way.
    bool borrowChannels(uint32_t count, uint32_t frames, float* const* pointers, bool fromDriver);
    // Moves the channel pointers back to the start of their buffers.
    void rewind();
    // Frame count within the capacity.
    void setFrameCount(uint32_t frames) { frameCount_ = frames < capacity_ ? frames : capacity_; }

    // The stream form, in the stream's byte order: int32 version 1, int32 frames, int32 channels, then
    // channels x frames float32 samples, all frames of channel 0 first. A channel without a buffer is
    // written as zeros. True when the storage took every byte.
    bool writeTo(GP::Stream& stream) const;

protected:
    void resetRecords();
    void invalidatePeaks();

    uint32_t channelCount_ = 0;
    float* inlineChannels_[maxBlockChannels] = {};
    ChannelRecord records_[maxBlockChannels];
    float** channels_ = nullptr;
    std::bitset<maxBlockChannels> disabled_;
    uint32_t channelLayout_ = 0;
    bool ownsBuffers_ = false;
    bool borrowedFromDriver_ = false;
    bool silent_ = false;
    uint32_t capacity_ = 0;
    uint32_t frameCount_ = 0;
    uint32_t frameOffset_ = 0;
    BlockMarkers ownMarkers_;
    BlockMarkers* markers_ = &ownMarkers_;
};

// The writable face of a block; adds no state.
class AudioBlock : public ConstAudioBlock {
public:
    using ConstAudioBlock::ConstAudioBlock;
    ~AudioBlock() override;

    using ConstAudioBlock::channel;
    using ConstAudioBlock::channels;
    using ConstAudioBlock::markers;
    float* const* channels() { return channels_; }
    float* channel(uint32_t index);
    BlockMarkers& markers() { return *markers_; }

    // Brackets code that writes a channel's samples: the cached peak is dropped and not recomputed
    // while a writer is active.
    void beginWrite(uint32_t index);
    void endWrite(uint32_t index);

    // Copies `frames` frames of every enabled source channel from source position `sourceOffset` to
    // position `destinationOffset`. A silent source (or one without channels) makes this block silent.
    // The copy is cut to the channels both blocks have and to both capacities.
    void copyFrom(const ConstAudioBlock& source, uint32_t destinationOffset, uint32_t sourceOffset,
                  uint32_t frames);

    // Zero-fills every disabled channel that has a buffer (frameCount frames) and records its peak 0.
    void silenceDisabledChannels();
    // Drops the channel's cached peak.
    void invalidatePeak(uint32_t index) {
        if (index < maxBlockChannels) records_[index].peakValid = false;
    }

    // Limits every sample of the channel to -limit..+limit (NaN becomes +limit).
    void limitChannel(uint32_t index, float limit);
    // Records a peak that the caller knows (a limiter that kept a valid peak); ignored while a writer
    // is active.
    void setCachedPeak(uint32_t index, float peak);

    // Reads the stream form (see writeTo), growing the block through ensureCapacity. The stream is
    // untrusted: a version other than 1 reads nothing more; a short header, a negative count, more than
    // maxBlockChannels channels or fewer sample bytes than the header announces mark the storage failed.
    // Every refusal answers false and leaves the block's buffers and samples as they were; memory is
    // only taken for sample bytes that actually arrive. The channel records are reset in every case.
    bool readFrom(GP::Stream& stream);
};

// The blocks of the ports of one direction, in port order; the list owns them.
class PortBlockList {
public:
    PortBlockList() = default;
    PortBlockList(const PortBlockList&) = delete;
    PortBlockList& operator=(const PortBlockList&) = delete;

    std::size_t size() const { return blocks_.size(); }
    AudioBlock& block(std::size_t index) { return *blocks_[index]; }
    const AudioBlock& block(std::size_t index) const { return *blocks_[index]; }
    AudioBlock& add(std::unique_ptr<AudioBlock> block);

    // Deletes every block; frames 0.
    void clear();
    // Gives every block n frames: borrowed blocks become owned blocks of their channel count, blocks
    // without room are reallocated, the rest keep their buffers.
    void setFrames(uint32_t frames);

    uint32_t frames() const { return frames_; }
    uint32_t currentFrames() const { return currentFrames_; }
    void setCurrentFrames(uint32_t frames) { currentFrames_ = frames; }
    // Both counts, leaving the blocks alone.
    void setFrameCounts(uint32_t frames) { frames_ = currentFrames_ = frames; }
    bool flag() const { return flag_; }
    void setFlag(bool value) { flag_ = value; }
    uint64_t blockTimeNanoseconds() const { return blockTime_; }
    void setBlockTimeNanoseconds(uint64_t time) { blockTime_ = time; }

private:
    std::vector<std::unique_ptr<AudioBlock>> blocks_;
    uint32_t frames_ = 0;
    uint32_t currentFrames_ = 0;
    bool flag_ = false;
    uint64_t blockTime_ = 0;
};

} // namespace OV::AB
