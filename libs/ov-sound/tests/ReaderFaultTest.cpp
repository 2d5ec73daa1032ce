/*
 * Feeds truncated, patched and randomly damaged documents to the reader and checks that it answers
 * with an error code and stays within the bytes. Most of the fixed cases damage a copy of sample()
 * at known offsets and read it through readMemory and readFile, which run the same read over
 * memory and over a real file. The random tests go further: whatever still reads must write out,
 * read back and write the same bytes again. The offsets hold only for the exact shape of sample();
 * the first test checks them, apart from kChildCount.
 */
#include "SoundDocument.h"

#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"

#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include "gp/FileStream_GP.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace OvSoundTests;
using OV::SOUND::isSuccessCode;
using OV::SOUND::Item;
using OV::SOUND::kItemMagic;
using OV::SOUND::ReadContext;

namespace {

ItemShape unknown(uint8_t idByte) {
    ItemShape shape = plain(idByte);
    shape.frames = {FrameShape{131, {1, 0, 0, 0, 7, 7, 7, 7}}, FrameShape{OV::SOUND::ClassItem}};
    return shape;
}

// root -> 0: unknown 131 over Item, 8 bytes of own data; 1: plain. Offsets of the fields below.
Bytes sample() {
    return build(plain(1, {{0, unknown(2)}, {1, plain(3)}}));
}
// An item is a 40-byte header, its frames, then a children version and a child count of 4 bytes
// each. The root's 24-byte frame ends at 64, which puts the count at 68 and the first child entry
// at 72. An entry has 12 bytes before the child's header, hence 84, and the child's frame follows
// at 124. That child takes 40 + 28 + 24 + 8 = 100 bytes, so the next entry begins at 184 and its
// header at 196.
constexpr size_t kRootFrame = 40;
constexpr size_t kChildCount = 68;
constexpr size_t kFirstHeader = 84;
constexpr size_t kFirstOuterFrame = 124;
constexpr size_t kSecondHeader = 196;
constexpr size_t kSecondFrame = 236;

struct Options {
    uint32_t depthLimit = ReadContext::kNoDepthLimit;
    bool onlyUnknown = false;
};

uint32_t readMemory(const Bytes& bytes, Options options = {}) {
    ReadContext context;
    context.depthLimit = options.depthLimit;
    if (options.onlyUnknown) {
        context.setFilterMode(ReadContext::ReadWantedOnly);
        context.addWantedClass(131, kItemMagic);
    }
    Item root;
    const ReadResult result = readInto(root, bytes, context);
    // Checked after failed reads too: an error must not leave the position past the end or the
    // depth counter raised.
    EXPECT_LE(result.position, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(context.currentDepth, 0u);
    return result.code;
}

// File storages, unlike memory, let a seek pass the end of the file; the reader must not.
uint32_t readFile(const OV::TESTING::TempFolder& folder, const Bytes& bytes, Options options = {}) {
    const auto path = folder / "document.bin";
    {
        // The inner block closes the file, and so flushes it, before it is opened for reading.
        // Truncating drops the tail of a longer document from an earlier call.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    installFactory();
    OV::GP::FileStream stream;
    EXPECT_TRUE(stream.fileStorage.open(path, OV::GP::IStorage::ModeRead));
    ReadContext context;
    context.depthLimit = options.depthLimit;
    if (options.onlyUnknown) {
        context.setFilterMode(ReadContext::ReadWantedOnly);
        context.addWantedClass(131, kItemMagic);
    }
    Item root;
    const uint32_t code = OV::SOUND::readItem(root, stream, context);
    EXPECT_LE(stream.fileStorage.tell64(), static_cast<int64_t>(bytes.size()));
    return code;
}

// An item nested `depth` deep, each level holding the next under key 0.
Bytes nested(size_t depth) {
    // Lengths are worked out from the innermost level outwards, as each one includes all levels
    // below it: for depth 2 they are 156 and 72. Depth must be at least 1. Loops instead of
    // recursion keep 100000 levels off the call stack.
    std::vector<uint64_t> lengths(depth);
    lengths[depth - 1] = 72;
    for (size_t i = depth - 1; i-- > 0;)
        lengths[i] = 72 + 12 + lengths[i + 1];
    Bytes out;
    out.reserve(lengths[0]);
    for (size_t i = 0; i < depth; ++i) {
        put64(out, lengths[i]);
        put32(out, 1);
        put32(out, OV::SOUND::kItemHeaderMagic);
        put32(out, 1);
        put32(out, 0);
        out.insert(out.end(), 16, static_cast<uint8_t>(i));
        put64(out, 24);
        put32(out, kItemMagic);
        put32(out, 1);
        put32(out, 1);
        put32(out, 1);
        put32(out, 1);
        put32(out, i + 1 < depth ? 1 : 0);
        if (i + 1 < depth) {
            put32(out, 0);
            put32(out, kItemMagic);
            put32(out, 1);
        }
    }
    return out;
}

} // namespace

TEST(ReaderFaults, TheSampleReadsAndItsFieldsAreWhereTheTestsExpect) {
    const Bytes doc = sample();
    ASSERT_EQ(readMemory(doc), 0u);
    EXPECT_EQ(get64(doc, kRootFrame), 24u);
    EXPECT_EQ(get64(doc, kFirstHeader), kSecondHeader - 12 - kFirstHeader);
    EXPECT_EQ(get64(doc, kFirstOuterFrame), 52u);
    EXPECT_EQ(get64(doc, kSecondHeader), 72u);
    EXPECT_EQ(get64(doc, kSecondFrame), 24u);
    EXPECT_EQ(doc.size(), kSecondHeader + 72);
}

TEST(ReaderFaults, EveryPrefixOfAValidDocumentFails) {
    const Bytes doc = sample();
    OV::TESTING::TempFolder folder("ov-sound-prefix");
    // Stops one byte short of the full document, which would succeed. The filtered read is tried
    // as well because it steps over the frames of unwanted items instead of reading them.
    for (size_t size = 0; size < doc.size(); ++size) {
        const Bytes prefix(doc.begin(), doc.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(isSuccessCode(readMemory(prefix))) << size;
        EXPECT_FALSE(isSuccessCode(readMemory(prefix, {.onlyUnknown = true}))) << size;
        EXPECT_FALSE(isSuccessCode(readFile(folder, prefix))) << size;
    }
}

TEST(ReaderFaults, CorruptedLengthsAndCountsAnswer8) {
    struct Case {
        const char* name;
        size_t at;
        uint64_t value;
        bool wide;
        Options options;
    };
    const uint64_t huge = 0x4000000000000000ull;
    // Several values sit right at a limit: 39 is one less than the item header, 19 one less than
    // the 20-byte frame header, and 3 children are one more than sample() has. A root length of 50
    // ends inside the root's frame, which spans 40 to 64. An outer frame of 40 leaves 20 bytes
    // after its header for an inner frame of 24. The depth limits matter because a stopped walk
    // uses the item's length to get to its end.
    const Case cases[] = {
        {"item length 0", 0, 0, true, {}},
        {"item length short of its header", 0, 39, true, {}},
        {"item length past the end, walk stopped", 0, huge, true, {.depthLimit = 1}},
        {"item length behind the frames, walk stopped", 0, 50, true, {.depthLimit = 1}},
        {"child length past the end, walk stopped", kFirstHeader, huge, true, {.depthLimit = 2}},
        {"frame length 19", kRootFrame, 19, true, {}},
        {"skipped frame length 0", kSecondFrame, 0, true, {.onlyUnknown = true}},
        {"skipped frame past the end", kSecondFrame, huge, true, {.onlyUnknown = true}},
        {"kept frame below its header", kFirstOuterFrame, 12, true, {}},
        {"kept frame shorter than the inner frame", kFirstOuterFrame, 40, true, {}},
        {"kept frame past the end", kFirstOuterFrame, huge, true, {}},
        {"child count beyond the bytes", kChildCount, 0xFFFFFFFFu, false, {}},
        {"child count one too many", kChildCount, 3, false, {}},
    };
    OV::TESTING::TempFolder folder("ov-sound-lengths");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes doc = sample();
        if (c.wide) {
            patch64(doc, c.at, c.value);
        } else {
            patch32(doc, c.at, static_cast<uint32_t>(c.value));
        }
        EXPECT_EQ(readMemory(doc, c.options), 8u);
        EXPECT_EQ(readFile(folder, doc, c.options), 8u);
    }
}

TEST(ReaderFaults, NestingDeeperThan256Answers8WhateverTheLimit) {
    struct Case {
        size_t depth;
        uint32_t code;
    };
    for (const Case c : {Case{256, 0}, Case{257, 8}, Case{100000, 8}}) {
        SCOPED_TRACE(c.depth);
        const Bytes doc = nested(c.depth);
        EXPECT_EQ(readMemory(doc), c.code);
        // The limit cannot make deep nesting acceptable: any limit beyond 256 still fails.
        EXPECT_EQ(readMemory(doc, {.depthLimit = 300}), c.code);
    }
    // A limit that stops the walk in time reads the top of a deep document.
    EXPECT_EQ(readMemory(nested(100000), {.depthLimit = 3}), 0u);
}

TEST(ReaderFaults, AHugeChildCountFailsAtOnce) {
    Bytes doc = build(plain(1));
    patch32(doc, kChildCount, 0xFFFFFFFFu);
    // The extra bytes and the patched length make an item of 132 bytes that agrees with the
    // document's size, so the count is the only wrong field. At 12 bytes or more per entry, 60
    // bytes hold five entries at most.
    doc.insert(doc.end(), 60, 0);
    patch64(doc, 0, doc.size());
    ReadContext context;
    Item root;
    const ReadResult result = readInto(root, doc, context);
    EXPECT_EQ(result.code, 8u);
    // Failed right after the count, without reading a single child.
    EXPECT_EQ(result.position, static_cast<int64_t>(kChildCount + 4));
}

TEST(ReaderFaults, FrameListsArePeekedToAtMost64Frames) {
    ItemShape shape = plain(2);
    shape.frames.clear();
    for (uint32_t i = 0; i < 100; ++i)
        shape.frames.push_back(FrameShape{200 + i});
    // The Item frame is number 101, behind the 64 that are peeked; the last of those has class 200
    // + 63 = 263.
    shape.frames.push_back(FrameShape{OV::SOUND::ClassItem});
    const auto frames = peekFrames(build(shape));
    ASSERT_EQ(frames.size(), OV::SOUND::kMaxPeekedFrames);
    EXPECT_EQ(frames.back().classId, 263u);
    // Without its Item frame among the peeked ones the item cannot be read.
    EXPECT_EQ(readMemory(build(plain(1, {{0, shape}}))), 8u);
}

TEST(ReaderFaults, RandomDamageNeverBreaksTheReaderAndGoodReadsRewriteStably) {
    const Bytes doc = build(plain(1, {{0, unknown(2)}, {3, plain(3, {{0, plain(4)}, {1, unknown(5)}})}}));
    // The fixed seed makes a run repeatable. The standard fixes the numbers of mt19937 but not
    // those of uniform_int_distribution, so a round number from a failure message means the same
    // damage only with the same standard library.
    std::mt19937 random(20261227);
    std::uniform_int_distribution<size_t> offset(0, doc.size() - 1);
    int succeeded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = doc;
        const int edits = 1 + round % 4;
        for (int e = 0; e < edits; ++e) {
            const size_t at = offset(random);
            switch (random() % 3) {
            case 0:
                damaged[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1:
                damaged[at] = static_cast<uint8_t>(random());
                break;
            default:
                // Values below 400 are plausible lengths in this 464-byte document, so they are
                // more likely to pass the bounds checks than random 64-bit numbers. Where 8 bytes
                // no longer fit, the edit is dropped.
                if (at + 8 <= damaged.size()) patch64(damaged, at, random() % 400);
                break;
            }
        }
        for (uint32_t limit : {ReadContext::kNoDepthLimit, 2u}) {
            ReadContext context;
            context.depthLimit = limit;
            Item root;
            const ReadResult result = readInto(root, damaged, context);
            ASSERT_LE(result.position, static_cast<int64_t>(damaged.size()));
            if (!isSuccessCode(result.code)) continue;
            ++succeeded;
            // What was read writes out, and that output reads back to the same bytes.
            const auto [code, first] = writeOut(root);
            ASSERT_EQ(code, 0u) << round;
            Item again;
            ASSERT_EQ(readInto(again, first), 0u) << round;
            // Compared with the first output and not with the damaged input, since a read stopped
            // at limit 2 leaves out items that the input holds.
            ASSERT_EQ(writeOut(again).second, first) << round;
        }
    }
    // Without this the test would pass even if every damaged document were rejected.
    EXPECT_GT(succeeded, 0);
}

TEST(ReaderFaults, RandomDamageOfADocumentOfEveryClassIsReadSafely) {
    installFactory();
    const Bytes doc = build(completeDocument());
    std::mt19937 random(20261228);
    std::uniform_int_distribution<size_t> offset(0, doc.size() - 1);
    int succeeded = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes damaged = doc;
        // One edit per round here, its kind chosen by the round number, so each kind gets 500 of
        // the 1500 rounds.
        const size_t at = offset(random);
        switch (round % 3) {
        case 0:
            damaged[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            damaged[at] = static_cast<uint8_t>(random());
            break;
        default:
            if (at + 8 <= damaged.size()) patch64(damaged, at, random() % 4000);
            break;
        }
        OV::SOUND::Repository repository;
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, damaged.data(), damaged.size());
        if (!isSuccessCode(repository.readFromStream(stream))) continue;
        ++succeeded;
        const auto [code, first] = writeOut(*repository.getRoot());
        ASSERT_EQ(code, 0u) << round;
        OV::SOUND::Repository again;
        OV::GP::MemoryStream second;
        second.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, first.data(), first.size());
        ASSERT_EQ(again.readFromStream(second), 0u) << round;
        ASSERT_EQ(writeOut(*again.getRoot()).second, first) << round;
    }
    EXPECT_GT(succeeded, 0);
}
