/*
 * Exercises the audio block, a set of up to 512 sample channels that either owns its buffers or
 * borrows them from a caller or from another block, together with the list that holds such blocks
 * and the block's binary form in a stream. The block tests follow the state that goes with the
 * samples (disabled channels, silence, layout code, markers, cached peak) through allocating,
 * binding, viewing, copying and writing. The stream tests write, rewind and read back, and expect
 * a refused read to leave channels and samples alone. Ramps whose values tell channel and frame
 * make a misplaced sample visible.
 */
#include "abFramework/AudioBlock_AB.h"
#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using OV::AB::AudioBlock;
using OV::AB::ConstAudioBlock;
using OV::AB::PortBlockList;
using OV::GP::IStorage;
using OV::GP::MemoryStream;
using OV::GP::Stream;

namespace {

// A block of `channels` owned channels whose sample i of channel c is c * 1000 + i.
std::unique_ptr<AudioBlock> rampBlock(uint32_t channels, uint32_t frames) {
    // The values are small whole numbers, which a float holds exactly, so tests may compare them
    // with EXPECT_EQ. A value names one channel and frame only up to 1000 frames: beyond that,
    // frame 1000 of channel 0 equals frame 0 of channel 1.
    auto block = std::make_unique<AudioBlock>();
    // EXPECT rather than ASSERT, because a fatal assertion returns void and cannot be used in a
    // function with a result.
    EXPECT_TRUE(block->allocateChannels(channels, frames));
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            block->channel(c)[i] = float(c * 1000 + i);
    return block;
}

bool aligned32(const float* p) {
    // The low five bits are zero only for multiples of 32. Null passes as well, so the caller
    // checks for null first.
    return (reinterpret_cast<uintptr_t>(p) & 31) == 0;
}

TEST(AudioBlockTest, NewBlockIsEmptyEnabledAndWithoutMarkers) {
    AudioBlock block;
    EXPECT_EQ(block.channelCount(), 0u);
    EXPECT_EQ(block.channels(), nullptr);
    EXPECT_EQ(block.capacity(), 0u);
    EXPECT_EQ(block.frameCount(), 0u);
    EXPECT_EQ(block.frameOffset(), 0u);
    EXPECT_FALSE(block.isSilent());
    EXPECT_TRUE(block.disabledChannels().none());
    EXPECT_EQ(block.markers().count(), 0u);
    EXPECT_EQ(block.markers().time, 0.0);
    // INT_MAX fills the unused marker entries, which is why it cannot serve as a real marker
    // position.
    EXPECT_EQ(block.markers().entries[0].position, INT_MAX);
    EXPECT_EQ(block.markers().entries[15].value, INT_MAX);
    EXPECT_EQ(block.channel(0), nullptr);
}

TEST(AudioBlockTest, AllocatedChannelsAreAlignedAndOwned) {
    AudioBlock block;
    // 37 frames take 148 bytes, not a multiple of 32, so channels packed end to end would fail the
    // alignment check. The capacity still reports the 37 that were asked for.
    ASSERT_TRUE(block.allocateChannels(3, 37));
    EXPECT_TRUE(block.ownsBuffers());
    EXPECT_EQ(block.channelCount(), 3u);
    EXPECT_EQ(block.capacity(), 37u);
    EXPECT_EQ(block.frameCount(), 37u);
    for (uint32_t c = 0; c < 3; ++c) {
        ASSERT_NE(block.channel(c), nullptr);
        EXPECT_TRUE(aligned32(block.channel(c)));
        EXPECT_FALSE(block.channelRecord(c).peakValid);
    }
    EXPECT_EQ(block.channel(3), nullptr);

    // Zero frames give channel records without buffers: channels() is set while each channel
    // pointer is null. A port can thus fix its channel count before the frame count is known.
    ASSERT_TRUE(block.allocateChannels(2, 0));
    EXPECT_NE(block.channels(), nullptr);
    EXPECT_EQ(block.channel(0), nullptr);
    EXPECT_EQ(block.channel(1), nullptr);

    block.releaseChannels();
    EXPECT_EQ(block.channelCount(), 0u);
    EXPECT_EQ(block.channels(), nullptr);
    EXPECT_FALSE(block.ownsBuffers());
}

TEST(AudioBlockTest, MoreChannelsThanTheInlineArraysHoldAreRefused) {
    AudioBlock block;
    EXPECT_TRUE(block.allocateChannels(512, 4));
    EXPECT_EQ(block.channelCount(), 512u);
    // A refused request does not fall back to the 512 channels held before; the block ends up
    // empty.
    EXPECT_FALSE(block.allocateChannels(513, 4));
    EXPECT_EQ(block.channelCount(), 0u);
    EXPECT_EQ(block.channels(), nullptr);
    EXPECT_FALSE(block.ensureCapacity(600, 4));
    EXPECT_EQ(block.channelCount(), 0u);

    std::vector<float*> pointers(600, nullptr);
    EXPECT_FALSE(block.bindBuffers(600, 16, pointers.data()));
    EXPECT_EQ(block.channelCount(), 0u);
    EXPECT_EQ(block.channels(), nullptr);
    // A constructor has no result to return, so the refusal shows only as a channel count of zero.
    ConstAudioBlock constructed(513, 16, pointers.data());
    EXPECT_EQ(constructed.channelCount(), 0u);
}

TEST(AudioBlockTest, EnsureCapacityKeepsRoomyBuffersAndFollowsTheLayout) {
    AudioBlock block;
    ASSERT_TRUE(block.allocateChannels(2, 512));
    block.setChannelLayout(2);
    block.channel(0)[10] = 0.25f;
    const float* before = block.channel(0);

    // Fewer frames than the capacity change only the frame count: the buffer address, its samples
    // and the layout code stay.
    ASSERT_TRUE(block.ensureCapacity(2, 256));
    EXPECT_EQ(block.channel(0), before);
    EXPECT_EQ(block.channel(0)[10], 0.25f);
    EXPECT_EQ(block.frameCount(), 256u);
    EXPECT_EQ(block.capacity(), 512u);
    EXPECT_EQ(block.channelLayout(), 2u);

    // Two more channels need new buffers, sized to the 256 frames now asked for, not the earlier
    // 512. Channel pointers taken before such a call must not be used after it. The layout code
    // moves to 5, the code of four channels.
    ASSERT_TRUE(block.ensureCapacity(4, 256));
    EXPECT_EQ(block.channelCount(), 4u);
    EXPECT_EQ(block.capacity(), 256u);
    EXPECT_EQ(block.channelLayout(), 5u);

    ASSERT_TRUE(block.ensureCapacity(4, 1024));
    EXPECT_EQ(block.capacity(), 1024u);
    EXPECT_EQ(block.channelLayout(), 5u);
}

TEST(AudioBlockTest, LayoutCodesAndChannelCounts) {
    // Indexed by channel count. Four channels give 5, not 4, because codes 3 and 4 both stand for
    // three channels; from nine channels on there is only the catch-all 255.
    const uint32_t codeOfCount[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 255, 255};
    for (uint32_t count = 0; count < std::size(codeOfCount); ++count)
        EXPECT_EQ(OV::AB::channelLayoutForCount(count), codeOfCount[count]) << count;
    // Indexed by code, and not a full inverse of the table above: code 4 gives 3 channels, which
    // map back to code 3, and nine channels become 255, which gives back only 8.
    const uint32_t countOfCode[] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8};
    for (uint32_t code = 0; code < std::size(countOfCode); ++code)
        EXPECT_EQ(OV::AB::channelCountForLayout(code), countOfCode[code]) << code;
    EXPECT_EQ(OV::AB::channelCountForLayout(255), 8u);
}

