/*
 * Pins the byte layout of stored items by comparing them with documents laid out by a builder. An
 * item is a 40-byte header, then its class frames nested with the Item frame innermost, each
 * class's own data following the frame inside it, then a block with the children. Trees are
 * written and compared byte for byte, or read, inspected and written again. Other tests cover the
 * result codes of failed reads and writes, the peeks that look ahead without moving the stream,
 * the patching of lengths once their content is written, and the version field.
 */
#include "DocumentBuilder.h"

#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"

#include <gtest/gtest.h>

using namespace OvSoundTests;
using OV::SOUND::ClassItem;
using OV::SOUND::GenericItem;
using OV::SOUND::Item;
using OV::SOUND::kItemMagic;
using OV::SOUND::ReadContext;

namespace {

// The list takes over the child, so the returned pointer is good only while the parent keeps it.
// The key must still be free under that parent.
Item* insertUnder(Item& parent, uint32_t key, uint8_t idByte) {
    auto child = std::make_unique<Item>();
    child->setId(idOf(idByte));
    Item* raw = child.get();
    EXPECT_TRUE(parent.getChildren().insert(key, child));
    return raw;
}

// A child of an unknown class 131 derived from an unknown 130 derived from Item, with 12 bytes of
// own data in frame 130 and the own-data version word alone in frame 131.
ItemShape unknownChild(uint8_t idByte) {
    ItemShape shape = plain(idByte);
    // Frames are listed from the outermost inward. With 20 bytes of header each, the lengths are
    // 24 for Item, 20 + 24 + 12 = 56 for 130 and 20 + 56 + 4 = 80 for 131.
    shape.frames = {FrameShape{131, {1, 0, 0, 0}},
                    FrameShape{130, {1, 0, 0, 0, 'k', 'e', 'p', 't', 1, 2, 3, 4}}, FrameShape{ClassItem}};
    return shape;
}

} // namespace

TEST(ContainerLayout, AnEmptyItemIs72BytesAndSaysSo) {
    Item item;
    item.setId(idOf(0x5A));
    const auto [code, bytes] = writeOut(item);
    EXPECT_EQ(code, 0u);
    // 40 bytes of header, 24 of Item frame and 8 of a children block without entries. The length
    // at 0 covers the whole item; the one at 40 covers just the frame.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(get64(bytes, 0), 72u);
    EXPECT_EQ(get64(bytes, 40), 24u);
    EXPECT_EQ(bytes, build(plain(0x5A)));
    // The magics as they lie in the stream.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "hsvo");
    // The frame starts at 40 with its 8-byte length, so its magic follows at 48.
    EXPECT_EQ(std::string(bytes.begin() + 48, bytes.begin() + 52), "DSVO");
}

TEST(ContainerLayout, ATreeIsWrittenAsTheBuilderLaysItOut) {
    Item root;
    root.setId(idOf(1));
    insertUnder(root, 0, 2);
    Item* middle = insertUnder(root, 3, 3);
    insertUnder(*middle, 1, 5);
    insertUnder(root, 7, 4);

    // A childless child adds 84 bytes, a 12-byte entry and the 72-byte item, so the four
    // descendants bring the root to 72 + 4 * 84 = 408. Child 5 lies inside child 3, and every
    // length around it has to include it.
    const Bytes expected = build(plain(1, {{0, plain(2)}, {3, plain(3, {{1, plain(5)}})}, {7, plain(4)}}));
    const auto [code, bytes] = writeOut(root);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(bytes, expected);

    Item back;
    ASSERT_EQ(readInto(back, bytes), 0u);
    EXPECT_EQ(back.getId(), idOf(1));
    ASSERT_EQ(back.getNumChildren(), 3u);
    EXPECT_EQ(back.getChildren().get(3)->getChildren().get(1)->getId(), idOf(5));
    EXPECT_EQ(back.getChildren().get(7)->getParent(), &back);
    EXPECT_EQ(writeOut(back).second, expected);
}

