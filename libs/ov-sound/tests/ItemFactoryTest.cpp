/*
 * Checks how items are made from a class id and magic or from a list of class frames, and how one
 * factory is installed for the whole process. A direct create answers null for ids and magics it
 * doesn't know, while creation from frames gives a generic item that keeps them. The tests that
 * install their own factory replace it again before it goes out of scope, since reading a document
 * takes its children from the installed one.
 */
#include "DocumentBuilder.h"

#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"

#include <gtest/gtest.h>

using OV::SOUND::ClassFrameInfo;
using OV::SOUND::GenericItem;
using OV::SOUND::Item;
using OV::SOUND::kItemMagic;

namespace {

// The ids come outermost first, but the lengths build up from the innermost frame, 24 for each
// level: {131, 130, 1} gives 72, 48 and 24.
std::vector<ClassFrameInfo> framesOf(std::vector<uint32_t> classIds) {
    std::vector<ClassFrameInfo> frames;
    uint64_t length = 24;
    for (auto it = classIds.rbegin(); it != classIds.rend(); ++it) {
        frames.insert(frames.begin(), ClassFrameInfo{length, kItemMagic, *it, 1, 0});
        length += 24;
    }
    return frames;
}

} // namespace

TEST(ItemFactory, CreateKnowsTheBuiltClassesByIdAndMagic) {
    const auto& factory = OV::SOUND::getItemFactory();
    auto item = factory.create(1, kItemMagic);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getClassId(), 1u);
    // A known class is made as itself, not wrapped in a generic item.
    EXPECT_EQ(dynamic_cast<GenericItem<Item>*>(item.get()), nullptr);
    EXPECT_EQ(item->getNumChildren(), 0u);
    EXPECT_EQ(item->getFlags(), 0u);
    // Unused ids, unknown ids and foreign magics give nothing.
    for (uint32_t id : {0u, 105u, 107u, 119u, 124u, 130u})
        EXPECT_EQ(factory.create(id, kItemMagic), nullptr) << id;
    EXPECT_EQ(factory.create(1, 0x4F565345u), nullptr);
    EXPECT_EQ(factory.create(1, OV::SOUND::kItemHeaderMagic), nullptr);
    // The base interface knows class 1 alone too.
    OV::SOUND::ItemFactory base;
    EXPECT_NE(base.create(1, kItemMagic), nullptr);
    EXPECT_EQ(base.create(1, 0), nullptr);
}

TEST(ItemFactory, CreateFromFramesAlwaysAnswersAGenericItem) {
    const auto& factory = OV::SOUND::getItemFactory();
    struct Case {
        std::vector<ClassFrameInfo> frames;
        uint32_t classId;
    };
    // The edge cases are an empty frame list, which gives class id 0 and magic 0, and a foreign
    // magic, which is kept and not refused.
    const Case cases[] = {
        {framesOf({131, 130, 1}), 131},
        {framesOf({1}), 1},
        {{}, 0},
        {{ClassFrameInfo{44, 0x11111111u, 131, 1, 0}}, 131},
    };
    for (const Case& c : cases) {
        const auto item = factory.createFromFrames(c.frames);
        auto* generic = dynamic_cast<GenericItem<Item>*>(item.get());
        ASSERT_NE(generic, nullptr);
        EXPECT_EQ(generic->getKeptFrames(), c.frames);
        EXPECT_EQ(generic->getClassId(), c.classId);
        EXPECT_EQ(generic->getMagic(), c.frames.empty() ? 0u : c.frames.front().magic);
        EXPECT_EQ(generic->getKeptByteCount(), 0u);
        EXPECT_EQ(generic->getClassName(), "GenericItem");
    }
    const auto base = OV::SOUND::ItemFactory().createFromFrames(framesOf({131, 1}));
    EXPECT_NE(dynamic_cast<GenericItem<Item>*>(base.get()), nullptr);
}

TEST(ItemFactory, TheInstanceIsOneAndInstalledOnRequest) {
    EXPECT_EQ(&OV::SOUND::getItemFactory(), &OV::SOUND::getItemFactory());
    OV::SOUND::ItemFactory* before = OV::SOUND::getInstalledItemFactory();
    OV::SOUND::ItemFactory other;
    OV::SOUND::setItemFactory(&other);
    EXPECT_EQ(OV::SOUND::getInstalledItemFactory(), &other);
    // other is a local variable, so leaving it installed would leave a dangling pointer for later
    // tests.
    OV::SOUND::setItemFactory(before);
}

TEST(ItemFactory, AChildNoFactoryCanMakeAnswers11) {
    // A factory that makes nothing at all.
    struct Barren : OV::SOUND::ItemFactory {
        std::unique_ptr<Item> create(uint32_t, uint32_t) const override { return nullptr; }
        std::unique_ptr<Item> createFromFrames(const std::vector<ClassFrameInfo>&) const override {
            return nullptr;
        }
    } barren;
    using namespace OvSoundTests;
    // The test makes the outer item itself, so the child is the first item the factory is asked
    // for.
    const Bytes doc = build(plain(1, {{0, plain(2)}}));
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, doc.data(), doc.size());
    OV::SOUND::setItemFactory(&barren);
    Item root;
    OV::SOUND::ReadContext context;
    EXPECT_EQ(OV::SOUND::readItem(root, stream, context), 11u);
    EXPECT_EQ(root.getNumChildren(), 0u);
    // This replaces barren before it is destroyed at the end of the test.
    installFactory();
}
