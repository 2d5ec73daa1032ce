/*
 * Tests the Repository functions that find, create and change presets and their parts: sound
 * information, state chunk and controller data. Most tests add a preset to a fresh repository,
 * change it, write the document to memory with documentOf and read it into a second repository to
 * see what travelled. Chunk contents pass through callbacks on a stream, and a deferred writer
 * runs only when the document is written. Presets that are not loaded or lack their parts must be
 * answered without creating anything.
 */
#include "DocumentBuilder.h"

#include "ov-sound/Bank_SOUND.h"
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "ov-sound/ItemIterator_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

using Iterator = ItemIterator<HPreset>;

// The iterator stands on its first hit once constructed, so the loop tests before it advances. The
// pointers belong to the tree and are valid only while it lives.
std::vector<Item*> walk(const HItem& start, uint32_t maxDepth) {
    std::vector<Item*> found;
    for (Iterator it(start, maxDepth); it.current.isValid(); it.next())
        found.push_back(it.current.get());
    return found;
}

// Writing has an effect beyond the bytes returned: pending deferred chunk writers are called here.
Bytes documentOf(Repository& repository) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
    EXPECT_EQ(repository.writeToStream(stream), ResultSuccess);
    const uint8_t* p = stream.memoryStorage.data();
    return Bytes(p, p + stream.memoryStorage.tell64());
}

// The context comes from the caller because its filter settings decide which classes are skipped.
uint32_t readDocument(Repository& repository, const Bytes& bytes, ReadContext& context) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return repository.read(stream, context);
}

// The first preset in breadth-first order; the handle is invalid when the document has none.
HPreset firstPreset(Repository& repository) {
    return Iterator(Repository::getRoot(repository), Iterator::kNoDepthLimit).current;
}

// The chunk's bytes as the reader sees them.
struct ChunkSeen {
    // These values remain if the reader callback is not called, so a count of 0 with no bytes also
    // stands for a chunk that was not delivered.
    bool answer = false;
    uint64_t count = 0;
    std::string bytes;
};

ChunkSeen readChunk(Repository& repository, const HPreset& preset) {
    ChunkSeen seen;
    // The callback learns the size first, makes room and reads everything in one call. It reports
    // success only if the stream delivers all count bytes.
    seen.answer =
        Repository::readPresetChunk(repository, preset, [&](OV::GP::Stream& stream, uint64_t count) {
            seen.count = count;
            seen.bytes.resize(count);
            return stream.read(seen.bytes.data(), count) == count;
        });
    return seen;
}

// The text is captured by value because a deferred writer runs long after the argument of this
// call is gone.
Repository::ChunkWriter writerOf(std::string text) {
    return [text](OV::GP::Stream& stream) { return stream.write(text.data(), text.size()) == text.size(); };
}

class PresetServices : public ::testing::Test {
protected:
    void SetUp() override { installFactory(); }
};

} // namespace