TEST(ContainerLayout, UnknownClassesCarryThroughByteForByte) {
    const Bytes input = build(plain(1, {{0, plain(2)}, {6, unknownChild(3)}}));
    Item root;
    ASSERT_EQ(readInto(root, input), 0u);
    // Neither 131 nor 130 is known, so the Item frame decides the type, while the item goes on
    // reporting the outermost id, 131.
    auto* generic = dynamic_cast<GenericItem<Item>*>(root.getChildren().get(6));
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->getClassId(), 131u);
    EXPECT_EQ(generic->getMagic(), kItemMagic);
    EXPECT_EQ(generic->getClassName(), "GenericItem");
    ASSERT_EQ(generic->getKeptFrames().size(), 3u);
    EXPECT_EQ(generic->getKeptFrames()[1].classId, 130u);
    // Frame 130's own data first, then frame 131's: the order in which they follow the Item frame.
    ASSERT_EQ(generic->getKeptByteCount(), 16u);
    // The first 4 kept bytes are frame 130's version word, so its text starts at offset 4. The
    // total of 16 is 12 bytes from frame 130 and 4 from frame 131.
    const uint8_t* kept = generic->getKeptBytes().memoryStorage.data();
    EXPECT_EQ(std::string(kept + 4, kept + 8), "kept");
    EXPECT_EQ(writeOut(root).second, input);

    // A clone keeps frames and bytes and writes the same outer frames.
    const std::unique_ptr<Item> copy = generic->clone();
    // The id is part of the written header, so both items need the same one before their bytes can
    // be compared.
    copy->setId(generic->getId());
    EXPECT_EQ(writeOut(*copy).second, writeOut(*generic).second);
}

namespace {

// A class of this test only, with a field whose length changes, as the classes built on Item have.
class Named : public Item {
public:
    static constexpr uint32_t kClassId = 200;
    static constexpr const char* kClassName = "Named";
    std::string name;

    bool isClass(uint32_t classId, uint32_t magic) const override {
        return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
    }
    uint32_t write(OV::GP::Stream& stream, OV::SOUND::WriteContext& context) const override {
        // Must be declared before Item::write and live until the own data is written: the inner
        // frame and the own data both count in this frame's length, which is known only at the
        // end.
        OV::SOUND::ItemFrameWriterT<Named> frame(stream);
        const uint32_t code = Item::write(stream, context);
        if (!OV::SOUND::isSuccessCode(code)) return code;
        stream.writeUInt32(1);
        stream.writeString(name);
        return 0;
    }
    uint32_t read(OV::GP::Stream& stream, ReadContext& context) override {
        // Steps over the 20-byte frame header (length, magic, class id, version) without checking
        // it, which leaves the stream at the inner frame that Item::read expects. The own data
        // comes after that, in the same order as write puts it.
        stream.readUInt64();
        stream.readUInt32();
        stream.readUInt32();
        stream.readUInt32();
        const uint32_t code = Item::read(stream, context);
        if (!OV::SOUND::isSuccessCode(code)) return code;
        if (stream.readUInt32() != 1) return 6;
        name = stream.readString();
        // A text cut short shows only in the stream's failure flag, so the flag is tested after
        // the last read.
        return stream.hasFailed() ? 8 : 0;
    }
};

// Has to match what Named::write puts after the Item frame: the version word, a 4-byte length and
// the characters without a terminator. "old" makes 4 + 4 + 3 = 11 bytes.
Bytes namedFrameData(const std::string& name) {
    Bytes data = {1, 0, 0, 0};
    put32(data, static_cast<uint32_t>(name.size()));
    data.insert(data.end(), name.begin(), name.end());
    return data;
}

} // namespace

