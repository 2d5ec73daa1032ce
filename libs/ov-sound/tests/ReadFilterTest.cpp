/*
 * Checks which items a read loads, defers or leaves out when the ReadContext carries a class
 * filter or a depth limit. Each test builds a small document from nested shapes, sets up the
 * context, calls readInto and walks the resulting tree, in most cases comparing it with the
 * context's deferred table. The shared tree has six items on three levels; two of them carry a
 * frame of class 131, the class the filter tests ask for, and come back as GenericItem.
 */
#include "DocumentBuilder.h"

#include "ov-sound/GenericItem_SOUND.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace OvSoundTests;
using OV::SOUND::GenericItem;
using OV::SOUND::Item;
using OV::SOUND::kItemMagic;
using OV::SOUND::ReadContext;

namespace {

ItemShape unknown(uint8_t idByte, std::vector<std::pair<uint32_t, ItemShape>> children = {}) {
    ItemShape shape = plain(idByte, std::move(children));
    shape.frames = {FrameShape{131, {1, 0, 0, 0, 7, 7, 7, 7}}, FrameShape{OV::SOUND::ClassItem}};
    return shape;
}

// root(1) -> 0: plain(2) -> 0: unknown(5)
//         -> 1: unknown(3) -> 4: plain(6)
//         -> 2: plain(4)
ItemShape tree() {
    return plain(1, {{0, plain(2, {{0, unknown(5)}})}, {1, unknown(3, {{4, plain(6)}})}, {2, plain(4)}});
}

void visit(const Item& item, const std::function<void(const Item&)>& f) {
    f(item);
    for (const auto& entry : item.getChildren())
        visit(*entry.item, f);
}

} // namespace

TEST(ReadFilter, ModeTwoReadsOnlyWantedItemsAndDefersTheRest) {
    const Bytes doc = build(tree());
    ReadContext context;
    // A wanted class is refused while no filter mode is set, so setFilterMode has to come first.
    EXPECT_FALSE(context.addWantedClass(131, kItemMagic));
    EXPECT_TRUE(context.getWantedClasses().empty());
    context.setFilterMode(ReadContext::ReadWantedOnly);
    ASSERT_TRUE(context.addWantedClass(131, kItemMagic));
    Item root;
    const ReadResult result = readInto(root, doc, context);
    ASSERT_EQ(result.code, 0u);
    EXPECT_EQ(result.position, static_cast<int64_t>(doc.size()));

    int items = 0;
    visit(root, [&](const Item& item) {
        ++items;
        const bool generic = dynamic_cast<const GenericItem<Item>*>(&item) != nullptr;
        EXPECT_EQ(item.isNotLoaded(), !generic);
        const auto* table = context.getDeferredTable();
        const auto found = table->find(&item);
        // This has to be an ASSERT because found is dereferenced below. It leaves only this call
        // of the lambda, so the walk goes on with the next item.
        ASSERT_EQ(found != table->end(), !generic);
        if (generic) {
            EXPECT_EQ(static_cast<const GenericItem<Item>&>(item).getKeptByteCount(), 8u);
            return;
        }
        // The entry points at the item's first frame, just behind its header.
        const auto& entry = found->second;
        // A plain item's only frame is 24 bytes long, 20 of them frame header, which leaves 4
        // bytes of own data.
        EXPECT_EQ(entry.frameBytes, 4u);
        EXPECT_EQ(get64(doc, static_cast<size_t>(entry.framePosition)), 24u);
        EXPECT_EQ(entry.header.id, item.getId());
    });
    // Children of a deferred item are still read: unknown(5) is reached although plain(2) above it
    // is deferred. The two unknown items load and the four plain ones make up the table.
    EXPECT_EQ(items, 6);
    EXPECT_EQ(context.getDeferredTable()->size(), 4u);
    // Depth counts from 1 at the root, so plain(6), a grandchild, is at 3.
    EXPECT_EQ(context.getDeferredTable()->at(&root).depth, 1u);
    EXPECT_EQ(context.getDeferredTable()->at(root.getChildren().get(1)->getChildren().get(4)).depth, 3u);
    EXPECT_EQ(context.currentDepth, 0u);

    // A tree with unloaded items cannot be written.
    EXPECT_EQ(writeOut(root).first, 12u);
}

