/*
 * Checks that subtree items keep their children through packing, writing and reading, and that a
 * payload which cannot or may not be expanded is written back byte for byte. Children start as
 * direct children of an item, move into its holder when it is packed, and travel from there as the
 * payload. Some tests go through whole documents with writeOut and readInto. Others take a bare
 * class frame from frameOf, change single bytes or words at the fixed offsets, and hand it to
 * readFrame. The expansion budget is checked through a ReadContext whose counter the test sets or
 * reads.
 */
#include "DocumentBuilder.h"

#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/LzCodec_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

// Offsets inside a subtree item's class frame: its header, the 24-byte frame of class 1, the own-data
// version, the packed byte, then the two sizes and the payload.
constexpr size_t kPackedByte = 48;
// These two words start at odd offsets because the single packed byte sits before them: 48 + 1 =
// 49, then 49 + 4 = 53, and the payload follows at 53 + 4 = 57.
constexpr size_t kUnpackedSizeAt = 49;
constexpr size_t kPackedSizeAt = 53;
constexpr size_t kPayloadAt = 57;

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. The stream position after the write is taken as the frame's length.
Bytes frameOf(const Item& item) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
    WriteContext context;
    EXPECT_EQ(item.write(stream, context), ResultSuccess);
    const uint8_t* data = stream.memoryStorage.data();
    return Bytes(data, data + stream.memoryStorage.tell64());
}

// Passes the read's code back unchecked, so callers can expect failures. The caller owns the
// context and can preset its depth and byte counter or inspect them afterwards.
uint32_t readFrame(Item& item, const Bytes& bytes, ReadContext& context) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return item.read(stream, context);
}

// Starts from a fresh context, so nothing charged by an earlier read counts against this one.
uint32_t readFrame(Item& item, const Bytes& bytes) {
    ReadContext context;
    return readFrame(item, bytes, context);
}