TEST(AudioBlockTest, BindBuffersBorrowsAndKeepsBitsOnRequest) {
    float left[8] = {}, right[8] = {};
    float* pointers[] = {left, right};
    AudioBlock block;
    ASSERT_TRUE(block.allocateChannels(2, 64));
    block.setChannelDisabled(1, true);
    block.setSilent(true);
    block.setChannelLayout(2);

    // The block owned buffers until here; binding replaces them with the caller's arrays, which
    // must outlive their use through the block. The last argument keeps the disabled bits, the
    // silent flag and the layout code; left out, as in the second call, all three are reset.
    ASSERT_TRUE(block.bindBuffers(2, 8, pointers, true));
    EXPECT_FALSE(block.ownsBuffers());
    EXPECT_EQ(block.channel(0), left);
    EXPECT_EQ(block.capacity(), 8u);
    EXPECT_EQ(block.frameCount(), 8u);
    EXPECT_TRUE(block.isChannelDisabled(1));
    EXPECT_TRUE(block.isSilent());
    EXPECT_EQ(block.channelLayout(), 2u);

    ASSERT_TRUE(block.bindBuffers(2, 8, pointers));
    EXPECT_TRUE(block.disabledChannels().none());
    EXPECT_FALSE(block.isSilent());
    EXPECT_EQ(block.channelLayout(), 0u);
}

