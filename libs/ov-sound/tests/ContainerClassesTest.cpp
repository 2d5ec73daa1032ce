/*
 * Tests what the factory makes from a class id or a list of frames, which children the container
 * classes accept and under which keys, and how documents with classes the factory does not know
 * are read and written back. The fixture installs the factory before each test, because
 * constructing a preset asks the installed factory for its children. Ownership passes through
 * unique_ptr references: an accepted child goes from the caller's pointer to the tree, a refused
 * one stays with the caller. The document tests build the bytes by hand, read them into an item
 * and check what it holds and writes.
 */
#include "SoundDocument.h"

#include "ov-sound/AudioSampleItem_SOUND.h"
#include "ov-sound/Bank_SOUND.h"
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/PictureItem_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/Resources_SOUND.h"

#include <gtest/gtest.h>

using namespace OvSoundTests;
using namespace OV::SOUND;

namespace {

// Takes class ids from the outermost to the innermost and returns the frames in that order. The
// walk runs backwards because a frame's length includes the frames inside it: {130, 122, 106, 1}
// gives lengths 96, 72, 48 and 24. Each level adds 24 bytes, a 20-byte frame header and the
// version word that is its only own data.
std::vector<ClassFrameInfo> framesOf(std::vector<uint32_t> classIds) {
    std::vector<ClassFrameInfo> frames;
    uint64_t length = 24;
    for (auto it = classIds.rbegin(); it != classIds.rend(); ++it) {
        frames.insert(frames.begin(), ClassFrameInfo{length, kItemMagic, *it, 1, 0});
        length += 24;
    }
    return frames;
}

class ContainerClasses : public ::testing::Test {
protected:
    void SetUp() override { installFactory(); }
};

} // namespace

TEST_F(ContainerClasses, FactoryMakesEveryBuiltClassByIdAndName) {
    const struct {
        uint32_t classId;
        const char* name;
    } cases[] = {{100, "Bank"},
                 {101, "Preset"},
                 {102, "BankContainer"},
                 {103, "PresetContainer"},
                 {104, "BinaryChunkItem"},
                 {106, "Authorization"},
                 {108, "SoundInfoItem"},
                 {109, "PresetChunkItem"},
                 {110, "ExternalFileReference"},
                 {111, "Resources"},
                 {112, "AudioSampleItem"},
                 {113, "InternalResourceReferenceItem"},
                 {114, "PictureItem"},
                 {118, "RepositoryRoot"}};
    // Id and magic together name a class, so the right id under magic 0 must not match. The clone
    // is compared by class name because a class that merely inherited its base's clone would come
    // back as the base.
    for (const auto& c : cases) {
        const auto item = getItemFactory().create(c.classId, kItemMagic);
        ASSERT_NE(item, nullptr) << c.classId;
        EXPECT_EQ(item->getClassId(), c.classId);
        EXPECT_EQ(item->getClassName(), c.name);
        EXPECT_TRUE(item->isClass(c.classId, kItemMagic));
        EXPECT_TRUE(item->isClass(ClassItem, kItemMagic));
        EXPECT_FALSE(item->isClass(c.classId, 0));
        EXPECT_EQ(item->clone()->getClassName(), c.name);
    }
    // An id without a class gives null and not a plain item. 105 lies between ids that are made,
    // so being inside the range is not enough.
    EXPECT_EQ(getItemFactory().create(105, kItemMagic), nullptr);
    // Base classes answer for derived ones, never the other way round.
    const auto root = getItemFactory().create(ClassRepositoryRoot, kItemMagic);
    EXPECT_TRUE(root->isClass(ClassAuthorization, kItemMagic));
    EXPECT_FALSE(root->isClass(ClassPreset, kItemMagic));
    const auto picture = getItemFactory().create(ClassPictureItem, kItemMagic);
    EXPECT_TRUE(picture->isClass(ClassBinaryChunkItem, kItemMagic));
    EXPECT_FALSE(
        getItemFactory().create(ClassBinaryChunkItem, kItemMagic)->isClass(ClassPictureItem, kItemMagic));
    // The preset chunk is no binary chunk in spite of its similar name, which fits with Resources
    // refusing it further down.
    EXPECT_FALSE(
        getItemFactory().create(ClassPresetChunkItem, kItemMagic)->isClass(ClassBinaryChunkItem, kItemMagic));
}

