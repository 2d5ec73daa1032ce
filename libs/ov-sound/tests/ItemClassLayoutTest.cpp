/*
 * Pins the byte layout of the sound item classes. Expected documents are put together from item
 * shapes and own-data helpers, apart from the library's writer, and compared with what the library
 * writes; such shapes, some of them damaged, are also fed to its reader to check field values and
 * result codes. Several tests go the full round of reading, checking fields, writing and comparing
 * bytes, which shows where the written form differs from the one read. Copies made with clone are
 * checked for what they keep and what they drop.
 */
#include "SoundDocument.h"

#include "ov-sound/AudioSampleItem_SOUND.h"
#include "ov-sound/Bank_SOUND.h"
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ExternalFileReference_SOUND.h"
#include "ov-sound/PictureItem_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Resources_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include <gtest/gtest.h>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

// Where the own data of a class derived directly from Item starts in a written top item: the item
// header, the class's frame header and the 24-byte frame of class 1.
constexpr size_t kOwnData = 40 + 20 + 24;

// Reads into a new T. The item is returned even when the read fails, so a caller that looks at its
// fields must check the code first; without a code pointer the result is dropped.
template <typename T> std::unique_ptr<T> readAs(const Bytes& bytes, uint32_t* code = nullptr) {
    auto item = std::make_unique<T>();
    const uint32_t result = readInto(*item, bytes);
    if (code != nullptr) *code = result;
    return item;
}

Bytes written(const Item& item) {
    auto [code, bytes] = writeOut(item);
    // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
    EXPECT_EQ(code, 0u);
    return bytes;
}

} // namespace

TEST(ChunkLayout, BinaryChunkItemHoldingAbc) {
    BinaryChunkItem item;
    item.setId(idOf(5));
    ASSERT_TRUE(item.getChunk().assign("abc", 3));
    const Bytes bytes = written(item);
    // The length field of the class's frame, right behind the item header: 20 frame header + 24
    // class 1 frame + 4 version + 4 chunk version + 8 size + 3 payload + 4 trailer = 67.
    EXPECT_EQ(get64(bytes, 40), 67u);
    EXPECT_EQ(get32(bytes, kOwnData), 1u);
    EXPECT_EQ(get32(bytes, kOwnData + 4), 1u);
    EXPECT_EQ(get64(bytes, kOwnData + 8), 3u);
    EXPECT_EQ(std::string(bytes.begin() + kOwnData + 16, bytes.begin() + kOwnData + 19), "abc");
    // The trailer moves with the payload: it starts at 16 + 3 = 19.
    EXPECT_EQ(get32(bytes, kOwnData + 19), 0u);
    // The checks above pin single offsets; this one covers the whole item, its header and empty
    // child list included.
    EXPECT_EQ(bytes, build(itemOf(5, {{ClassBinaryChunkItem, binaryChunkOwn("abc", 0)}})));
}

TEST(ChunkLayout, EmptyPresetChunkWithTag5) {
    PresetChunkItem item;
    item.setId(idOf(6));
    item.getChunk().tag = 5;
    const Bytes bytes = written(item);
    EXPECT_EQ(bytes, build(itemOf(6, {{ClassPresetChunkItem, presetChunkOwn("", 5, 0)}})));
    // A preset chunk has one more version word than a binary chunk, so its size sits at + 12
    // instead of + 8. With no payload the tag follows at 12 + 8 = 20.
    EXPECT_EQ(get32(bytes, kOwnData + 4), 1u);
    EXPECT_EQ(get32(bytes, kOwnData + 8), 1u);
    EXPECT_EQ(get64(bytes, kOwnData + 12), 0u);
    EXPECT_EQ(get32(bytes, kOwnData + 20), 5u);
}