TEST(AudioBlockTest, DisabledChannelRanges) {
    AudioBlock block;
    // The arguments are first channel and count, so 3 and 4 disable channels 3 to 6.
    block.setChannelsDisabled(3, 4, true);
    for (uint32_t c = 0; c < 10; ++c)
        EXPECT_EQ(block.isChannelDisabled(c), c >= 3 && c < 7) << c;
    block.setChannelsDisabled(4, 2, false);
    EXPECT_TRUE(block.isChannelDisabled(3));
    EXPECT_FALSE(block.isChannelDisabled(4));
    EXPECT_TRUE(block.isChannelDisabled(6));
    // The range is cut at channel 512, so only 510 and 511 are added; with 3 and 6 still set that
    // makes four. A range that starts beyond the end changes nothing.
    block.setChannelsDisabled(510, 100, true);
    EXPECT_EQ(block.disabledChannels().count(), 4u);
    block.setChannelsDisabled(600, 5, true);
    block.setChannelDisabled(512, true);
    EXPECT_FALSE(block.isChannelDisabled(512));
    EXPECT_EQ(block.disabledChannels().count(), 4u);
}

TEST(AudioBlockTest, ViewStartsAtTheOffsetAndRewindsToTheBufferStart) {
    auto source = rampBlock(2, 64);
    source->setChannelDisabled(1, true);
    source->setChannelLayout(2);
    AudioBlock view;
    // The capacity of a view is what remains behind its start, 64 - 16 = 48 frames, even though it
    // shows only 32.
    ASSERT_TRUE(view.viewOf(*source, 16, 32));
    EXPECT_FALSE(view.ownsBuffers());
    EXPECT_EQ(view.channelCount(), 2u);
    EXPECT_EQ(view.frameCount(), 32u);
    EXPECT_EQ(view.frameOffset(), 16u);
    EXPECT_EQ(view.capacity(), 48u);
    EXPECT_EQ(view.channel(0)[0], 16.0f);
    EXPECT_EQ(view.channel(1)[0], 1016.0f);
    EXPECT_TRUE(view.isChannelDisabled(1));
    EXPECT_EQ(view.channelLayout(), 2u);

    AudioBlock nested;
    // Offsets add up, 16 + 8 = 24, because the offset counts from the start of the underlying
    // buffer and not from the view it was taken from.
    ASSERT_TRUE(nested.viewOf(view, 8, 8));
    EXPECT_EQ(nested.frameOffset(), 24u);
    EXPECT_EQ(nested.channel(0)[0], 24.0f);
    // Goes back to the start of the source's buffer, beyond the start of the view in between, so
    // all 64 frames are within capacity again.
    nested.rewind();
    EXPECT_EQ(nested.frameOffset(), 0u);
    EXPECT_EQ(nested.capacity(), 64u);
    EXPECT_EQ(nested.channel(0), source->channel(0));

    // A view never reaches past its source.
    AudioBlock tail;
    ASSERT_TRUE(tail.viewOf(*source, 60, 100));
    EXPECT_EQ(tail.frameCount(), 4u);
    // A start beyond the 64 frames is an error, not an empty view, and the four-frame view held
    // before is dropped.
    EXPECT_FALSE(tail.viewOf(*source, 65, 1));
    EXPECT_EQ(tail.channels(), nullptr);
    EXPECT_FALSE(tail.viewOf(tail, 0, 1));

    // Releasing a view leaves the source's buffers alone; the source frees them from their start.
    view.releaseChannels();
    EXPECT_EQ(source->channel(0)[16], 16.0f);
}

