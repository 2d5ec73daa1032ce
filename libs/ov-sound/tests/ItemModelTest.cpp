/*
 * Checks the item tree: how children get keys, how ownership moves between parents, what a clone
 * shares with its source and what handles accept. A parent owns its children through unique_ptr,
 * and insert or addChild empties the caller's pointer only on success, so the helpers save the raw
 * address first. Refused calls have to leave both trees and the ownership as they were, which the
 * tests check after each failure.
 */
#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/ItemHandle_SOUND.h"
#include "ov-sound/Item_SOUND.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using OV::SOUND::ClassFrameInfo;
using OV::SOUND::GenericItem;
using OV::SOUND::HItem;
using OV::SOUND::HPreset;
using OV::SOUND::Item;
using OV::SOUND::ItemHandle;
using OV::SOUND::kItemMagic;

namespace {

std::unique_ptr<Item> makeItem() {
    return std::make_unique<Item>();
}

// The returned pointer is owned by the parent and is valid only while the child stays there.
Item* insertUnder(Item& parent, uint32_t key) {
    auto child = makeItem();
    Item* raw = child.get();
    EXPECT_TRUE(parent.getChildren().insert(key, child));
    return raw;
}

// Unlike insertUnder, this leaves the choice of the key to addChild.
Item* addTo(Item& parent) {
    auto child = makeItem();
    Item* raw = child.get();
    EXPECT_TRUE(parent.addChild(child));
    return raw;
}

std::vector<uint32_t> keysOf(const Item& item) {
    std::vector<uint32_t> keys;
    for (const auto& entry : item.getChildren())
        keys.push_back(entry.key);
    return keys;
}

// In a standard UUID the high four bits of byte 6 hold the version, and the top two bits of byte 8
// are binary 10, which is 2 after the shift.
bool isVersion4(const OV::SOUND::ItemId& id) {
    const auto b = id.bytes();
    return b[6] >> 4 == 4 && b[8] >> 6 == 2;
}

// Every item of a tree with its depth-first path of keys.
void collect(const Item& item, std::vector<const Item*>& out) {
    // The item goes in before its children, so two trees of the same shape line up index by index.
    out.push_back(&item);
    for (const auto& entry : item.getChildren())
        collect(*entry.item, out);
}

} // namespace

struct KeyCase {
    std::vector<uint32_t> existing;
    uint32_t expected;
};

class AddChildKey : public ::testing::TestWithParam<KeyCase> {};

