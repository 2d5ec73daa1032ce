/*
 * Tests the compressing storage layer against plain zlib, so that neither direction is judged by
 * its own counterpart. Write tests send content through the layer into a memory target and inflate
 * the result with zlib. Read tests deflate content with zlib and read it back through a small
 * fixture that keeps buffer, target and layer together. A written stream must be ended, by
 * destroying the layer or by a seek, before its bytes can be inflated.
 */
#include "gp/ZLibStorage_GP.h"

#include "gp/MemoryStorage_GP.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <vector>

using OV::GP::IStorage;
using OV::GP::MemoryStorage;
using OV::GP::ZLibStorage;
using OvGpStorageTests::writtenBytes;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes inflateWithZlib(const Bytes& compressed, size_t expectedSize) {
    // The 16 spare bytes let slightly overlong output come through and fail the caller's
    // comparison, instead of ending as a buffer error.
    Bytes out(expectedSize + 16);
    // Holds the room available going in and the number of bytes produced coming out, which is why
    // the vector is resized afterwards.
    uLongf outSize = out.size();
    EXPECT_EQ(uncompress(out.data(), &outSize, compressed.data(), compressed.size()), Z_OK);
    out.resize(outSize);
    return out;
}

Bytes deflateWithZlib(const Bytes& content) {
    // compressBound gives the worst case for this size, so lack of room cannot make compress2
    // fail.
    Bytes out(compressBound(content.size()));
    uLongf outSize = out.size();
    EXPECT_EQ(compress2(out.data(), &outSize, content.data(), content.size(), 9), Z_OK);
    out.resize(outSize);
    return out;
}

Bytes pseudoRandom(size_t size, uint32_t seed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(seed);
    Bytes bytes(size);
    // Half random, half runs, so the stream has both literal and matched stretches.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (i / 4096) % 2 ? static_cast<uint8_t>(i / 300) : generator() & 0xFF;
    return bytes;
}

// A reader over a zlib stream held in memory.
struct Reader {
    // Copies the compressed bytes, so a temporary may be passed in.
    explicit Reader(const Bytes& compressed, uint64_t uncompressedSize = 0) : bytes(compressed) {
        target.openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
        EXPECT_TRUE(zlib.open(&target, 9, uncompressedSize));
    }
    Bytes read(uint64_t size) {
        Bytes out(size);
        // Shrinks to the count the read returned, so a short read shows up as a shorter vector.
        out.resize(zlib.read(out.data(), size));
        return out;
    }
    // Declared before target and zlib because members are destroyed in reverse: the layer goes
    // first, then its target, then this buffer.
    Bytes bytes;
    MemoryStorage target;
    ZLibStorage zlib;
};

TEST(ZLibStorage, WrittenStreamInflatesWithPlainZlib) {
    MemoryStorage target;
    target.open(IStorage::ModeWrite, 0, 1);
    {
        // The inner scope destroys the layer before the target is examined; nothing else here ends
        // the stream, and uncompress needs a complete one.
        ZLibStorage zlib;
        ASSERT_TRUE(zlib.open(&target, 9, 0));
        EXPECT_EQ(zlib.write("abc", 3), 3u);
        EXPECT_EQ(zlib.tell64(), 3);
    }
    EXPECT_EQ(inflateWithZlib(writtenBytes(target), 3), OvGpStorageTests::bytesOf("abc"));
}

TEST(ZLibStorage, NothingWrittenLeavesNothing) {
    MemoryStorage target;
    target.open(IStorage::ModeWrite, 0, 1);
    {
        ZLibStorage zlib;
        ASSERT_TRUE(zlib.open(&target, 9, 0));
    }
    // Not even a zlib header or trailer may reach the target when no content was written.
    EXPECT_EQ(target.getPosition(), 0u);
}

TEST(ZLibStorage, LargeContentRoundTripsThroughManyBuffers) {
    const Bytes content = pseudoRandom(300000, 1);
    MemoryStorage target;
    target.open(IStorage::ModeWrite, 0, 8192);
    {
        ZLibStorage zlib;
        ASSERT_TRUE(zlib.open(&target, 9, 0));
        // A piece size that does not divide the content: 38 full pieces make 295526 bytes and the
        // last one holds 4474.
        for (size_t at = 0; at < content.size(); at += 7777) {
            const size_t piece = std::min<size_t>(7777, content.size() - at);
            ASSERT_EQ(zlib.write(content.data() + at, piece), piece);
        }
    }
    EXPECT_EQ(inflateWithZlib(writtenBytes(target), content.size()), content);
}

