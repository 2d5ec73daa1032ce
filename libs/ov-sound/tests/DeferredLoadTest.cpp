/*
 * Checks how a repository that was read with a class filter later loads the items the filter left
 * out. A document is written in memory with the library's own writer, then the fixture reads it
 * wanting presets only, so the preset is loaded while the root and the packed subtree stay
 * unloaded. The tests then ask for the rest through a context or through the deferred table kept
 * by that first read, which therefore has to come before them.
 */
#include "DocumentBuilder.h"

#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/DeferredLoad_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

// A root holding a preset under key 0 and a packed subtree under key 1 whose holder keeps a chunk.
Bytes documentWithPresetAndSubtree() {
    installFactory();
    Repository source;
    std::unique_ptr<Item> preset = std::make_unique<Preset>();
    EXPECT_TRUE(source.getRoot()->addChild(preset));
    auto subtree = std::make_unique<SubtreeItem>();
    std::unique_ptr<Item> chunk = std::make_unique<BinaryChunkItem>();
    static_cast<BinaryChunkItem&>(*chunk).getChunk().assign("hidden", 6);
    EXPECT_TRUE(subtree->getHolder().addChild(chunk));
    // addChild is given an lvalue of type unique_ptr<Item>, so the subtree is moved into one. The
    // move leaves `subtree` null, which is why its holder is filled beforehand.
    std::unique_ptr<Item> item = std::move(subtree);
    EXPECT_TRUE(source.getRoot()->addChild(item));
    OV::GP::MemoryStream out;
    out.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
    WriteContext context;
    EXPECT_EQ(source.write(out, context), ResultSuccess);
    const uint8_t* data = out.memoryStorage.data();
    // The position after the write is the end of the document, so it serves as the length.
    return Bytes(data, data + out.memoryStorage.tell64());
}

class DeferredLoads : public ::testing::Test {
protected:
    void SetUp() override {
        document = documentWithPresetAndSubtree();
        // The stream is opened over a member, not a local, so the bytes are still there for the
        // deferred loads in the tests.
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, document.data(), document.size());
        presetsOnly.setFilterMode(ReadContext::ReadWantedOnly);
        presetsOnly.addWantedClass(ClassPreset, kItemMagic);
        ASSERT_TRUE(isSuccessCode(repository.read(stream, presetsOnly)));
        root = ItemHandle(repository.getRoot());
    }

    Item& child(uint32_t key) { return *repository.getRoot()->getChildren().get(key); }

    Bytes document;
    OV::GP::MemoryStream stream;
    Repository repository;
    ReadContext presetsOnly;
    ItemHandle root;
};

} // namespace

TEST_F(DeferredLoads, ASavedTableLoadsTheRootAndTheReadsOwnFilterDoesNot) {
    ASSERT_TRUE(root->isNotLoaded());
    EXPECT_FALSE(child(0).isNotLoaded());
    ASSERT_TRUE(child(1).isNotLoaded());

    // The first read's own context still wants presets only: nothing changes, and that is no failure.
    EXPECT_TRUE(repository.loadDeferredItems(root, stream, presetsOnly, 0));
    EXPECT_TRUE(root->isNotLoaded());

    // A copy of the table alone, without the context's wanted classes, is enough to drive the
    // loads below.
    const DeferredTable saved = *presetsOnly.getDeferredTable();
    EXPECT_TRUE(repository.loadDeferredItems(root, stream, saved, 0));
    EXPECT_FALSE(root->isNotLoaded());
    EXPECT_FALSE(child(0).isNotLoaded());
    EXPECT_TRUE(child(1).isNotLoaded()); // depth 0: the item alone

    // The whole subtree: the packed item loads with its hidden items.
    EXPECT_TRUE(repository.loadDeferredItems(root, stream, saved, 0xFFFFFFFFu));
    auto& subtree = static_cast<SubtreeItem&>(child(1));
    EXPECT_FALSE(subtree.isNotLoaded());
    // The chunk belongs to the holder and not to the subtree's own children, so this count is 0
    // and the holder's is 1.
    EXPECT_EQ(subtree.getNumChildren(), 0u);
    ASSERT_EQ(subtree.getHolder().getNumChildren(), 1u);
    const auto* hidden = dynamic_cast<const BinaryChunkItem*>(subtree.getHolder().getChildren().get(0));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->getChunk().getStoredSize(), 6u);
    EXPECT_FALSE(Repository::hasUnloadedItems(root, true));
}

TEST_F(DeferredLoads, ANotLoadedItemWithoutAnEntryFails) {
    ReadContext empty;
    EXPECT_EQ(loadDeferred(*root.get(), stream, empty, 0), ResultNoDeferredEntry);
    EXPECT_FALSE(repository.loadDeferredItems(root, stream, empty, 0));
    // The table has its entries here; the null handle alone makes the call fail.
    EXPECT_FALSE(repository.loadDeferredItems(ItemHandle(), stream, *presetsOnly.getDeferredTable(), 0));
}

TEST_F(DeferredLoads, FromAFileWithASavedTable) {
    OV::TESTING::TempFolder folder{"ov-sound-deferred"};
    const auto path = folder.write(
        "doc.ovs", std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
    DeferredTable saved = *presetsOnly.getDeferredTable();
    // No such file was written: the load fails and leaves the root unloaded, and the same table
    // still works below.
    EXPECT_FALSE(repository.loadDeferredItems(root, folder.path() / "missing.ovs", saved, 1));
    EXPECT_TRUE(root->isNotLoaded());
    // Depth 1 takes the root and its direct children, where depth 0 took the root alone. The
    // subtree brings its holder's chunk along, although only one level was asked for.
    EXPECT_TRUE(repository.loadDeferredItems(root, path, saved, 1));
    EXPECT_FALSE(Repository::hasUnloadedItems(root, false));
    EXPECT_FALSE(child(1).isNotLoaded());
    EXPECT_EQ(static_cast<SubtreeItem&>(child(1)).getHolder().getNumChildren(), 1u);
}