TEST(ContainerLayout, OuterFrameLengthsFollowTheNewInnerFrame) {
    ItemShape shape = plain(3);
    shape.frames = {FrameShape{131, {1, 0, 0, 0, 9, 9}}, FrameShape{130, {1, 0, 0, 0, 'k', 'e', 'p', 't'}},
                    FrameShape{Named::kClassId, namedFrameData("old")}, FrameShape{ClassItem}};
    const Bytes input = build(shape);
    // The frame list is needed at construction, since it tells the wrapper which outer frames
    // surround the Named one.
    GenericItem<Named> item(OvSoundTests::peekFrames(input));
    ASSERT_EQ(readInto(item, input), 0u);
    EXPECT_EQ(item.name, "old");
    EXPECT_EQ(item.getClassName(), "GenericNamed");
    EXPECT_TRUE(item.isClass(131, kItemMagic));
    EXPECT_TRUE(item.isClass(Named::kClassId, kItemMagic));
    EXPECT_FALSE(item.isClass(130, kItemMagic));
    EXPECT_EQ(writeOut(item).second, input);

    // Written with a longer field, every outer frame grows with the inner one and keeps its data.
    item.name = "a longer name";
    // The new name is 13 characters instead of 3, so the own data grows from 11 to 21 bytes. The
    // frame lengths go from 109, 83 and 55 to 119, 93 and 65, while the Item frame stays at 24.
    shape.frames[2].ownData = namedFrameData("a longer name");
    EXPECT_EQ(writeOut(item).second, build(shape));
}

TEST(ContainerLayout, DuplicateKeysKeepTheFirstChild) {
    // A repeated key is no error. The second child under key 5 is dropped, but the stream must
    // still move past its bytes, or the child under key 1 would not be found.
    const Bytes input = build(plain(1, {{5, plain(2)}, {5, plain(3)}, {1, plain(4)}}));
    Item root;
    ASSERT_EQ(readInto(root, input), 0u);
    ASSERT_EQ(root.getNumChildren(), 2u);
    EXPECT_EQ(root.getChildren().get(5)->getId(), idOf(2));
    EXPECT_EQ(root.getChildren().get(1)->getId(), idOf(4));
}

TEST(ContainerLayout, FailuresAnswerTheirCodes) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t code;
    };
    ItemShape badVersion = plain(1, {{0, plain(2, {{0, plain(3)}})}});
    // The wrong version sits in the child's own children block, one level below the root, so the
    // code has to travel up through the parent's read.
    badVersion.children[0].second.childrenVersion = 2;
    ItemShape badOwnVersion = plain(1, {{0, plain(2)}});
    badOwnVersion.children[0].second.frames[0].ownData = {2, 0, 0, 0};
    Bytes badMagic = build(plain(1));
    badMagic[12] = 'x';
    const Case cases[] = {
        {"children block version 2", build(badVersion), 6},
        {"own-data version 2", build(badOwnVersion), 6},
        {"header magic", badMagic, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item root;
        const OV::SOUND::ItemId before = root.getId();
        // This child is there before the read, so the checks can tell a read that never touched
        // the item from one that had already cleared its children.
        insertUnder(root, 9, 9);
        EXPECT_EQ(readInto(root, c.bytes), c.code);
        if (c.code == 4) {
            // Bad magic: the item is left as it was.
            EXPECT_EQ(root.getId(), before);
            EXPECT_EQ(root.getNumChildren(), 1u);
        } else {
            // A failed child takes its siblings with it; the parent ends childless.
            EXPECT_EQ(root.getNumChildren(), 0u);
        }
        EXPECT_FALSE(OV::SOUND::isSuccessCode(c.code));
    }
}

TEST(ContainerLayout, ANotLoadedItemWritesOnlyItsHeader) {
    Item item;
    item.setFlags(Item::kFlagNotLoaded);
    const auto [code, bytes] = writeOut(item);
    EXPECT_EQ(code, 12u);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(get64(bytes, 0), 40u);

    // Below a parent the write stops there with every open length patched.
    Item root;
    insertUnder(root, 0, 2)->setFlags(Item::kFlagNotLoaded);
    // The child starts at 84, after the root's 72 bytes and the 12-byte entry. Its length says 40,
    // the header alone, and the root's length must match the bytes written so far although the
    // write stopped early.
    const auto [rootCode, rootBytes] = writeOut(root);
    EXPECT_EQ(rootCode, 12u);
    EXPECT_EQ(get64(rootBytes, 0), rootBytes.size());
    EXPECT_EQ(get64(rootBytes, 84), 40u);
}