// Copies the bytes because the size words are unaligned. There is no bounds check: at + 4 must not
// exceed the size of b.
uint32_t wordAt(const Bytes& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void putWord(Bytes& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

std::unique_ptr<Item> chunkWith(const std::string& text) {
    auto chunk = std::make_unique<BinaryChunkItem>();
    chunk->getChunk().assign(text.data(), text.size());
    return chunk;
}

// Children under given keys that know their parent, as a read makes them: the list is written and
// read back, and each child read is moved to the target under its key.
void addUnder(Item& target, uint32_t key, std::unique_ptr<Item> child) {
    // A failed ASSERT here leaves only this helper, not the calling test, which then runs on
    // without the child.
    Item list;
    ASSERT_TRUE(list.getChildren().insert(key, child));
    const auto [code, bytes] = writeOut(list);
    ASSERT_EQ(code, ResultSuccess);
    Item read;
    ASSERT_EQ(readInto(read, bytes), ResultSuccess);
    ASSERT_EQ(read.getNumChildren(), 1u);
    ASSERT_TRUE(read.getChildren().begin()->item->setParent(&target));
}

class Subtrees : public ::testing::Test {
protected:
    void SetUp() override { installFactory(); }
};

} // namespace

TEST_F(Subtrees, AnEmptyFactorySubtreeIsPackedAroundTheEmptyHolder) {
    const auto made = getItemFactory().create(ClassSubtreeItem, kItemMagic);
    ASSERT_NE(made, nullptr);
    const Bytes frame = frameOf(*made);
    // Offset 44 is the own-data version, the four bytes just before the packed byte at 48.
    EXPECT_EQ(wordAt(frame, 44), 1u);
    EXPECT_EQ(frame[kPackedByte], 1);
    EXPECT_EQ(wordAt(frame, kUnpackedSizeAt), 72u);
    const uint32_t packedSize = wordAt(frame, kPackedSizeAt);
    // The payload is the last thing in a plain subtree's frame; an EncryptionItem adds further
    // bytes after it.
    ASSERT_EQ(frame.size(), kPayloadAt + packedSize);
    Bytes expanded(72);
    EXPECT_EQ(lzDecompress(frame.data() + kPayloadAt, packedSize, expanded.data(), 72), 72u);

    SubtreeItem back;
    EXPECT_EQ(readFrame(back, frame), ResultSuccess);
    // A payload that expanded is not retained: its content now lives in the holder, here with no
    // children.
    EXPECT_FALSE(back.holdsPayload());
    EXPECT_EQ(back.getHolder().getNumChildren(), 0u);
}

TEST_F(Subtrees, PackAndUnpackKeepKeysAndThePayloadCarriesTheChildren) {
    for (const bool packed : {true, false}) {
        SCOPED_TRACE(packed);
        SubtreeItem item;
        item.setPacked(packed);
        addUnder(item, 0, chunkWith("osc"));
        // Keys 0 and 3 leave a gap, so a pack or unpack that renumbered the children would show up
        // as 0 and 1.
        addUnder(item, 3, chunkWith(std::string(5000, 'f')));
        ASSERT_TRUE(item.pack());
        // Packing moves the children rather than copying them: the item's own list ends up empty
        // and the holder has both keys.
        EXPECT_EQ(item.getNumChildren(), 0u);
        EXPECT_EQ(keysOf(item.getHolder()), (std::vector<uint32_t>{0, 3}));

        const auto [code, document] = writeOut(item);
        ASSERT_EQ(code, ResultSuccess);
        SubtreeItem back;
        ASSERT_EQ(readInto(back, document), ResultSuccess);
        EXPECT_EQ(back.isPacked(), packed);
        // Reading leaves the children in the holder, in packed and unpacked form alike; unpack is
        // what brings them back under the item.
        ASSERT_TRUE(back.unpack());
        EXPECT_EQ(back.getHolder().getNumChildren(), 0u);
        ASSERT_EQ(keysOf(back), (std::vector<uint32_t>{0, 3}));
        const auto* big = dynamic_cast<const BinaryChunkItem*>(back.getChildren().get(3));
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->getChunk().getStoredSize(), 5000u);
        // Packed again, what was read writes a document of the same size again.
        ASSERT_TRUE(back.pack());
        EXPECT_EQ(writeOut(back).second.size(), document.size());
    }
    // setPacked of a plain subtree only changes how it is stored.
    SubtreeItem plain;
    // These children were never packed, so they must still be direct children after
    // setPacked(false).
    addUnder(plain, 2, chunkWith("x"));
    EXPECT_TRUE(plain.setPacked(false));
    EXPECT_EQ(keysOf(plain), std::vector<uint32_t>{2});
}

TEST_F(Subtrees, PayloadsThatDoNotExpandAsStatedAreKeptAndWrittenBack) {
    SubtreeItem item;
    addUnder(item, 0, chunkWith(std::string(300, 'w')));
    item.pack();
    const Bytes good = frameOf(item);
    const uint32_t unpacked = wordAt(good, kUnpackedSizeAt);
    const uint32_t packedSize = wordAt(good, kPackedSizeAt);

    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        uint32_t code;
    };
    // Each case overwrites one size word of a valid frame. A size that is off by one is found only
    // by expanding and gives ResultPayloadSizeMismatch; the other values give
    // ResultReadWriteFailed. The last one is chosen near the 32-bit limit: added to payload offset
    // 57 in 32 bits, 0xFFFFFFF0 would wrap to 41 and look as if it lay inside the frame.
    const Case cases[] = {
        {"expands short of its size", kUnpackedSizeAt, unpacked + 1, ResultPayloadSizeMismatch},
        {"expands beyond its size", kUnpackedSizeAt, unpacked - 1, ResultPayloadSizeMismatch},
        {"more than any block of its size can give", kUnpackedSizeAt, 256 * packedSize + 265,
         ResultReadWriteFailed},
        {"over 256 MiB", kUnpackedSizeAt, (256u << 20) + 1, ResultReadWriteFailed},
        {"packed size beyond the frame", kPackedSizeAt, packedSize + 1, ResultReadWriteFailed},
        {"packed size far beyond the frame", kPackedSizeAt, 0xFFFFFFF0u, ResultReadWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        putWord(bad, c.at, c.value);
        SubtreeItem back;
        EXPECT_EQ(readFrame(back, bad), c.code);
        // After a mismatch the item is still usable: it holds the payload as read, and writing it
        // repeats even the wrong size word.
        if (c.code == ResultPayloadSizeMismatch) {
            EXPECT_TRUE(back.holdsPayload());
            EXPECT_EQ(frameOf(back), bad);
        }
    }
    // A corrupted payload is kept the same way.
    Bytes corrupt = good;
    // Both size words stay correct, so the failure can come only from the content of the block.
    corrupt[kPayloadAt] = 0xE0;
    SubtreeItem back;
    EXPECT_EQ(readFrame(back, corrupt), ResultPayloadSizeMismatch);
    EXPECT_EQ(frameOf(back), corrupt);
    // Expanding a held payload again gives the same code as the read did.
    EXPECT_EQ(back.expandPayload(*std::make_unique<ReadContext>()), ResultPayloadSizeMismatch);
    // With no payload held, expandPayload reports a failure instead of succeeding with nothing
    // done.
    SubtreeItem none;
    ReadContext context;
    EXPECT_EQ(none.expandPayload(context), ResultReadWriteFailed);
}