TEST(ReadFilter, ModeOneSkipsWantedItems) {
    ReadContext context;
    context.setFilterMode(ReadContext::SkipWanted);
    context.addWantedClass(131, kItemMagic);
    Item root;
    ASSERT_EQ(readInto(root, build(tree()), context).code, 0u);
    visit(root, [](const Item& item) {
        EXPECT_EQ(item.isNotLoaded(), dynamic_cast<const GenericItem<Item>*>(&item) != nullptr);
    });
    EXPECT_EQ(context.getDeferredTable()->size(), 2u);
    context.clearFilter();
    EXPECT_EQ(context.getFilterMode(), 0u);
    EXPECT_TRUE(context.getWantedClasses().empty());
    EXPECT_TRUE(context.wants(root));
}

TEST(ReadFilter, DepthLimitStopsTheWalkAtTheItemsEnd) {
    const Bytes doc = build(tree());
    struct Case {
        uint32_t limit;
        uint32_t code;
        int items;
    };
    // Limit 1 keeps the root alone and answers 1, limit 2 adds its three children, and limit 3
    // reaches unknown(5) and plain(6). Limit 0 gives the same result as 1; the root still counts
    // because it is the caller's own object.
    for (const Case c : {Case{1, 1, 1}, Case{2, 0, 4}, Case{3, 0, 6}, Case{0, 1, 1}}) {
        SCOPED_TRACE(c.limit);
        ReadContext context;
        context.depthLimit = c.limit;
        Item root;
        const ReadResult result = readInto(root, doc, context);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.position, static_cast<int64_t>(doc.size()));
        int items = 0;
        visit(root, [&](const Item&) { ++items; });
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(context.currentDepth, 0u);
    }
}

TEST(ReadFilter, ADepthLimitedChildIsSteppedOverByItsLength) {
    // The limit stops inside a child; its sibling after it is still read.
    const Bytes doc = build(plain(1, {{0, plain(2, {{0, plain(3)}})}, {1, plain(4)}}));
    ReadContext context;
    context.depthLimit = 2;
    Item root;
    ASSERT_EQ(readInto(root, doc, context).code, 0u);
    ASSERT_EQ(root.getNumChildren(), 2u);
    EXPECT_EQ(root.getChildren().get(0)->getNumChildren(), 0u);
    EXPECT_EQ(root.getChildren().get(1)->getId(), idOf(4));
}

TEST(ReadFilter, DeferredEntriesNameOnlyItemsThatStayInTheTree) {
    // The second child under key 0 is read (and deferred) before it is dropped as a duplicate; a
    // failed subtree is deleted too. Neither may leave an entry behind for a later item at the same
    // address to inherit.
    ItemShape failing = plain(7, {{0, plain(8)}});
    // A children version of 2 makes the read of plain(8) fail, and with it the subtree under key
    // 1.
    failing.children[0].second.childrenVersion = 2;
    const Bytes doc = build(plain(1, {{0, plain(2, {{0, plain(3)}})}, {0, plain(4, {{0, plain(5)}})}}));
    const Bytes bad = build(plain(1, {{0, plain(2)}, {1, failing}}));
    for (const Bytes* input : {&doc, &bad}) {
        ReadContext context;
        context.setFilterMode(ReadContext::ReadWantedOnly);
        context.addWantedClass(131, kItemMagic);
        Item root;
        readInto(root, *input, context);
        std::set<const Item*> inTree;
        visit(root, [&](const Item& item) { inTree.insert(&item); });
        for (const auto& [item, entry] : *context.getDeferredTable())
            EXPECT_TRUE(inTree.count(item));
        // With the loop above, equal sizes mean that table and tree hold the same items. None here
        // has class 131, so each one that stays must be deferred: 1, 2 and 3 for the first
        // document.
        EXPECT_EQ(context.getDeferredTable()->size(), inTree.size());
    }
}