TEST_F(ContainerClasses, UnknownClassesTravelAsGenericItemsOfTheirKnownBase) {
    // 130 and 122 are unknown, so the search goes inward to 106, Authorization, and wraps that
    // class. The item then answers to the outermost id, 130, and to the known class with its
    // bases, but not to 122 in between.
    const auto authorization = getItemFactory().createFromFrames(framesOf({130, 122, 106, 1}));
    ASSERT_NE(dynamic_cast<GenericItem<Authorization>*>(authorization.get()), nullptr);
    EXPECT_EQ(authorization->getClassName(), "GenericAuthorization");
    EXPECT_EQ(authorization->getClassId(), 130u);
    EXPECT_TRUE(authorization->isClass(130, kItemMagic));
    EXPECT_TRUE(authorization->isClass(ClassAuthorization, kItemMagic));
    EXPECT_TRUE(authorization->isClass(ClassItem, kItemMagic));
    EXPECT_FALSE(authorization->isClass(122, kItemMagic));

    // The wrapper keeps the rules of the class it wraps: a generic preset refuses children just as
    // a plain one does.
    const auto preset = getItemFactory().createFromFrames(framesOf({130, 101, 106, 1}));
    EXPECT_EQ(preset->getClassName(), "GenericPreset");
    std::unique_ptr<Item> child = std::make_unique<Item>();
    EXPECT_FALSE(preset->addChild(child));
    EXPECT_NE(child, nullptr);

    // A bank derived further is read and written back unchanged, its own data included.
    Bytes bankOwn = own({1});
    putWide(bankOwn, "Pads");
    // Frame 130 has two words after its version word that no class here understands; they must
    // come out again next to the bank's name. The frame list peeked from the document decides on
    // GenericBank before the read itself starts.
    const Bytes document = build(itemOf(1, {{130, own({1, 0xCAFE, 0xBEEF})}, {ClassBank, bankOwn}}));
    const auto bank = getItemFactory().createFromFrames(peekFrames(document));
    ASSERT_EQ(bank->getClassName(), "GenericBank");
    ASSERT_EQ(readInto(*bank, document), 0u);
    EXPECT_EQ(dynamic_cast<Bank&>(*bank).name, "Pads");
    EXPECT_EQ(writeOut(*bank).second, document);
}

TEST_F(ContainerClasses, BanksAndContainersGiveTheirChildrenKeysFrom100) {
    Bank bank;
    ASSERT_EQ(keysOf(bank), std::vector<uint32_t>{0});
    // A new bank has its preset container under key 0. Adding a preset to the bank passes it on to
    // that container, so the preset's parent is the container and not the bank.
    auto* presets = dynamic_cast<PresetContainer*>(bank.getChildren().get(0));
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->getParent(), &bank);
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<Item> preset = std::make_unique<Preset>();
        // Taken before the call, because an accepted item no longer belongs to the local pointer
        // afterwards.
        Item* added = preset.get();
        ASSERT_TRUE(bank.addChild(preset));
        EXPECT_EQ(added->getParent(), presets);
    }
    EXPECT_EQ(keysOf(*presets), (std::vector<uint32_t>{100, 101}));
    // Keys 100 and 101 are in use by now, so the created preset gets 102.
    Item* third = bank.createPreset();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(keysOf(*presets), (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_EQ(presets->getChildren().get(102), third);
    EXPECT_EQ(presets->getNumPresets(), 3u);

    // Only presets go into a bank, only banks into a bank container; refused items stay with the caller.
    for (uint32_t classId : {ClassBank, ClassItem, ClassBinaryChunkItem}) {
        std::unique_ptr<Item> other = getItemFactory().create(classId, kItemMagic);
        EXPECT_FALSE(bank.addChild(other)) << classId;
        EXPECT_NE(other, nullptr);
    }
    BankContainer banks;
    std::unique_ptr<Item> preset = std::make_unique<Preset>();
    EXPECT_FALSE(banks.addChild(preset));
    Item* first = banks.createBank();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getClassName(), "Bank");
    EXPECT_EQ(keysOf(banks), std::vector<uint32_t>{100});
    std::unique_ptr<Item> another = std::make_unique<Bank>();
    EXPECT_TRUE(banks.addChild(another));
    EXPECT_EQ(keysOf(banks), (std::vector<uint32_t>{100, 101}));

    // A bank without its preset container takes no presets and makes none.
    Bank empty;
    // This removes the container under key 0. Neither addChild nor createPreset builds a new one
    // on demand, so both must fail.
    empty.getChildren().clear();
    std::unique_ptr<Item> orphan = std::make_unique<Preset>();
    EXPECT_FALSE(empty.addChild(orphan));
    EXPECT_EQ(empty.createPreset(), nullptr);
}