TEST_F(PresetServices, TheIteratorReportsPresetsBreadthFirst) {
    Repository repository;
    const HItem root = Repository::getRoot(repository);
    ASSERT_EQ(root.get(), repository.getRoot());
    std::unique_ptr<Item> bank = std::make_unique<Bank>();
    // The plain pointer is taken before addChild receives the owning one, since the test needs the
    // bank afterwards.
    Item* a = bank.get();
    ASSERT_TRUE(root->addChild(bank));
    Item* p1 = Repository::addNewPreset(repository, HItem(a)).get();
    Item* p2 = Repository::addNewPreset(repository, HItem(a)).get();
    Item* p3 = Repository::addNewPreset(repository, root).get();
    ASSERT_TRUE(p1 && p2 && p3);
    ASSERT_EQ(p1->getParent(), a->getChildren().get(0)) << "in the bank's preset container";

    // The bank and p3 lie at depth 1, the bank's preset container at 2, and p1 and p2 at 3. This
    // is why p3 comes first although it was added last, and why a limit of 2 finds only p3. The
    // start item itself is not reported, so starting from p3 finds nothing.
    const struct {
        const char* name;
        Item* start;
        uint32_t maxDepth;
        std::vector<Item*> presets;
    } cases[] = {
        {"whole document", root.get(), Iterator::kNoDepthLimit, {p3, p1, p2}},
        {"depth 3", root.get(), 3, {p3, p1, p2}},
        {"depth 2", root.get(), 2, {p3}},
        {"depth 1", root.get(), 1, {p3}},
        {"depth 0", root.get(), 0, {}},
        {"from the bank", a, Iterator::kNoDepthLimit, {p1, p2}},
        {"from a preset", p3, Iterator::kNoDepthLimit, {}},
        {"from nothing", nullptr, Iterator::kNoDepthLimit, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(HItem(c.start), c.maxDepth), c.presets) << c.name;

    Iterator it(root, Iterator::kNoDepthLimit);
    EXPECT_EQ(it.currentEntry.depth, 1u);
    it.next();
    EXPECT_EQ(it.currentEntry.item, p1);
    EXPECT_EQ(it.currentEntry.depth, 3u);
    // The first step reaches p2 and the second runs off the end, where handle and entry are both
    // reset.
    it.next();
    it.next();
    EXPECT_FALSE(it.current.isValid());
    EXPECT_EQ(it.currentEntry.item, nullptr);
    EXPECT_EQ(it.currentEntry.depth, 0u);
}

TEST_F(PresetServices, ANewPresetIsCompleteAndOnlyLoadedParentsThatTakeItGetOne) {
    Repository repository;
    const HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    ASSERT_TRUE(preset.isValid());
    // The preset is complete as soon as it is added: information under key 0, state under 1 and
    // controller assignments under 2. The state is still unpacked, so its chunk item is an
    // ordinary child.
    const Container& parts = preset->getChildren();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.get(0)->getClassId(), ClassSoundInfoItem);
    EXPECT_EQ(parts.get(1)->getClassId(), ClassEncryptionItem);
    EXPECT_EQ(parts.get(2)->getClassId(), ClassControllerAssignments);
    EXPECT_EQ(parts.get(1)->getChildren().get(0)->getClassId(), ClassPresetChunkItem);
    EXPECT_EQ(Repository::findPresetChunkItem(preset.get()), parts.get(1)->getChildren().get(0));

    EXPECT_FALSE(Repository::addNewPreset(repository, preset).isValid()) << "a preset takes no children";
    EXPECT_EQ(preset->getChildren().size(), 3u);
    EXPECT_FALSE(Repository::addNewPreset(repository, HItem()).isValid());
    // The same root accepted a preset above; with only this flag changed it refuses, and the count
    // of 1 shows that nothing was added.
    repository.getRoot()->setFlags(Item::kFlagNotLoaded);
    EXPECT_FALSE(Repository::addNewPreset(repository, Repository::getRoot(repository)).isValid());
    EXPECT_EQ(repository.getRoot()->getNumChildren(), 1u);
}