TEST_F(Subtrees, ExpansionsOfOneReadShareOneBudget) {
    SubtreeItem item;
    addUnder(item, 0, chunkWith(std::string(1000, 'b')));
    item.pack();
    const Bytes frame = frameOf(item);
    const uint32_t unpacked = wordAt(frame, kUnpackedSizeAt);
    ReadContext context;
    context.currentDepth = 1; // inside a read
    // The limit is inclusive. With this start the read would reach the budget plus 1 and is
    // refused; one byte less, and it ends exactly on the budget.
    context.expandedBytes = SubtreeItem::kExpansionBudget - unpacked + 1;
    SubtreeItem over;
    EXPECT_EQ(readFrame(over, frame, context), ResultReadWriteFailed);
    // Set afresh, so the second result does not depend on what the refused read left in the
    // counter.
    context.expandedBytes = SubtreeItem::kExpansionBudget - unpacked;
    SubtreeItem fits;
    EXPECT_EQ(readFrame(fits, frame, context), ResultSuccess);
    EXPECT_EQ(context.expandedBytes, SubtreeItem::kExpansionBudget);
}

TEST_F(Subtrees, EncipheredPayloadsAreNeverExpanded) {
    EncryptionItem item;
    EXPECT_FALSE(item.isPacked());
    addUnder(item, 0, chunkWith("state"));
    // Here setPacked also moves the children into the holder, with no separate call to pack;
    // setPacked(false) further down moves them back.
    ASSERT_TRUE(item.setPacked(true));
    EXPECT_EQ(item.getNumChildren(), 0u);
    EXPECT_EQ(keysOf(item.getHolder()), std::vector<uint32_t>{0});
    const Bytes clear = frameOf(item);
    // The last byte of this class's frame is the enciphered flag.
    ASSERT_EQ(clear.back(), 0);

    EncryptionItem expanded;
    ASSERT_EQ(readFrame(expanded, clear), ResultSuccess);
    EXPECT_FALSE(expanded.holdsPayload());
    EXPECT_EQ(keysOf(expanded.getHolder()), std::vector<uint32_t>{0});
    EXPECT_TRUE(expanded.setPacked(false));
    EXPECT_EQ(keysOf(expanded), std::vector<uint32_t>{0});

    Bytes enciphered = clear;
    // Only the flag changes. The payload would still expand if it were tried, so the empty holder
    // shows that the flag alone prevents it.
    enciphered.back() = 1;
    EncryptionItem opaque;
    ASSERT_EQ(readFrame(opaque, enciphered), ResultSuccess);
    EXPECT_TRUE(opaque.isEnciphered());
    EXPECT_TRUE(opaque.holdsPayload());
    EXPECT_EQ(opaque.getHolder().getNumChildren(), 0u);
    EXPECT_EQ(frameOf(opaque), enciphered);
    // Even a payload that could not be expanded stays as read.
    Bytes garbage = enciphered;
    // Five bytes follow the payload, a four-byte version and the flag, so its last byte is at size
    // - 6. The XOR with a nonzero value is sure to change it.
    garbage[garbage.size() - 6] ^= 0x5A; // the payload's last byte, before version and flag
    EncryptionItem kept;
    // The read succeeds, whereas a plain subtree with a damaged payload returns
    // ResultPayloadSizeMismatch.
    ASSERT_EQ(readFrame(kept, garbage), ResultSuccess);
    EXPECT_EQ(frameOf(kept), garbage);
}