TEST(AudioBlockTest, ViewsShareTheSourceMarkers) {
    auto source = rampBlock(1, 16);
    source->markers().append(3, 7);
    AudioBlock view;
    view.viewOf(*source, 0, 16);
    // The view refers to the source's own marker object, so a marker added through either shows in
    // both, and the source must outlive the view's use of it. Binding other buffers ends the
    // sharing and gives the view its own empty markers.
    EXPECT_EQ(&view.markers(), &source->markers());
    view.bindBuffers(0, 0, nullptr);
    EXPECT_NE(&view.markers(), &source->markers());
    EXPECT_EQ(view.markers().count(), 0u);
}

TEST(AudioBlockTest, PeaksAreCachedUntilAWriterTouchesTheChannel) {
    auto block = rampBlock(1, 8);
    block->channel(0)[5] = -20.0f;
    // The peak is the largest magnitude, so -20 gives 20.
    EXPECT_EQ(block->peak(0), 20.0f);
    EXPECT_TRUE(block->channelRecord(0).peakValid);

    // Between beginWrite and endWrite the peak is worked out afresh at each call and not stored,
    // since the samples may still change. Caching resumes only after endWrite.
    block->beginWrite(0);
    block->channel(0)[2] = 30.0f;
    EXPECT_FALSE(block->channelRecord(0).peakValid);
    EXPECT_EQ(block->peak(0), 30.0f);
    EXPECT_FALSE(block->channelRecord(0).peakValid);
    block->endWrite(0);
    EXPECT_EQ(block->peak(0), 30.0f);
    EXPECT_TRUE(block->channelRecord(0).peakValid);

    AudioBlock whole, part;
    whole.viewOf(*block, 0, 8);
    EXPECT_TRUE(whole.channelRecord(0).peakValid);
    // A shorter view cannot take over the cached peak, because the loudest sample might lie
    // outside it. The cache is dropped even here, where the 30 at frame 2 is inside the four
    // frames.
    part.viewOf(*block, 0, 4);
    EXPECT_FALSE(part.channelRecord(0).peakValid);
}

TEST(AudioBlockTest, CopyOfAWholeBlockCarriesThePeakAndAPartDoesNot) {
    auto source = rampBlock(2, 32);
    // Fills the source's peak cache, so that there is a cached value for the copy to carry over.
    source->peak(0);
    source->peak(1);
    AudioBlock whole;
    whole.allocateChannels(2, 32);
    whole.copyFrom(*source, 0, 0, 32);
    EXPECT_TRUE(whole.channelRecord(0).peakValid);
    EXPECT_EQ(whole.channelRecord(1).peak, 1031.0f);
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_EQ(whole.channel(1)[i], float(1000 + i));

    AudioBlock half;
    half.allocateChannels(2, 32);
    // New buffers are not cleared, and the peak covers the frames beyond the copied half too.
    for (uint32_t c = 0; c < 2; ++c)
        std::fill_n(half.channel(c), 32, 0.0f);
    half.copyFrom(*source, 0, 0, 16);
    EXPECT_FALSE(half.channelRecord(0).peakValid);
    EXPECT_EQ(half.peak(1), 1015.0f);
}