TEST(ZLibStorage, WholeAndPiecewiseReadsAgree) {
    const Bytes content = OvGpStorageTests::bytesOf("0123456789");
    const Bytes compressed = deflateWithZlib(content);
    Reader whole(compressed, 10);
    EXPECT_EQ(whole.read(10), content);

    Reader pieces(compressed, 10);
    Bytes joined = pieces.read(4);
    const Bytes rest = pieces.read(6);
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ(joined, content);
    EXPECT_EQ(pieces.zlib.state, IStorage::StateGood);
}

TEST(ZLibStorage, SeeksForwardAndBack) {
    Reader reader(deflateWithZlib(OvGpStorageTests::bytesOf("0123456789")), 10);
    reader.zlib.seek64(7, IStorage::FromStart);
    EXPECT_EQ(reader.zlib.tell64(), 7);
    EXPECT_EQ(reader.read(3), OvGpStorageTests::bytesOf("789"));
    reader.zlib.seek64(2, IStorage::FromStart);
    EXPECT_EQ(reader.zlib.tell64(), 2);
    EXPECT_EQ(reader.read(3), OvGpStorageTests::bytesOf("234"));
    // The last read ended at 5, so going back 2 lands on 3 and yields "34".
    reader.zlib.seek64(-2, IStorage::FromCurrent);
    EXPECT_EQ(reader.read(2), OvGpStorageTests::bytesOf("34"));

    // Seeking from the end is refused even though the uncompressed size was given at open.
    reader.zlib.seek64(0, IStorage::FromEnd);
    EXPECT_EQ(reader.zlib.state, IStorage::StateError);
}

TEST(ZLibStorage, LongSeeksSkipInPieces) {
    const Bytes content = pseudoRandom(350000, 2);
    Reader reader(deflateWithZlib(content), content.size());
    // Forward over 250001 bytes, then back to 100, then 50000 past the end of the content.
    reader.zlib.seek64(250001, IStorage::FromStart);
    EXPECT_EQ(reader.read(5), Bytes(content.begin() + 250001, content.begin() + 250006));
    reader.zlib.seek64(100, IStorage::FromStart);
    EXPECT_EQ(reader.read(5), Bytes(content.begin() + 100, content.begin() + 105));
    reader.zlib.seek64(400000, IStorage::FromStart);
    EXPECT_EQ(reader.zlib.state, IStorage::StateError) << "a seek past the content fails";
}

TEST(ZLibStorage, TruncatedOrCorruptInputFailsInsteadOfWaiting) {
    const Bytes content = pseudoRandom(70000, 3);
    const Bytes compressed = deflateWithZlib(content);
    // The cuts leave nothing, half of the two-byte zlib header, the header alone, half the stream,
    // and a stream without its four-byte checksum and the byte before it. Each must return no
    // bytes at all, even where part of the content could be decoded.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), compressed.size() / 2, compressed.size() - 5}) {
        Reader reader(Bytes(compressed.begin(), compressed.begin() + cut));
        // Asking for more than the content makes the reader look for the stream's end.
        EXPECT_EQ(reader.read(content.size() + 1).size(), 0u) << cut;
        EXPECT_EQ(reader.zlib.state, IStorage::StateError) << cut;
    }
    Bytes corrupt = compressed;
    // The first header byte names the compression method, so flipping it makes the stream invalid
    // from the start.
    corrupt[0] ^= 0xFF;
    Reader reader(corrupt);
    EXPECT_EQ(reader.read(10).size(), 0u);
    EXPECT_EQ(reader.zlib.state, IStorage::StateError);
}

TEST(ZLibStorage, ReadPastTheStreamEndStopsAtTheContent) {
    Reader reader(deflateWithZlib(OvGpStorageTests::bytesOf("abc")));
    EXPECT_EQ(reader.read(10), OvGpStorageTests::bytesOf("abc"));
    EXPECT_EQ(reader.read(10).size(), 0u);
}

TEST(ZLibStorage, SeekOnAWrittenStreamEndsIt) {
    MemoryStorage target;
    target.open(IStorage::ModeWrite, 0, 1);
    ZLibStorage zlib;
    ASSERT_TRUE(zlib.open(&target, 9, 0));
    zlib.write("abc", 3);
    // Position 3 is where the writer already stands, so nothing moves, but the stream is finished
    // and can be inflated while the layer still exists.
    zlib.seek64(3, IStorage::FromStart);
    EXPECT_EQ(inflateWithZlib(writtenBytes(target), 3), OvGpStorageTests::bytesOf("abc"));
    zlib.seek64(0, IStorage::FromStart);
    EXPECT_EQ(zlib.state, IStorage::StateError) << "a written stream cannot move back";
}

TEST(ZLibStorage, RefusesATargetThatIsNotOpen) {
    MemoryStorage closed;
    ZLibStorage zlib;
    EXPECT_FALSE(zlib.open(&closed, 9, 0));
    EXPECT_FALSE(zlib.open(nullptr, 9, 0));
}

} // namespace