TEST_F(PresetServices, PartsTravelThroughAPackedDocument) {
    Repository repository;
    const HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    ASSERT_TRUE(Repository::writePresetChunk(repository, preset, writerOf("0123456789"), false));
    const ChunkSeen written = readChunk(repository, preset);
    EXPECT_TRUE(written.answer);
    EXPECT_EQ(written.count, 10u);
    EXPECT_EQ(written.bytes, "0123456789");

    SoundMetadata metadata;
    metadata.name = "Glass";
    metadata.addSubType("Synth Pad", "Airy Pad");
    Repository::setPresetSoundInfo(repository, preset, metadata);
    ASSERT_NE(Repository::getPresetSoundInfo(repository, preset), nullptr);
    EXPECT_EQ(Repository::getPresetSoundInfo(repository, preset)->name, "Glass");
    // The pointer leads into the preset's own data, not to a copy: the page added through it is
    // found again in the second document.
    ControllerAssignmentData* attachment = Repository::getPresetAttachment(repository, preset);
    ASSERT_NE(attachment, nullptr);
    attachment->pages.push_back(ControllerPage{"Page", {ControllerAssignment{"Cutoff", 0.0f, 1.0f, 3, 74}}});

    // Packed, the chunk item lies in the subtree's holder and is still found there.
    Item* chunkItem = Repository::findPresetChunkItem(preset.get());
    // Packing moves the chunk item from the subtree's children to its holder without replacing it,
    // so the pointer taken before must still match.
    ASSERT_TRUE(Repository::setPresetSubtreePacked(repository, preset, true));
    const auto& state = static_cast<const SubtreeItem&>(*preset->getChildren().get(1));
    EXPECT_TRUE(state.getChildren().empty());
    EXPECT_EQ(state.getHolder().getChildren().get(0), chunkItem);
    EXPECT_EQ(Repository::findPresetChunkItem(preset.get()), chunkItem);
    EXPECT_TRUE(readChunk(repository, preset).answer);

    Repository second;
    ReadContext context;
    ASSERT_EQ(readDocument(second, documentOf(repository), context), ResultSuccess);
    const HPreset read = firstPreset(second);
    ASSERT_TRUE(read.isValid());
    // The packed state is part of the document: after reading, the chunk item lies in the holder
    // again and the visible children are empty.
    const auto& readState = static_cast<const SubtreeItem&>(*read->getChildren().get(1));
    EXPECT_TRUE(readState.getChildren().empty());
    Item* readChunkItem = Repository::findPresetChunkItem(read.get());
    ASSERT_NE(readChunkItem, nullptr);
    EXPECT_EQ(readChunkItem, readState.getHolder().getChildren().get(0));
    const ChunkSeen seen = readChunk(second, read);
    EXPECT_TRUE(seen.answer);
    EXPECT_EQ(seen.bytes, "0123456789");
    EXPECT_EQ(Repository::getPresetSoundInfo(second, read)->name, "Glass");
    EXPECT_EQ(Repository::getPresetSoundInfo(second, read)->typeTree, metadata.typeTree);
    ASSERT_EQ(Repository::getPresetAttachment(second, read)->pages.size(), 1u);
    EXPECT_EQ(Repository::getPresetAttachment(second, read)->pages[0].assignments[0].hostIndex, 74u);

    // Unpacked, the same chunk item is the subtree's first visible child.
    ASSERT_TRUE(Repository::setPresetSubtreePacked(second, read, false));
    // This goes through the first entry rather than a key, so it checks the position among the
    // children. The reference to the state taken before unpacking remains in use.
    EXPECT_EQ(readState.getChildren().begin()->item.get(), readChunkItem);
    EXPECT_EQ(Repository::findPresetChunkItem(read.get()), readChunkItem);
    EXPECT_EQ(readChunk(second, read).bytes, "0123456789");
}

TEST_F(PresetServices, ChunkWritesDeferredAtOnceAndFailed) {
    Repository repository;
    const HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    // Stored bytes must exist first, or the test could not show that a deferred write removes
    // them.
    ASSERT_TRUE(Repository::writePresetChunk(repository, preset, writerOf("old bytes"), false));

    // Deferred: the stored bytes go at once; the writer runs when the document is written.
    ASSERT_TRUE(Repository::writePresetChunk(repository, preset, writerOf("later"), true));
    EXPECT_FALSE(readChunk(repository, preset).answer);
    Repository second;
    ReadContext context;
    // Building the document calls the pending writer, so the second repository holds its output as
    // plain stored bytes and needs no writer of its own.
    ASSERT_EQ(readDocument(second, documentOf(repository), context), ResultSuccess);
    const ChunkSeen seen = readChunk(second, firstPreset(second));
    EXPECT_TRUE(seen.answer);
    EXPECT_EQ(seen.bytes, "later");

    // At once after a deferred write: the fresh bytes are the payload, not the pending writer's.
    ASSERT_TRUE(Repository::writePresetChunk(repository, preset, writerOf("later"), true));
    ASSERT_TRUE(Repository::writePresetChunk(repository, preset, writerOf("now"), false));
    Repository third;
    ASSERT_EQ(readDocument(third, documentOf(repository), context), ResultSuccess);
    EXPECT_EQ(readChunk(third, firstPreset(third)).bytes, "now");

    // A failing writer answers false and leaves no stored payload behind.
    const Repository::ChunkWriter failing = [](OV::GP::Stream& stream) {
        stream.write("part", 4);
        return false;
    };
    EXPECT_FALSE(Repository::writePresetChunk(repository, preset, failing, false));
    EXPECT_EQ(readChunk(repository, preset).count, 0u);
    // An empty function and an invalid handle are refused with false.
    EXPECT_FALSE(Repository::writePresetChunk(repository, preset, nullptr, false));
    EXPECT_FALSE(Repository::writePresetChunk(repository, HPreset(), writerOf("x"), false));
}