TEST(AudioBlockTest, CopyWithOffsetsSkipsDisabledChannelsAndStaysInBounds) {
    auto source = rampBlock(3, 16);
    source->setChannelDisabled(1, true);
    AudioBlock destination;
    destination.allocateChannels(2, 16);
    // No ramp value is negative, so a frame that still reads -1 was not written by the copy.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 16; ++i)
            destination.channel(c)[i] = -1.0f;
    destination.setFrameCount(4);

    // The arguments are destination offset, source offset and frame count. The 100 frames shrink
    // to the 6 left in the destination, so source frames 2 to 7 land at 10 to 15. The limit is the
    // capacity, not the frame count of 4, which grows to 16 to cover the copied end.
    destination.copyFrom(*source, 10, 2, 100);
    EXPECT_TRUE(destination.isChannelDisabled(1));
    EXPECT_EQ(destination.frameCount(), 16u);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(destination.channel(0)[i], -1.0f) << i;
    for (uint32_t i = 10; i < 16; ++i)
        EXPECT_EQ(destination.channel(0)[i], float(i - 8)) << i;
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(destination.channel(1)[i], -1.0f) << i;

    // Past the end of the source nothing is read.
    destination.copyFrom(*source, 0, 20, 5);
    EXPECT_EQ(destination.channel(0)[0], -1.0f);
}

TEST(AudioBlockTest, CopyFromASilentSourceMarksTheDestinationSilent) {
    auto source = rampBlock(1, 8);
    source->setSilent(true);
    auto destination = rampBlock(1, 8);
    // Silence travels as a flag: the destination is marked, but its buffer is not zeroed, so frame
    // 3 still reads 3.
    destination->copyFrom(*source, 0, 0, 8);
    EXPECT_TRUE(destination->isSilent());
    EXPECT_EQ(destination->channel(0)[3], 3.0f);

    AudioBlock empty;
    source->setSilent(false);
    // A source without channels counts as silent. The next copy from a block that is not silent
    // clears the flag again.
    source->copyFrom(empty, 0, 0, 8);
    EXPECT_TRUE(source->isSilent());
    destination->copyFrom(*rampBlock(1, 8), 0, 0, 8);
    EXPECT_FALSE(destination->isSilent());
}

TEST(AudioBlockTest, CopiedMarkersMoveWithTheirFrames) {
    auto source = rampBlock(1, 64);
    source->markers().time = 12.5;
    source->markers().append(4, 1);
    source->markers().append(10, 2);
    source->markers().append(20, 3);
    source->markers().append(40, 4);
    AudioBlock destination;
    destination.allocateChannels(1, 64);
    destination.markers().append(1, 99);

    // Markers shift by 30 - 10 = 20 frames. Those at 10 and 20 are kept, the second although it
    // sits one past the last copied frame, 19; those at 4 and 40 fall outside. The destination's
    // earlier marker is replaced, and the time is taken over unshifted.
    destination.copyFrom(*source, 30, 10, 10);
    const auto& m = destination.markers();
    ASSERT_EQ(m.count(), 2u);
    EXPECT_EQ(m.entries[0].position, 30);
    EXPECT_EQ(m.entries[0].value, 2);
    EXPECT_EQ(m.entries[1].position, 40);
    EXPECT_EQ(m.entries[1].value, 3);
    EXPECT_EQ(m.time, 12.5);
}

TEST(AudioBlockTest, MarkersHoldSixteenEntries) {
    OV::AB::BlockMarkers markers;
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(markers.append(i, i));
    EXPECT_FALSE(markers.append(16, 16));
    EXPECT_EQ(markers.count(), 16u);
    markers.clear();
    EXPECT_EQ(markers.count(), 0u);
    // Refused although the list has just been emptied, because INT_MAX marks a free entry.
    EXPECT_FALSE(markers.append(INT_MAX, 0));
}