TEST(ChunkLayout, ReadKeepsPayloadTagAndTrailerAndASizeOf0HoldsNoBytes) {
    uint32_t code;
    auto item = readAs<PresetChunkItem>(
        build(itemOf(7, {{ClassPresetChunkItem, presetChunkOwn("state", 77, 12)}})), &code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(item->getChunk().getSize(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item->getChunk().getData().memoryStorage.data()), 5),
              "state");
    // Tag and trailer are given different values, so reading them in the wrong order would show.
    EXPECT_EQ(item->getChunk().tag, 77u);
    EXPECT_EQ(item->trailer, 12u);

    const Bytes empty = build(itemOf(8, {{ClassBinaryChunkItem, binaryChunkOwn("", 3)}}));
    auto binary = readAs<BinaryChunkItem>(empty, &code);
    ASSERT_EQ(code, 0u);
    // With size 0 the storage is not opened at all, yet the item writes back the same bytes,
    // trailer 3 included.
    EXPECT_FALSE(binary->getChunk().getData().memoryStorage.isOpen());
    EXPECT_EQ(written(*binary), empty);
}

TEST(ChunkLayout, PendingWriterIsUsedOnceAndAFailingOneAnswers8) {
    BinaryChunkItem item;
    ASSERT_TRUE(item.getChunk().assign("old", 3));
    // A pending writer wins over stored bytes: the item holds "old", yet the ten bytes of the
    // callback are written, and the size field is 10 instead of 3.
    item.getChunk().setPendingWriter(
        [](OV::GP::Stream& stream) { return stream.write("0123456789", 10) == 10; });
    Bytes bytes = written(item);
    EXPECT_EQ(get64(bytes, kOwnData + 8), 10u);
    EXPECT_EQ(std::string(bytes.begin() + kOwnData + 16, bytes.begin() + kOwnData + 26), "0123456789");
    // The same sum as for "abc", now with 10 payload bytes: 74.
    EXPECT_EQ(get64(bytes, 40), 20u + 24 + 4 + 4 + 8 + 10 + 4);
    EXPECT_FALSE(item.getChunk().hasPendingWriter());
    // The writer has been used: nothing of its bytes is stored, the next write has size 0.
    item.getChunk().assign(nullptr, 0);
    bytes = written(item);
    EXPECT_EQ(get64(bytes, kOwnData + 8), 0u);

    // Two bytes do reach the stream, but the callback's false makes the write fail. The writer
    // then stays pending, whereas a successful write uses it up.
    item.getChunk().setPendingWriter([](OV::GP::Stream& stream) {
        stream.write("xy", 2);
        return false;
    });
    EXPECT_EQ(writeOut(item).first, ResultReadWriteFailed);
    EXPECT_TRUE(item.getChunk().hasPendingWriter());
}