TEST_F(PresetServices, PresetsWithoutTheirPartsOrNotLoadedAnswerNothing) {
    Repository repository;
    const HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    ASSERT_TRUE(Repository::writePresetChunk(repository, preset, writerOf("abc"), false));
    const Bytes document = documentOf(repository);

    // Presets skipped by a filtered read are not loaded; their children are.
    Repository filtered;
    ReadContext context;
    // In this mode the listed classes are the ones left out. Listing the preset class gives a
    // preset that is present but not loaded, with its children read normally.
    context.setFilterMode(ReadContext::SkipWanted);
    context.addWantedClass(ClassPreset, kItemMagic);
    ASSERT_EQ(readDocument(filtered, document, context), ResultSuccess);
    const HPreset skipped = firstPreset(filtered);
    ASSERT_TRUE(skipped.isValid());
    ASSERT_TRUE(skipped->isNotLoaded());
    EXPECT_EQ(Repository::getPresetSoundInfo(filtered, skipped), nullptr);
    EXPECT_FALSE(readChunk(filtered, skipped).answer);
    EXPECT_FALSE(Repository::setPresetSubtreePacked(filtered, skipped, true));
    EXPECT_EQ(Repository::getPresetAttachment(filtered, skipped), nullptr);
    SoundMetadata metadata;
    metadata.name = "not taken";
    Repository::setPresetSoundInfo(filtered, skipped, metadata);
    // The child is inspected directly because getPresetSoundInfo answers null for this preset in
    // any case and could not show whether the name had been stored.
    EXPECT_EQ(static_cast<SoundInfoItem*>(skipped->getChildren().get(0))->getMetadata().name, "");
    // Writing does not ask whether the preset is loaded.
    EXPECT_TRUE(Repository::writePresetChunk(filtered, skipped, writerOf("x"), true));

    // A sound information item skipped by the read.
    Repository noInfo;
    ReadContext skipInfo;
    skipInfo.setFilterMode(ReadContext::SkipWanted);
    // Here the preset itself is loaded and only its information item is skipped, yet the answer is
    // still null: the item's own state counts too.
    skipInfo.addWantedClass(ClassSoundInfoItem, kItemMagic);
    ASSERT_EQ(readDocument(noInfo, document, skipInfo), ResultSuccess);
    EXPECT_EQ(Repository::getPresetSoundInfo(noInfo, firstPreset(noInfo)), nullptr);

    // A preset without children: nothing is found and nothing is made.
    Preset bare;
    bare.getChildren().clear();
    const HPreset bareHandle(&bare);
    EXPECT_EQ(Repository::findPresetChunkItem(&bare), nullptr);
    EXPECT_FALSE(readChunk(repository, bareHandle).answer);
    EXPECT_FALSE(Repository::writePresetChunk(repository, bareHandle, writerOf("x"), false));
    EXPECT_EQ(Repository::getPresetSoundInfo(repository, bareHandle), nullptr);
    EXPECT_FALSE(Repository::setPresetSubtreePacked(repository, bareHandle, true));
    EXPECT_EQ(Repository::getPresetAttachment(repository, bareHandle), nullptr);
    Repository::setPresetSoundInfo(repository, bareHandle, metadata);
    EXPECT_TRUE(bare.getChildren().empty());

    // A state subtree whose holder starts with something else has no chunk.
    Preset odd;
    auto* state = static_cast<SubtreeItem*>(odd.getChildren().get(1));
    // Removing the regular chunk item leaves the holder as the only place to look. The item put
    // there is a binary chunk, not a preset chunk, so being first in the holder is not enough: the
    // class must match too.
    state->getChildren().clear();
    std::unique_ptr<Item> other = std::make_unique<BinaryChunkItem>();
    ASSERT_TRUE(state->getHolder().addChild(other));
    EXPECT_EQ(Repository::findPresetChunkItem(&odd), nullptr);
    EXPECT_EQ(Repository::findPresetChunkItem(nullptr), nullptr);
}