TEST(AudioBlockTest, LimitingClampsEverySampleWhateverTheAlignment) {
    // The view starts 0 to 3 floats behind a 32-byte boundary and is 40 down to 37 samples long,
    // so a limiter that works on groups of samples also meets uneven starts and ends.
    for (uint32_t offset : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(offset);
        auto owner = std::make_unique<AudioBlock>();
        owner->allocateChannels(1, 40);
        float* data = owner->channel(0);
        for (uint32_t i = 0; i < 40; ++i)
            data[i] = (i % 2 ? 1.0f : -1.0f) * float(i) * 0.1f;
        // A NaN must come out as the upper limit, 1.5, rather than pass through.
        data[offset + 5] = std::numeric_limits<float>::quiet_NaN();
        AudioBlock view;
        view.viewOf(*owner, offset, 40 - offset);
        view.peak(0);
        view.limitChannel(0, 1.5f);
        EXPECT_FALSE(view.channelRecord(0).peakValid);
        for (uint32_t i = offset; i < 40; ++i) {
            // Worked out again with the same expression as the fill, since the limiter changed the
            // data in place. Frame 7 keeps its 0.7, while frame 20 goes from -2 to -1.5.
            const float original = (i % 2 ? 1.0f : -1.0f) * float(i) * 0.1f;
            const float expected = i == offset + 5 ? 1.5f : std::fmax(-1.5f, std::fmin(1.5f, original));
            EXPECT_EQ(data[i], expected) << i;
        }
        for (uint32_t i = 0; i < offset; ++i)
            EXPECT_EQ(data[i], (i % 2 ? 1.0f : -1.0f) * float(i) * 0.1f);
    }
}

TEST(PortBlockListTest, SetFramesOwnsAndSizesEveryBlock) {
    float a[4], b[4];
    float* pointers[] = {a, b};
    PortBlockList list;
    auto& borrowed = list.add(std::make_unique<AudioBlock>(2, 4, pointers));
    auto& roomy = list.add(rampBlock(1, 1024));
    auto& small = list.add(rampBlock(3, 16));
    const float* roomyBuffer = roomy.channel(0);

    // Three cases at once: the borrowed block gets buffers of its own, the roomy one keeps its
    // address, and the small one is allocated anew. Channel counts stay as they were.
    list.setFrames(256);
    EXPECT_EQ(list.frames(), 256u);
    EXPECT_EQ(list.currentFrames(), 256u);
    EXPECT_TRUE(borrowed.ownsBuffers());
    EXPECT_EQ(borrowed.channelCount(), 2u);
    EXPECT_NE(borrowed.channel(0), a);
    EXPECT_EQ(borrowed.frameCount(), 256u);
    EXPECT_EQ(roomy.channel(0), roomyBuffer);
    EXPECT_EQ(roomy.frameCount(), 256u);
    EXPECT_EQ(small.channelCount(), 3u);
    EXPECT_GE(small.capacity(), 256u);
    EXPECT_EQ(small.frameCount(), 256u);

    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.frames(), 0u);
}

TEST(PortBlockListTest, PortOfALargeLayoutIsSizedToEightChannels) {
    PortBlockList list;
    auto& block = list.add(std::make_unique<AudioBlock>());
    // Layout code 9 gives 8 channels. They have no buffers until setFrames supplies them.
    block.allocateChannels(OV::AB::channelCountForLayout(9), 0);
    list.setFrames(64);
    EXPECT_EQ(block.channelCount(), 8u);
    AudioBlock nine;
    nine.ensureCapacity(9, 16);
    EXPECT_EQ(nine.channelLayout(), 255u);
}

// A stream over an owned buffer that grows by exactly what is written, so its content is what was written.
void openForWriting(MemoryStream& stream, int32_t order) {
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1);
    // The order belongs to the stream and holds for the reads after a rewind too, so writer and
    // reader agree without setting it twice.
    stream.setByteOrder(order);
}

void rewindStream(MemoryStream& stream) {
    // Writing leaves the position at the end, where a read would find nothing.
    stream.memoryStorage.seek64(0, IStorage::FromStart);
}