TEST(ContainerLayout, PeeksRestoreThePosition) {
    const Bytes input = build(unknownChild(3));
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, input.data(), input.size());
    EXPECT_TRUE(OV::SOUND::peekItemUuid(stream));
    const auto frames = OV::SOUND::peekFrameList(stream);
    ASSERT_EQ(frames.size(), 3u);
    // The first frame is the outermost. Its length is read from offset 40, just behind the item
    // header, and is 80 here.
    EXPECT_EQ(frames[0], (OV::SOUND::ClassFrameInfo{get64(input, 40), kItemMagic, 131, 1, 0}));
    EXPECT_EQ(frames[2].length, 24u);
    EXPECT_EQ(stream.memoryStorage.tell64(), 0);

    const Bytes notAnItem(100, 0x11);
    OV::GP::MemoryStream other;
    other.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, notAnItem.data(), notAnItem.size());
    // A failed peek must leave neither a moved position nor a failure flag behind, so a caller can
    // test unknown bytes and still use the stream.
    EXPECT_FALSE(OV::SOUND::peekItemUuid(other));
    EXPECT_TRUE(OV::SOUND::peekFrameList(other).empty());
    EXPECT_EQ(other.memoryStorage.tell64(), 0);
    EXPECT_FALSE(other.hasFailed());
}

TEST(ContainerLayout, SizePatcherCountsItsFieldOnlyWhenAsked) {
    for (bool counted : {true, false}) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 64, 1.0f);
        stream.writeUInt32(7);
        {
            // The inner block matters: the length is filled in when the patcher is destroyed, so
            // the scope must close before the bytes are checked. The field takes 8 bytes at offset
            // 4 and 8 bytes of content follow, which gives 16 when the field counts itself and 8
            // when it does not. The position must be back at the end, 20.
            OV::SOUND::StreamSizePatcher patcher(stream, counted);
            stream.writeUInt32(1);
            stream.writeUInt32(2);
        }
        EXPECT_EQ(stream.memoryStorage.tell64(), 20);
        const Bytes bytes(stream.memoryStorage.data(), stream.memoryStorage.data() + 20);
        EXPECT_EQ(get64(bytes, 4), counted ? 16u : 8u);
    }
}

TEST(VersionField, WritesFourComponentsAndReadsThemBack) {
    struct Case {
        OV::GP::Version version;
        const char* text;
    };
    const Case cases[] = {
        {OV::GP::Version(1, 7, 14, 0), "1.7.14.0"},
        {OV::GP::Version(2, 0, 1, 33), "2.0.1.33"},
        {OV::GP::Version(3, 1, 0, {"beta", "2"}, ""), "3.1.0-beta.2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OV::SOUND::versionText(c.version, 4), c.text);
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 0, 1.0f);
        ASSERT_TRUE(OV::SOUND::writeVersionField(stream, c.version));
        // Writing leaves the position at the end, so the stream is rewound twice: once to look at
        // the raw field, a word 1 and a wide text, and once for readVersionField to take the same
        // bytes.
        stream.memoryStorage.seek64(0, OV::GP::IStorage::FromStart);
        EXPECT_EQ(stream.readUInt32(), 1u);
        EXPECT_EQ(stream.readWideString(), c.text);
        stream.memoryStorage.seek64(0, OV::GP::IStorage::FromStart);
        OV::GP::Version back;
        ASSERT_TRUE(OV::SOUND::readVersionField(stream, back));
        EXPECT_EQ(back, c.version);
        EXPECT_EQ(back.build, c.version.build);
    }
    // The count limits how much of the version is shown. 2 stops after the minor number, while 5
    // has room for the pre-release and build texts behind the three numbers.
    EXPECT_EQ(OV::SOUND::versionText(OV::GP::Version(1, 2, 3, 4), 2), "1.2");
    EXPECT_EQ(OV::SOUND::versionText(OV::GP::Version(1, 0, 0, {"rc"}, "sha"), 5), "1.0.0-rc+sha");

    Bytes wrongWord;
    // The leading word must be 1. The text after it is merely empty, so the 2 is what the field is
    // refused for.
    put32(wrongWord, 2);
    put32(wrongWord, 0);
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, wrongWord.data(), wrongWord.size());
    OV::GP::Version version;
    EXPECT_FALSE(OV::SOUND::readVersionField(stream, version));
}