// With keys 2 and 3 taken, the search starts at the child count, 2, steps over both and ends at 4.
// With 0, 1 and 5 it starts at 3, which is free, so the gap before 5 is used.
TEST_P(AddChildKey, StartsAtTheChildCountAndStepsOverTakenKeys) {
    Item parent;
    for (uint32_t key : GetParam().existing)
        insertUnder(parent, key);
    auto child = makeItem();
    Item* raw = child.get();
    ASSERT_TRUE(parent.addChild(child));
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(parent.getChildren().get(GetParam().expected), raw);
    EXPECT_EQ(raw->getParent(), &parent);
    EXPECT_EQ(keysOf(parent).back(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AddChildKey,
                         ::testing::Values(KeyCase{{}, 0}, KeyCase{{0, 1, 5}, 3}, KeyCase{{0, 1, 2}, 3},
                                           KeyCase{{3, 4}, 2}, KeyCase{{2, 3}, 4}));

TEST(ItemModel, AddChildRefusesWithoutTakingTheItem) {
    Item parent;
    auto none = std::unique_ptr<Item>();
    EXPECT_FALSE(parent.addChild(none));

    // An entry under the search key that holds no item stops the search.
    std::unique_ptr<Item> empty;
    // This entry makes the child count 1, so the key search begins exactly at the entry that holds
    // no item.
    ASSERT_TRUE(parent.getChildren().insert(1, empty));
    auto child = makeItem();
    EXPECT_FALSE(parent.addChild(child));
    EXPECT_NE(child, nullptr);
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST(ItemModel, ContainerKeepsInsertionOrderAndUniqueKeys) {
    Item parent;
    for (uint32_t key : {7u, 0u, 3u})
        insertUnder(parent, key);
    auto again = makeItem();
    EXPECT_FALSE(parent.getChildren().insert(3, again));
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(keysOf(parent), (std::vector<uint32_t>{7, 0, 3}));
    EXPECT_EQ(parent.getNumChildren(), 3u);
    parent.getChildren().clear();
    EXPECT_EQ(parent.getNumChildren(), 0u);
    EXPECT_EQ(parent.getChildren().find(7), nullptr);
}

TEST(ItemModel, SetParentMovesAnItemUnderItsKey) {
    Item first;
    Item second;
    addTo(first);
    // As the second child it gets key 1 and takes that key along: the empty target lists it under
    // 1, not 0.
    Item* moving = addTo(first);
    ASSERT_TRUE(moving->setParent(&second));
    EXPECT_EQ(moving->getParent(), &second);
    EXPECT_EQ(second.getChildren().get(1), moving);
    EXPECT_EQ(keysOf(first), (std::vector<uint32_t>{0}));

    // The key is taken at the target: refused, and the item stays with its parent under its key (under
    // LeakSanitizer a refused item that ended owned by nobody shows as a leak).
    Item third;
    // Two children take keys 0 and 1, so the moving item's key is occupied.
    addTo(third);
    addTo(third);
    EXPECT_FALSE(moving->setParent(&third));
    EXPECT_EQ(moving->getParent(), &second);
    EXPECT_EQ(second.getChildren().get(1), moving);
    EXPECT_EQ(third.getNumChildren(), 2u);
    // After detaching, no parent owns the item, so the raw pointer goes straight into a
    // unique_ptr.
    ASSERT_TRUE(moving->setParent(nullptr));
    std::unique_ptr<Item> owned(moving);
    EXPECT_EQ(second.getNumChildren(), 0u);

    // A detached item goes through the target's key search.
    Item fourth;
    addTo(fourth);
    addTo(fourth);
    addTo(fourth);
    // Ownership is released first because the new parent takes it over; keys 0 to 2 are taken
    // there, so the item lands under 3.
    Item* raw = owned.release();
    ASSERT_TRUE(raw->setParent(&fourth));
    EXPECT_EQ(fourth.getChildren().get(3), raw);

    // Null detaches.
    ASSERT_TRUE(raw->setParent(nullptr));
    owned.reset(raw);
    EXPECT_EQ(fourth.getNumChildren(), 3u);
    EXPECT_EQ(owned->getParent(), nullptr);
}

TEST(ItemModel, CloneCopiesShapeAndKeysWithFreshVersion4Ids) {
    Item root;
    Item* a = insertUnder(root, 0);
    insertUnder(*a, 5);
    insertUnder(*a, 2);
    Item* b = insertUnder(root, 9);
    insertUnder(*b, 1);
    root.setFlags(Item::kFlagNotLoaded);

    const std::unique_ptr<Item> copy = root.clone();
    std::vector<const Item*> source;
    std::vector<const Item*> copied;
    collect(root, source);
    collect(*copy, copied);
    ASSERT_EQ(copied.size(), source.size());
    std::set<OV::GP::Uuid> ids;
    for (const Item* item : source)
        ids.insert(item->getId().bytes());
    for (size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(keysOf(*copied[i]), keysOf(*source[i]));
        EXPECT_TRUE(isVersion4(copied[i]->getId()));
        // The set already holds all source ids and grows with each copied one, so a repeat within
        // the copy fails as well.
        EXPECT_TRUE(ids.insert(copied[i]->getId().bytes()).second) << "id reused at item " << i;
        if (i > 0) {
            // Below the root, each parent must be one of the copies and not an item of the source
            // tree.
            EXPECT_NE(std::find(copied.begin(), copied.end(), copied[i]->getParent()), copied.end());
        }
    }
    EXPECT_EQ(copy->getFlags(), Item::kFlagNotLoaded);
}

TEST(ItemModel, ACopyPointsAtTheSourcesParentWhichDoesNotListIt) {
    Item parent;
    Item* child = addTo(parent);
    std::unique_ptr<Item> copy = child->clone();
    EXPECT_EQ(copy->getParent(), &parent);
    // The parent doesn't list the copy, so there is no entry to take it from and both moves are
    // refused. The unique_ptr remains its owner.
    EXPECT_FALSE(copy->setParent(nullptr));
    Item other;
    EXPECT_FALSE(copy->setParent(&other));
    EXPECT_EQ(parent.getNumChildren(), 1u);
    EXPECT_EQ(other.getNumChildren(), 0u);
}

TEST(ItemModel, EveryNewItemHasAFreshVersion4Id) {
    Item a;
    Item b;
    EXPECT_TRUE(isVersion4(a.getId()));
    EXPECT_TRUE(isVersion4(b.getId()));
    EXPECT_NE(a.getId(), b.getId());
}

TEST(ItemModel, DeletingARootDeletesTheWholeTree) {
    // Counts destructions through a class that reports them.
    struct Counted : Item {
        explicit Counted(int& count) : count(count) {}
        ~Counted() override { ++count; }
        // All items of the tree share the one counter through this reference, so it must outlive
        // them.
        int& count;
    };
    int destroyed = 0;
    auto root = std::make_unique<Counted>(destroyed);
    // A std::function lets the lambda call itself by name. It returns void, which ASSERT_TRUE
    // needs.
    std::function<void(Item&, int)> grow = [&](Item& at, int depth) {
        if (depth == 0) return;
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<Item> child = std::make_unique<Counted>(destroyed);
            Item* raw = child.get();
            ASSERT_TRUE(at.addChild(child));
            grow(*raw, depth - 1);
        }
    };
    grow(*root, 3);
    root.reset();
    // Depth 3 with three children per item gives 40 items, each destroyed exactly once.
    EXPECT_EQ(destroyed, 1 + 3 + 9 + 27);
}

TEST(ItemHandles, PresetHandleKeepsOnlyPresets) {
    Item plain;
    EXPECT_FALSE(HPreset(HItem(&plain)).isValid());
    EXPECT_FALSE(HPreset(ItemHandle()).isValid());
    // Taken from a pointer there is no test.
    EXPECT_EQ(HPreset(&plain).get(), &plain);
    // A generic item whose outermost frame is a preset's answers to the class test.
    GenericItem<Item> preset({ClassFrameInfo{44, kItemMagic, OV::SOUND::ClassPreset, 1, 0},
                              ClassFrameInfo{24, kItemMagic, OV::SOUND::ClassItem, 1, 0}});
    // The class test goes by the class id of the outermost frame, not by the C++ type, as this
    // object is no Preset.
    EXPECT_EQ(HPreset(HItem(&preset)).get(), &preset);
    // A handle never owns its item.
    { HItem handle(&plain); }
    // The item is still usable after the handle's scope has ended.
    EXPECT_EQ(plain.getClassId(), 1u);
}