TEST(AudioBlockStreamTest, RoundTripKeepsEveryBitInBothByteOrders) {
    // More frames than one write piece, and sample patterns that a float conversion would change.
    const uint32_t frames = 1500;
    const std::vector<uint32_t> patterns = {0x7FC00123u, 0x80000000u, 0x00000001u, 0x7F800000u, 0xFF7FFFFFu};
    for (int32_t order : {int32_t(Stream::AsStored), int32_t(Stream::Reversed)}) {
        SCOPED_TRACE(order);
        auto source = rampBlock(3, frames);
        // The patterns go backwards from the last frame of the last channel, so a write that loses
        // its final piece is noticed.
        for (std::size_t i = 0; i < patterns.size(); ++i)
            source->channel(2)[frames - 1 - i] = std::bit_cast<float>(patterns[i]);
        MemoryStream stream;
        openForWriting(stream, order);
        EXPECT_TRUE(source->writeTo(stream));
        // Three 32-bit header fields and then the samples: 12 + 3 * 1500 * 4 = 18012 bytes.
        EXPECT_EQ(stream.memoryStorage.getCapacity(), 12u + 3u * frames * 4u);

        // The stored form read back field by field through the stream's own typed reads.
        rewindStream(stream);
        // The header is version, frame count, channel count. The samples follow one whole channel
        // after another: interleaved, the second float would be 1000 and not 1.
        EXPECT_EQ(stream.readInt32(), 1);
        EXPECT_EQ(stream.readInt32(), int32_t(frames));
        EXPECT_EQ(stream.readInt32(), 3);
        EXPECT_EQ(stream.readFloat(), 0.0f);
        EXPECT_EQ(stream.readFloat(), 1.0f);
        const uint8_t* version = stream.memoryStorage.data();
        // The 1 of the version sits in the lowest byte, which comes first in the stored order of a
        // little-endian machine and fourth when reversed.
        EXPECT_EQ(version[order == Stream::AsStored ? 0 : 3], 1);

        rewindStream(stream);
        AudioBlock copy;
        ASSERT_TRUE(copy.readFrom(stream));
        EXPECT_FALSE(stream.hasFailed());
        ASSERT_EQ(copy.channelCount(), 3u);
        ASSERT_EQ(copy.frameCount(), frames);
        EXPECT_TRUE(copy.ownsBuffers());
        // Compared as bits, because as floats a NaN would differ from itself and a negative zero
        // would pass for a positive one.
        for (uint32_t c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < frames; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(copy.channel(c)[i]),
                          std::bit_cast<uint32_t>(source->channel(c)[i]))
                    << "channel " << c << " frame " << i;
    }
}

TEST(AudioBlockStreamTest, ReadingIntoABlockWithRoomKeepsItsBuffers) {
    auto source = rampBlock(2, 64);
    MemoryStream stream;
    openForWriting(stream, Stream::AsStored);
    ASSERT_TRUE(source->writeTo(stream));
    rewindStream(stream);

    auto target = rampBlock(4, 256);
    float* const third = target->channel(2);
    target->peak(0);
    ASSERT_TRUE(target->readFrom(stream));
    // The stream has two channels and the target four. The frame count follows the stream, while
    // the channel count, the buffers and the samples of channels 2 and 3 stay.
    EXPECT_EQ(target->channel(2), third);
    EXPECT_EQ(target->channelCount(), 4u);
    EXPECT_EQ(target->frameCount(), 64u);
    EXPECT_EQ(target->channel(1)[63], 1063.0f);
    EXPECT_EQ(target->channel(2)[0], 2000.0f);
    EXPECT_FALSE(target->channelRecord(0).peakValid);
}

TEST(AudioBlockStreamTest, AChannelWithoutABufferIsWrittenAsSilence) {
    float samples[4] = {0.5f, -0.5f, 0.25f, -0.25f};
    // The header promises two channels, so the missing one must still fill its four frames with
    // zeros for the reader to find all its samples.
    float* buffers[2] = {samples, nullptr};
    ConstAudioBlock source(2, 4, buffers);
    MemoryStream stream;
    openForWriting(stream, Stream::AsStored);
    ASSERT_TRUE(source.writeTo(stream));
    rewindStream(stream);
    AudioBlock copy;
    ASSERT_TRUE(copy.readFrom(stream));
    EXPECT_EQ(copy.channel(0)[1], -0.5f);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(copy.channel(1)[i], 0.0f);
}