TEST(ChunkLayout, WrongChunkVersionsAnswer8) {
    // Each case has a valid own-data version 1 and one wrong chunk version. The zero fields behind
    // it are well formed, so only that version can cause the failure. The answer is
    // ResultReadWriteFailed, not the ResultBadVersion that a wrong own-data version gives.
    const struct {
        uint32_t classId;
        Bytes ownData;
    } cases[] = {
        {ClassPresetChunkItem,
         [] {
             // The first chunk version is right, the second is wrong.
             Bytes b = own({1, 1, 2});
             put64(b, 0);
             put32(b, 0);
             put32(b, 0);
             return b;
         }()},
        {ClassPresetChunkItem,
         [] {
             // The other way round: the first of the two is wrong.
             Bytes b = own({1, 2, 1});
             put64(b, 0);
             put32(b, 0);
             put32(b, 0);
             return b;
         }()},
        {ClassBinaryChunkItem,
         [] {
             // A binary chunk has a single chunk version, followed by size and trailer with no
             // tag.
             Bytes b = own({1, 2});
             put64(b, 0);
             put32(b, 0);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Item> made = getItemFactory().create(c.classId, kItemMagic);
        EXPECT_EQ(readInto(*made, build(itemOf(1, {{c.classId, c.ownData}}))), ResultReadWriteFailed)
            << c.classId;
    }
}

TEST(ItemLayout, ContainersAndReferencesOfNewItems) {
    auto container = getItemFactory().create(ClassBankContainer, kItemMagic);
    // A new container has all bits set in the word after its version, not 0; a new reference has 0
    // there and all bits set in the word after that.
    EXPECT_EQ(get32(written(*container), kOwnData + 4), 0xFFFFFFFFu);
    InternalResourceReferenceItem reference;
    const Bytes bytes = written(reference);
    EXPECT_EQ(get32(bytes, kOwnData + 4), 0u);
    EXPECT_EQ(get32(bytes, kOwnData + 8), 0xFFFFFFFFu);
}

TEST(ItemLayout, AudioSampleWritesFramesChannelsAndChannel0First) {
    AudioSampleItem item;
    item.setId(idOf(4));
    item.sampleRate = 48000;
    // The arguments are channels, then frames, while the written order is the reverse: frames at +
    // 12, channels at + 16. The channels must be allocated before channel(c) is filled.
    ASSERT_TRUE(item.getSamples().allocateChannels(2, 3));
    const float samples[2][3] = {{0.5f, -0.5f, 0.25f}, {1.0f, 0.0f, -1.0f}};
    for (uint32_t c = 0; c < 2; ++c)
        std::copy_n(samples[c], 3, item.getSamples().channel(c));
    const Bytes bytes = written(item);
    EXPECT_EQ(bytes, build(itemOf(4, {{ClassAudioSampleItem,
                                       audioOwn(48000, {{0.5f, -0.5f, 0.25f}, {1.0f, 0.0f, -1.0f}})}})));
    EXPECT_EQ(get32(bytes, kOwnData + 8), 1u);
    EXPECT_EQ(get32(bytes, kOwnData + 12), 3u);
    EXPECT_EQ(get32(bytes, kOwnData + 16), 2u);

    // The copy keeps every sample (a copy without them would lose the sample when it is stored).
    const auto copy = item.clone();
    auto [code, copied] = writeOut(*copy);
    ASSERT_EQ(code, 0u);
    // The first 40 bytes are the item header with the id. They are left out, so this comparison
    // says nothing about the id of a clone.
    EXPECT_EQ(Bytes(copied.begin() + 40, copied.end()), Bytes(bytes.begin() + 40, bytes.end()));
}

TEST(ItemLayout, PictureVersionsAndPath) {
    const Bytes base = binaryChunkOwn("pic", 0);
    uint32_t code;
    auto picture = readAs<PictureItem>(
        build(itemOf(3, {{ClassPictureItem, pictureOwn(0, 9, "a.png")}, {ClassBinaryChunkItem, base}})),
        &code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(picture->filePath, std::filesystem::path("a.png"));
    EXPECT_EQ(picture->pictureType, 9u);
    // Version 0 is accepted on reading but comes back as version 2, with the same type and path.
    // The picture's frame is the outer one and the chunk's frame lies inside it.
    EXPECT_EQ(written(*picture), build(itemOf(3, {{ClassPictureItem, pictureOwn(2, 9, "a.png")},
                                                  {ClassBinaryChunkItem, base}})));
    const auto copy = picture->clone();
    auto* copied = dynamic_cast<PictureItem*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->filePath, picture->filePath);
    EXPECT_EQ(copied->getChunk().getStoredSize(), 3u);

    // Version 1 holds a serialised file reference (here its URL form); its path is written as version 2.
    Bytes referenceOwn = own({1, 4, 3});
    referenceOwn.push_back(0);
    referenceOwn.push_back(1);
    putBytes(referenceOwn, "file:///home/u/My%20Cover.png");
    referenceOwn.push_back(0);
    picture = readAs<PictureItem>(
        build(itemOf(3, {{ClassPictureItem, referenceOwn}, {ClassBinaryChunkItem, base}})), &code);
    ASSERT_EQ(code, 0u);
    // The URL has become a plain path: the scheme is gone and %20 is a space.
    EXPECT_EQ(picture->filePath, std::filesystem::path("/home/u/My Cover.png"));
    EXPECT_EQ(written(*picture),
              build(itemOf(3, {{ClassPictureItem, pictureOwn(2, 4, "/home/u/My Cover.png")},
                               {ClassBinaryChunkItem, base}})));

    readAs<PictureItem>(
        build(itemOf(3, {{ClassPictureItem, pictureOwn(3, 9, "a.png")}, {ClassBinaryChunkItem, base}})),
        &code);
    // Versions 0, 1 and 2 are read; 3 is refused.
    EXPECT_EQ(code, ResultBadVersion);
    // A path longer than its frame holds is refused before it is read.
    Bytes forged = own({2, 0, 0x7FFFFFFF});
    putBytes(forged, "a.png");
    readAs<PictureItem>(build(itemOf(3, {{ClassPictureItem, forged}, {ClassBinaryChunkItem, base}})), &code);
    EXPECT_EQ(code, ResultReadWriteFailed);
    // A failing base frame answers the base's code.
    readAs<PictureItem>(
        build(itemOf(3, {{ClassPictureItem, pictureOwn(2, 0, "")}, {ClassBinaryChunkItem, own({2})}})),
        &code);
    // The picture's own part is a valid version 2, so the code can only come from the chunk frame
    // inside it, whose version has to be 1.
    EXPECT_EQ(code, ResultBadVersion);
}

TEST(ItemLayout, RootWritesTheRunningLibraryVersionAndDropsTheReferenceInCopies) {
    const Bytes reference = referenceRecord(4, "Alpha", "Beta", "140");
    const Bytes read = build(itemOf(1, {{ClassRepositoryRoot, rootOwn(0x00106005, 7, 1, reference, 0x33)},
                                        {ClassAuthorization, authorizationOwn(2)}}));
    uint32_t code;
    auto root = readAs<RepositoryRoot>(read, &code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(root->libraryVersion, 0x00106005u);
    EXPECT_EQ(root->referencedRepository.kind, 4u);
    EXPECT_EQ(root->referencedRepository.secondText, "Beta");
    EXPECT_EQ(root->referencedItemId, idOf(0x33));
    root->repositoryVersion = 7;
    // The bytes written differ from those read only in the library version, 0x00106005 against
    // 0x0010700E. Setting repositoryVersion to 7 in memory changes nothing else in the output,
    // though the clone below carries it.
    EXPECT_EQ(written(*root),
              build(itemOf(1, {{ClassRepositoryRoot, rootOwn(0x0010700E, 7, 1, reference, 0x33)},
                               {ClassAuthorization, authorizationOwn(2)}})));

    const auto copy = root->clone();
    const auto& copied = dynamic_cast<const RepositoryRoot&>(*copy);
    EXPECT_EQ(copied.repositoryMagic, 7u);
    EXPECT_EQ(copied.repositoryVersion, 7u);
    // The clone keeps magic and version, but starts with an empty reference record, the id of
    // zeros and a reference count of 0.
    EXPECT_EQ(copied.referencedRepository, ReferenceRecord());
    EXPECT_EQ(copied.referencedItemId, idOf(0));
    EXPECT_EQ(copied.getReferenceCount(), 0u);
}

TEST(ItemLayout, PresetKeepsTheFactoryFlagInMemoryOnly) {
    // Only the flag varies between two documents built here, so input and expected output can
    // differ in nothing else.
    const auto frames = [](uint8_t flag) {
        return build(itemOf(
            2, {{ClassPreset, presetOwn(flag, 9, "2.1.3.4")}, {ClassAuthorization, authorizationOwn(2)}}));
    };
    uint32_t code;
    auto preset = readAs<Preset>(frames(1), &code);
    ASSERT_EQ(code, 0u);
    EXPECT_TRUE(preset->factoryFlag);
    EXPECT_EQ(preset->authoringApplication, 9u);
    EXPECT_EQ(preset->authoringApplicationVersion, OV::GP::Version(2, 1, 3, 4));
    // Read with flag 1, written with flag 0, while application and version text go back unchanged.
    EXPECT_EQ(written(*preset), frames(0));
}

TEST(ItemLayout, AuthorizationBlockKeptAndForgedLengthsRefused) {
    uint32_t code;
    const Bytes withBlock = build(itemOf(1, {{ClassAuthorization, authorizationOwn(1, block37())}}));
    auto item = readAs<Authorization>(withBlock, &code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(item->getBlock(), block37());
    EXPECT_EQ(written(*item), withBlock);
    // The 8 is the version word and the mode word, the 37 is the block. No length is stored for
    // the block, so it follows from the frame length: 89 - 52 = 37.
    EXPECT_EQ(get64(withBlock, 40), 20u + 24 + 8 + 37);
    const auto copy = item->clone();
    EXPECT_EQ(dynamic_cast<const Authorization&>(*copy).getBlock(), block37());
    // A frame length beyond the document (the block would be huge) takes no memory.
    Bytes forged = withBlock;
    // Offset 40 is the length field of the frame behind the item header, the one the block's size
    // depends on.
    patch64(forged, 40, uint64_t{1} << 62);
    readAs<Authorization>(forged, &code);
    EXPECT_EQ(code, ResultReadWriteFailed);
    // Mode 1 in a frame too short to hold the mode word.
    Bytes shortFrame = build(itemOf(1, {{ClassAuthorization, authorizationOwn(1)}}));
    // The frame now ends after its version word, at 48 bytes. The mode word is still in the
    // document but lies outside the frame, so it must not be read as part of it.
    patch64(shortFrame, 40, 20 + 24 + 4);
    readAs<Authorization>(shortFrame, &code);
    EXPECT_EQ(code, ResultReadWriteFailed);
    // A new item has mode 2 and no block.
    const Bytes fresh = written(Authorization());
    EXPECT_EQ(get32(fresh, kOwnData + 4), 2u);
    EXPECT_EQ(get64(fresh, 40), 20u + 24 + 8);
}

TEST(ItemLayout, OwnDataVersionOtherThan1Answers6) {
    const uint32_t classes[] = {ClassBank,
                                ClassBankContainer,
                                ClassPresetContainer,
                                ClassResources,
                                ClassExternalFileReference,
                                ClassInternalResourceReferenceItem,
                                ClassAudioSampleItem,
                                ClassBinaryChunkItem,
                                ClassPresetChunkItem,
                                ClassAuthorization};
    for (uint32_t classId : classes) {
        auto item = getItemFactory().create(classId, kItemMagic);
        ASSERT_NE(item, nullptr) << classId;
        // Version 2 is followed by seven zero words, so the reader has data to go on with and the
        // failure comes from the version, not from a short frame.
        Bytes ownData = own({2, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(readInto(*item, build(itemOf(1, {{classId, ownData}}))), ResultBadVersion) << classId;
    }
    // The version of the class-1 frame counts too, and a derived frame stops at its base's code.
    ItemShape badItemFrame = presetItem(1);
    // The last frame is the innermost one, class 1. Its failure passes out through the enclosing
    // frames and becomes the result of the whole read.
    badItemFrame.frames.back().ownData = own({3});
    Preset preset;
    EXPECT_EQ(readInto(preset, build(badItemFrame)), ResultBadVersion);
}

TEST(ItemLayout, ReferenceRecordsNeedVersion1AndAReadableProduct) {
    uint32_t code;
    // Puts the record behind the own-data version word 1; nothing else belongs to this class's own
    // data.
    const auto reference = [](const Bytes& record) {
        Bytes b = own({1});
        b.insert(b.end(), record.begin(), record.end());
        return build(itemOf(1, {{ClassExternalFileReference, b}}));
    };
    auto item = readAs<ExternalFileReference>(reference(referenceRecord(6, "One", "Two", "ZZZ")), &code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(item->reference.productId.getValue(), 50735u);
    EXPECT_EQ(item->reference.kind, 6u);
    EXPECT_EQ(written(*item), reference(referenceRecord(6, "One", "Two", "ZZZ")));
    Bytes wrongVersion = referenceRecord(6, "One", "Two", "ZZZ");
    // The record begins with a version word of its own, so patching offset 0 changes just that. A
    // wrong one answers ResultReadWriteFailed, unlike a wrong own-data version.
    patch32(wrongVersion, 0, 2);
    readAs<ExternalFileReference>(reference(wrongVersion), &code);
    EXPECT_EQ(code, ResultReadWriteFailed);
    // A product text that is not a product id reads as no product.
    item = readAs<ExternalFileReference>(reference(referenceRecord(0, "", "", "I00")), &code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(item->reference.productId.getValue(), 0u);
}

TEST(ItemLayout, ReferenceRecordProductTextsAndTheirNormalForm) {
    const struct {
        const char* text;
        uint32_t value;
        const char* written;
    } cases[] = {{"140", 320, "140"}, {"ZZZ", 50735, "ZZZ"}, {"00g", 4096, "00G"}, {"fffabc", 4095, "fff"},
                 {"I00", 0, "000"},   {"0O0", 0, "000"},     {"", 0, "000"}};
    for (const auto& c : cases) {
        Bytes ownData = own({1});
        const Bytes record = referenceRecord(1, "a", "b", c.text);
        ownData.insert(ownData.end(), record.begin(), record.end());
        uint32_t code;
        const auto item =
            readAs<ExternalFileReference>(build(itemOf(1, {{ClassExternalFileReference, ownData}})), &code);
        ASSERT_EQ(code, 0u) << c.text;
        EXPECT_EQ(item->reference.productId.getValue(), c.value) << c.text;
        Bytes expected = own({1});
        // The expected bytes use the normal form, so they can differ from those read: "fffabc"
        // returns as "fff", and "00g" in upper case.
        const Bytes normal = referenceRecord(1, "a", "b", c.written);
        expected.insert(expected.end(), normal.begin(), normal.end());
        EXPECT_EQ(written(*item), build(itemOf(1, {{ClassExternalFileReference, expected}}))) << c.text;
    }
}

TEST(ItemLayout, PresetChunkCloneDropsThePayloadBinaryChunkCloneCopiesIt) {
    PresetChunkItem chunkItem;
    chunkItem.getChunk().assign("payload", 7);
    chunkItem.getChunk().tag = 42;
    chunkItem.trailer = 3;
    const auto copy = chunkItem.clone();
    const auto& copied = dynamic_cast<const PresetChunkItem&>(*copy);
    // The clone has neither payload nor stored bytes, only tag and trailer, so code that needs the
    // payload in a copy has to carry it over itself.
    EXPECT_EQ(copied.getChunk().getSize(), 0u);
    EXPECT_EQ(copied.getChunk().getStoredSize(), 0u);
    EXPECT_EQ(copied.getChunk().tag, 42u);
    EXPECT_EQ(copied.trailer, 3u);

    BinaryChunkItem binary;
    binary.getChunk().assign("payload", 7);
    const auto binaryCopy = binary.clone();
    const auto& copiedBinary = dynamic_cast<const BinaryChunkItem&>(*binaryCopy);
    ASSERT_EQ(copiedBinary.getChunk().getStoredSize(), 7u);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(copiedBinary.getChunk().getData().memoryStorage.data()), 7),
        "payload");
    // The addresses differ, so the copy has its own bytes and does not share the original's
    // storage.
    EXPECT_NE(copiedBinary.getChunk().getData().memoryStorage.data(),
              binary.getChunk().getData().memoryStorage.data());
}