TEST_F(ContainerClasses, ContainerKeySearchStopsAtAnEntryWithoutItem) {
    // The first preset gets key 100, then an entry holding no item is put at 101. The search for
    // the next key gives up at that entry instead of going on to 102, so the second preset is
    // refused.
    PresetContainer presets;
    std::unique_ptr<Item> none;
    std::unique_ptr<Item> first = std::make_unique<Preset>();
    ASSERT_TRUE(presets.addChild(first));
    ASSERT_TRUE(presets.getChildren().insert(101, none));
    std::unique_ptr<Item> second = std::make_unique<Preset>();
    EXPECT_FALSE(presets.addChild(second));
    EXPECT_NE(second, nullptr);
    // createPreset hands a preset it could not add to the caller.
    std::unique_ptr<Item> owned;
    // A non-null result does not mean that the preset was added. Here it is in no container, as
    // its null parent shows, and the caller's pointer keeps it alive.
    Item* made = presets.createPreset(&owned);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(owned.get(), made);
    EXPECT_EQ(made->getParent(), nullptr);
}

TEST_F(ContainerClasses, PresetsTakeNoChildrenAndRecordNothingWithoutTheirChildClasses) {
    Preset preset;
    // Even a class that the preset holds further down, inside its state subtree, is refused by
    // addChild.
    std::unique_ptr<Item> child = std::make_unique<PresetChunkItem>();
    EXPECT_FALSE(preset.addChild(child));
    EXPECT_NE(child, nullptr);
    // Its three children, in the order the constructor makes them; the state subtree holds the
    // preset chunk under key 0.
    EXPECT_EQ(keysOf(preset), (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(preset.getChildren().get(0)->getClassId(), ClassSoundInfoItem);
    EXPECT_EQ(preset.getChildren().get(2)->getClassId(), ClassControllerAssignments);
    const Item* state = preset.getChildren().get(1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getClassId(), ClassEncryptionItem);
    ASSERT_EQ(keysOf(*state), std::vector<uint32_t>{0});
    EXPECT_EQ(state->getChildren().get(0)->getClassId(), ClassPresetChunkItem);
    EXPECT_EQ(preset.getMode(), 2u);
}

TEST_F(ContainerClasses, ANewPresetAsksTheFactoryForItsThreeChildren) {
    // Stand-ins for the sound information, state subtree and controller classes, which this factory
    // does not make yet.
    struct StandIns : RepositoryFactory {
        // Three ids are caught here and the rest go to the normal factory, so the preset chunk
        // inside the state item is still the real class.
        std::unique_ptr<Item> create(uint32_t classId, uint32_t magic) const override {
            if (magic == kItemMagic && (classId == ClassSoundInfoItem || classId == ClassEncryptionItem ||
                                        classId == ClassControllerAssignments)) {
                return std::make_unique<Item>();
            }
            return RepositoryFactory::create(classId, magic);
        }
    } standIns;
    // The factory has to be switched before the preset is constructed, since the constructor asks
    // for the children. It is switched back right after, so that the installed pointer does not
    // outlive the local object.
    setItemFactory(&standIns);
    Preset preset;
    installFactory();
    EXPECT_EQ(keysOf(preset), (std::vector<uint32_t>{0, 2, 1}));
    const Item* state = preset.getChildren().get(1);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getParent(), &preset);
    ASSERT_EQ(keysOf(*state), std::vector<uint32_t>{0});
    EXPECT_EQ(state->getChildren().get(0)->getClassName(), "PresetChunkItem");
    // A copy has the clones of those children and makes none of its own.
    const auto copy = preset.clone();
    EXPECT_EQ(keysOf(*copy), (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(keysOf(*copy->getChildren().get(1)), std::vector<uint32_t>{0});
}

TEST_F(ContainerClasses, ResourcesSortItemsIntoTheirLists) {
    Resources resources;
    ASSERT_EQ(keysOf(resources), (std::vector<uint32_t>{100, 101, 102}));
    const struct {
        uint32_t classId;
        uint32_t list;
    } cases[] = {{ClassPictureItem, 101},
                 {ClassBinaryChunkItem, 102},
                 {ClassAudioSampleItem, 100},
                 {ClassPictureItem, 101}};
    // A picture also answers for ClassBinaryChunkItem, yet it must land in list 101 and not in
    // 102, so the more derived class has to win when the item is sorted.
    for (const auto& c : cases) {
        std::unique_ptr<Item> item = getItemFactory().create(c.classId, kItemMagic);
        Item* added = item.get();
        ASSERT_TRUE(resources.addChild(item)) << c.classId;
        EXPECT_EQ(added->getParent(), resources.getChildren().get(c.list));
    }
    EXPECT_EQ(resources.getChildren().get(101)->getNumChildren(), 2u);
    // Inside a resource list the keys count from 0, unlike those of presets and banks, which count
    // from 100.
    EXPECT_EQ(keysOf(*resources.getChildren().get(101)), (std::vector<uint32_t>{0, 1}));
    for (uint32_t classId : {ClassBank, ClassPresetChunkItem, ClassItem}) {
        std::unique_ptr<Item> item = getItemFactory().create(classId, kItemMagic);
        EXPECT_FALSE(resources.addChild(item)) << classId;
        EXPECT_NE(item, nullptr);
    }
    // The lists come with a copy.
    const auto copy = resources.clone();
    EXPECT_EQ(copy->getChildren().get(101)->getNumChildren(), 2u);
}

TEST_F(ContainerClasses, AnEntryNamingNoKnownClassGivesWayToAKnownOutermostFrame) {
    // The parent's children block names class 130 for a child whose frames are those of a root.
    const auto document = [](const Bytes& rootOwnData) {
        Bytes bytes = build(plain(1, {{0, itemOf(2, {{ClassRepositoryRoot, rootOwnData},
                                                     {ClassAuthorization, authorizationOwn(2)}})}}));
        // Comes to 80: the 40-byte item header, the parent's 24-byte Item frame, 8 bytes that open
        // the children block and two words of the entry before its class id. The check that
        // follows makes a wrong sum show up as a failure if the layout ever changes.
        const size_t entryClassId = 40 + 24 + 4 + 4 + 4 + 4;
        EXPECT_EQ(get32(bytes, entryClassId), ClassRepositoryRoot);
        patch32(bytes, entryClassId, 130);
        return bytes;
    };
    Item parent;
    ASSERT_EQ(readInto(parent, document(rootOwn(0x0010700E, 0, 1, referenceRecord(0, "", "", "000"), 0))),
              0u);
    ASSERT_EQ(parent.getChildren().get(0)->getClassName(), "RepositoryRoot");
    // Written back, the entry names the class and the document reads again.
    const auto [code, rewritten] = writeOut(parent);
    ASSERT_EQ(code, 0u);
    Item again;
    EXPECT_EQ(readInto(again, rewritten), 0u);
    // The root's own data is read as such: a root whose own data is damaged fails to read instead
    // of being carried unread into a document that could not be read back.
    Item damaged;
    // The child's failure is also the result of reading the parent.
    EXPECT_EQ(readInto(damaged, document(own({1, 0x0010700E, 0, 1, 7}))), ResultReadWriteFailed);
}