TEST(AudioBlockStreamTest, AStorageThatRefusesBytesFailsTheWrite) {
    auto source = rampBlock(1, 16);
    // The 12 header bytes and two samples fit; the other 14 samples do not, so the write fails
    // after a good start.
    uint8_t room[20] = {};
    MemoryStream stream;
    stream.memoryStorage.openBuffer(IStorage::ModeReadWrite, room, sizeof room);
    EXPECT_FALSE(source->writeTo(stream));
}

TEST(AudioBlockStreamTest, MalformedHeadersAndShortSamplesLeaveTheBlockAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Stream&)> write;
        // An unknown version only makes the read return false. Truncated data and impossible
        // counts also mark the stream itself as failed.
        bool marksFailed;
    };
    // The values are captured by copy, because the returned function runs long after this call has
    // ended.
    auto header = [](int32_t version, int32_t frames, int32_t channels) {
        return [=](Stream& s) {
            s.writeInt32(version);
            s.writeInt32(frames);
            s.writeInt32(channels);
        };
    };
    // The largest header asks for about 4 TB, more than a 32-bit size can hold, and has to be
    // refused with the block's buffers still in place.
    const std::vector<Case> cases = {
        {"empty stream", [](Stream&) {}, true},
        {"half a version", [](Stream& s) { s.writeUInt16(1); }, true},
        {"version only", [](Stream& s) { s.writeInt32(1); }, true},
        {"no channel count", [](Stream& s) { s.writeInt32(1), s.writeInt32(4); }, true},
        {"version 2", header(2, 4, 1), false},
        {"version 0", header(0, 0, 0), false},
        {"negative frames", header(1, -1, 1), true},
        {"negative channels", header(1, 4, -1), true},
        {"one channel too many", header(1, 1, 513), true},
        {"largest header without samples", header(1, INT32_MAX, 512), true},
        {"samples one byte short",
         [=](Stream& s) {
             // Three frames of two channels need 24 bytes; five floats, two bytes and one byte
             // make 23.
             header(1, 3, 2)(s);
             for (int i = 0; i < 5; ++i)
                 s.writeFloat(9.0f);
             s.writeUInt16(0);
             s.writeUInt8(0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream;
        openForWriting(stream, Stream::Reversed);
        c.write(stream);
        rewindStream(stream);
        auto block = rampBlock(2, 8);
        float* const first = block->channel(0);
        block->peak(1);
        ASSERT_TRUE(block->channelRecord(1).peakValid);

        EXPECT_FALSE(block->readFrom(stream));
        EXPECT_EQ(stream.hasFailed(), c.marksFailed);
        EXPECT_EQ(block->channel(0), first);
        EXPECT_EQ(block->channelCount(), 2u);
        EXPECT_EQ(block->frameCount(), 8u);
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < 8; ++i)
                ASSERT_EQ(block->channel(ch)[i], float(ch * 1000 + i));
        // A failed read drops the cached peak even though the samples are unchanged; the next peak
        // call works it out again.
        EXPECT_FALSE(block->channelRecord(1).peakValid);
    }
}

TEST(AudioBlockStreamTest, TheLargestChannelCountIsAccepted) {
    AudioBlock source;
    ASSERT_TRUE(source.allocateChannels(512, 2));
    // One value per channel, so a channel stored in the wrong place shows up in the last one, 511.
    for (uint32_t c = 0; c < 512; ++c)
        source.channel(c)[0] = source.channel(c)[1] = float(c);
    MemoryStream stream;
    openForWriting(stream, Stream::AsStored);
    ASSERT_TRUE(source.writeTo(stream));
    rewindStream(stream);
    AudioBlock copy;
    ASSERT_TRUE(copy.readFrom(stream));
    EXPECT_EQ(copy.channelCount(), 512u);
    EXPECT_EQ(copy.channel(511)[1], 511.0f);
}

} // namespace