TEST_F(Subtrees, AnotherApplicationsChildrenStayHidden) {
    OV::SOUND::exit();
    // A new AppSpecific takes its application number from the running Init_SOUND, so the module is
    // shut down and started again to change identity.
    ASSERT_TRUE(Init_SOUND(9, OV::GP::Version(2, 1, 0, 4), &getItemFactory()));
    AppSpecific item;
    EXPECT_EQ(item.getApplication(), 9u);
    addUnder(item, 0, chunkWith("nine"));
    addUnder(item, 4, chunkWith("private"));
    const auto [code, document] = writeOut(item);
    ASSERT_EQ(code, ResultSuccess);
    // Its own application sees the children again after writing and after reading.
    EXPECT_EQ(keysOf(item), (std::vector<uint32_t>{0, 4}));
    AppSpecific own;
    ASSERT_EQ(readInto(own, document), ResultSuccess);
    EXPECT_EQ(keysOf(own), (std::vector<uint32_t>{0, 4}));

    OV::SOUND::exit();
    ASSERT_TRUE(Init_SOUND(7, OV::GP::Version(1, 7, 0, 0), &getItemFactory()));
    AppSpecific foreign;
    ASSERT_EQ(readInto(foreign, document), ResultSuccess);
    EXPECT_EQ(foreign.getApplication(), 9u);
    EXPECT_EQ(versionText(foreign.getApplicationVersion(), 4), "2.1.0.4");
    // For application 7 the children are read but stay in the holder, out of the item's own list.
    EXPECT_EQ(foreign.getNumChildren(), 0u);
    EXPECT_EQ(keysOf(foreign.getHolder()), (std::vector<uint32_t>{0, 4}));
    // Writing from application 7 must keep application 9 and its version; stamping the item with
    // the running application would change the document.
    EXPECT_EQ(writeOut(foreign).second, document);
    EXPECT_EQ(foreign.getNumChildren(), 0u);
    OV::SOUND::exit();
    installFactory();
}

TEST_F(Subtrees, NestedPayloadsChargeTheSameBudget) {
    auto inner = std::make_unique<SubtreeItem>();
    std::unique_ptr<Item> big = chunkWith(std::string(100000, 'z'));
    ASSERT_TRUE(inner->getHolder().addChild(big));
    // Measured before inner is moved into the outer holder, after which the pointer is null.
    const uint32_t innerUnpacked = wordAt(frameOf(*inner), kUnpackedSizeAt);
    SubtreeItem outer;
    std::unique_ptr<Item> nested = std::move(inner);
    ASSERT_TRUE(outer.getHolder().addChild(nested));
    const Bytes frame = frameOf(outer);
    const uint32_t outerUnpacked = wordAt(frame, kUnpackedSizeAt);

    for (const uint32_t depth : {0u, 3u}) {
        SCOPED_TRACE(depth);
        ReadContext context;
        context.currentDepth = depth;
        SubtreeItem back;
        ASSERT_EQ(readFrame(back, frame, context), ResultSuccess);
        // The outer size covers the inner item in its written form, and the inner payload is
        // charged on top when it expands in turn. The starting depth makes no difference to the
        // sum.
        EXPECT_EQ(context.expandedBytes, uint64_t{outerUnpacked} + innerUnpacked);
        const auto* readInner = dynamic_cast<const SubtreeItem*>(back.getHolder().getChildren().get(0));
        ASSERT_NE(readInner, nullptr);
        EXPECT_EQ(readInner->getHolder().getNumChildren(), 1u);
    }
    // The inner expansion alone would fit; together with the outer one it does not.
    ReadContext tight;
    tight.currentDepth = 1;
    // After the outer charge, innerUnpacked - 1 bytes are left, one too few. The inner refusal
    // becomes the result of the whole read.
    tight.expandedBytes = SubtreeItem::kExpansionBudget - outerUnpacked - innerUnpacked + 1;
    SubtreeItem refused;
    EXPECT_EQ(readFrame(refused, frame, tight), ResultReadWriteFailed);
}
