// The sound-module part of a module in a slot: its controller pages (reading the page chunk,
// names, the selected page across changes, the current page), the variables it registers on its
// module, and the snapshots of its assignments (flags, recall, blend, the morph grid).
#include "SignalGraphTestSupport.h"
#include "VariableTestSupport.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadCurrent;
using AB::eThreadImmediate;
using AB::eThreadPosted;
using GP::IStorage;
using GP::MemoryStream;
using TESTING::RecordingSubscriber;
using Destination = ControllerAssignment::Destination;

// A module with a sound-module part and one standard parameter of its own ('gain', registered
// the standard way: flag 2, added, initialised, then 0x400). Its properties are the part's, by
// the modules' default property registration.
class TestSoundModule : public Module, public SoundModule {
public:
    // The part is handed its module before the base attach runs, so whatever that attach sets off
    // already finds the link in place. The pins are sized last, once the base attach is done, in
    // the same order TestModule uses.
    void attach(ThroughputLayer* parentSlot) override {
        attachModule(this);
        Module::attach(parentSlot);
        resizePins(1, 1, 1, 1);
    }
    // Both bases have a deinit, so both are called by name. The part goes first, while the module
    // it was attached to is still whole.
    void deinit() override {
        SoundModule::deinit();
        Module::deinit();
    }
    // These two overrides join the halves of the object: code holding the part gets to the module,
    // and code holding a Module gets to the part.
    Module* module() override { return this; }
    SoundModule* soundModule() override { return this; }

    // One entry for each run of gain's setter, with the value and the thread mode it was given.
    // Tests count the entries to tell the sets that reached the setter from those that did not.
    // Entry 0 comes from registration, so a fresh module already has one.
    std::vector<std::pair<float, AB::eThread>> gainSets;

protected:
    // Both bases register parameters of their own, and this override hides both, so each is called
    // explicitly before 'gain' is added.
    void registerParameters() override {
        Module::registerParameters();
        SoundModule::registerParameters();
        // Static, so the modules of this class share one descriptor and it outlives the parameters
        // built on it.
        static const FloatVariablePropertiesMinMaxDef gain(0.0f, 1.0f, 0.5f);
        auto* parameter = new InParameterFinal<float>(
            gain, [this](float value, AB::eThread mode) { gainSets.emplace_back(value, mode); });
        parameter->setFlag(eVariableRegistered);
        // The id has to be in place before addVariable, because the owner keeps its parameters
        // ordered by id.
        parameter->setId(GP::fourCC("gain"));
        ParameterOwner::addVariable(parameter);
        parameter->initialise();
        // Set after initialise() on purpose. Initialising runs the setter in immediate mode, and
        // with this flag on, immediate sets are held back from the setter, so the default 0.5
        // would not be recorded in gainSets.
        parameter->setFlag(eVariableHookOnPostedSets);
    }
};

// Puts one TestSoundModule into a slot of the rack's structure and gives the tests typed access to
// its parameters, properties and pages. The rack made by GraphFixture is what gets released at the
// end; nothing here deletes the module.
class SoundModuleFixture : public TESTING::GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        // Stored assignments name their destinations by object paths.
        createPathRegistry();
        module = new TestSoundModule;
        slot = addModule(module);
    }
    // The position 99 lies past the few slots these tests make, so the slot lands at the end. The
    // index that insertSlot returns, not 99, is what finds it again.
    SlotBase* addModule(Module* m) {
        return structure->slotAt(structure->insertSlot(99, nullptr, eSlotOrdinary, m));
    }
    // Returning the base by reference settles which list a lookup goes to. The same id can name
    // both a parameter and a property of the module, as 1001200 does.
    ParameterOwner& parameters() { return *module; }
    PropertyOwner& properties() { return *module; }
    // Gives null when the id is missing and also when the property holds another type than T. Most
    // callers use the result unchecked, so T must match the registered type exactly; an enum
    // property is not found as an int.
    template <class T> Property<T>* property(std::uint32_t id) {
        return dynamic_cast<Property<T>*>(properties().findProperty(id));
    }
    // Pages named as given, inserted at the end of container k.
    void addPages(std::int32_t k, std::vector<std::string> names) {
        for (const std::string& name : names) {
            // The page is inserted first and named afterwards, so the container has to follow the
            // later name change. An empty name leaves the page to its default name.
            auto* page = new ControllerPage(module, k);
            module->insertPage(page, -1);
            page->setName(name);
        }
    }
    // Collects display names rather than stored ones, so pages without a name show up here under
    // the name made from their position.
    std::vector<std::string> pageNames(std::int32_t k) {
        std::vector<std::string> names;
        for (ControllerPage* page : module->container(k)->pages()) {
            std::string name;
            page->getDisplayName(name);
            names.push_back(name);
        }
        return names;
    }

    TestSoundModule* module = nullptr;
    SlotBase* slot = nullptr;
};

TEST_F(SoundModuleFixture, ModuleParametersComeBeforeTheSlotsAndBypassReachesTheSlot) {
    // By number 'byps' (0x62797073) would fall between 'bYps' (0x62597073) and 'gain'
    // (0x6761696e). It comes last because it belongs to the slot, whose parameters follow the
    // module's whole list.
    const std::vector<std::uint32_t> expected = {
        1001200, 1001201, 1001202, GP::fourCC("bYps"), GP::fourCC("gain"), GP::fourCC("byps")};
    // The module's own parameters (its map is ordered by id), then its slot's.
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < parameters().parameterCount(); ++i)
        order.push_back(parameters().parameterAt(i)->id());
    EXPECT_EQ(order, expected);

    auto* bypass = dynamic_cast<Parameter<bool>*>(parameters().findParameter(GP::fourCC("bYps")));
    ASSERT_NE(bypass, nullptr);
    EXPECT_TRUE(bypass->hasFlag(eVariableTransient));
    EXPECT_FALSE(bypass->hasFlag(eVariableHookOnPostedSets));
    // An immediate set is enough here because this parameter lacks the posted-only flag that
    // 'gain' has.
    bypass->setValue(true, eThreadImmediate);
    EXPECT_TRUE(slot->isBypassed());
    slot->setBypass(false);
    EXPECT_FALSE(bypass->getValue()); // read from the slot
    // The slot's path step 'bYps' leads to the module's parameter until the module goes.
    EXPECT_EQ(slot->childSection(eSectionParameter, GP::fourCC("bYps")),
              static_cast<TreePathSection*>(bypass));
    // From here on the test asks the slot alone and leaves the module and the bypass pointer
    // untouched.
    slot->removeModule();
    EXPECT_EQ(slot->childSection(eSectionParameter, GP::fourCC("bYps")), nullptr);
}

TEST_F(SoundModuleFixture, AStandardParameterReachesItsSetterOnlyForPostedSets) {
    ASSERT_EQ(module->gainSets.size(), 1u); // the default, once at registration
    // The recorded mode shows why the posted-only flag can be set only after initialising: the
    // default arrives as an immediate set.
    EXPECT_EQ(module->gainSets[0].second, eThreadImmediate);
    auto* gain = dynamic_cast<Parameter<float>*>(parameters().findParameter(GP::fourCC("gain")));
    gain->setValue(0.1f, eThreadCurrent);
    gain->setValue(0.2f, eThreadImmediate);
    EXPECT_EQ(module->gainSets.size(), 1u);
    // Of the three sets, 0.1 (current) and 0.2 (immediate) leave the count at 1, and 0.3 (posted)
    // brings it to 2.
    gain->setValue(0.3f, eThreadPosted);
    ASSERT_EQ(module->gainSets.size(), 2u);
    EXPECT_FLOAT_EQ(module->gainSets[1].first, 0.3f);
    // The sound-module parameters do without 0x400.
    EXPECT_FALSE(parameters().findParameter(1001200)->hasFlag(eVariableHookOnPostedSets));
}

TEST_F(SoundModuleFixture, TwoModulesShareEachStaticDescriptor) {
    auto* second = new TestSoundModule;
    addModule(second);
    // Returns the descriptor's address, so equal results mean one shared object and not just equal
    // contents.
    auto descriptorOf = [](ParameterOwner& owner) {
        return &dynamic_cast<Parameter<bool>*>(owner.findParameter(GP::fourCC("bYps")))->getDescriptor();
    };
    EXPECT_EQ(descriptorOf(*module), descriptorOf(*second));
    // The selected-page properties are on each module's own containers.
    auto* first = dynamic_cast<Property<int>*>(properties().findProperty(1001205));
    auto* other = dynamic_cast<Property<int>*>(static_cast<PropertyOwner&>(*second).findProperty(1001205));
    // The container is itself the int descriptor of its selection property. That is why the
    // property's range can follow the pages, and why two modules cannot share it.
    EXPECT_EQ(&first->getDescriptor(), static_cast<const VariablePropertiesBase<int>*>(module->container(0)));
    EXPECT_NE(&first->getDescriptor(), &other->getDescriptor());
}

TEST_F(SoundModuleFixture, TheDefaultPropertyRegistrationIsThePartsAndSoundInfoIsAnnounced) {
    // Parameters and properties have separate id spaces: 1001200 and 1001201 are in this list and
    // among the module's parameters too. The order counts in the comparison, and it is ascending
    // by id.
    const std::vector<std::uint32_t> ids = {1001200, 1001201, 1001203, 1001204, 1001205, 1001207,
                                            1001208, 1001209, 1001210, 1001211, 1001212};
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < properties().propertyCount(); ++i)
        found.push_back(properties().propertyAt(i)->id());
    EXPECT_EQ(found, ids);
    // Masked and compared with the whole mask, since both bits must be set; a plain non-zero test
    // would pass with one of them.
    EXPECT_EQ(properties().findProperty(1001200)->flags() & 0x2002u, 0x2002u);
    EXPECT_TRUE(properties().findProperty(1001211)->hasFlag(eVariableTransient));
    EXPECT_TRUE(properties().findProperty(1001212)->hasFlag(eVariableTransient));
    property<bool>(1001201)->setValue(false, eThreadImmediate);
    property<unsigned int>(1001203)->setValue(0u, eThreadImmediate);
    // Variation n is bit n of the property, so flag 3 on a cleared property reads 1 << 3 = 8.
    module->setVariationFlag(3, true);
    EXPECT_EQ(property<unsigned int>(1001203)->getValue(), 8u);

    TESTING::RecordingSubscriber seen;
    static_cast<Module*>(module)->subscribe(&seen, 0);
    SND::SoundInfo info;
    info.name = "Warm Pad";
    module->setSoundInfo(info);
    EXPECT_EQ(module->soundInfo().name, "Warm Pad");
    // Compares the whole list, so a second announcement or another message would fail as well.
    EXPECT_EQ(seen.messages(), std::vector<int>{eMessageNameChanged});
    // The subscriber is a local while the module lives on until TearDown, so it has to be taken
    // off before it goes out of scope.
    static_cast<Module*>(module)->unsubscribe(&seen);
}

TEST_F(SoundModuleFixture, PagesAreNamedByContainerAndPosition) {
    addPages(0, {"", "", ""});
    addPages(2, {"", ""});
    // The container decides the prefix and the number is the position plus one, so index 0 reads
    // as 1.
    EXPECT_EQ(pageNames(0), (std::vector<std::string>{"User Page 1", "User Page 2", "User Page 3"}));
    EXPECT_EQ(pageNames(2), (std::vector<std::string>{"Page 1", "Page 2"}));
    // Without a module the page has no position to count, and the default name is left without a
    // number.
    ControllerPage standalone(nullptr, 0);
    std::string name;
    standalone.getDefaultName(name);
    EXPECT_EQ(name, "Page");
}

TEST_F(SoundModuleFixture, TheSelectedPageStaysSelectedWhenPagesMove) {
    addPages(0, {"A", "B", "C"});
    Property<int>* selected = property<int>(SoundModule::userPageSelectionId);
    // The property stores an index, yet what has to survive a change is the page behind it. The
    // steps below check both: the index may move, the page may not.
    selected->setValue(1, eThreadImmediate); // "B"
    ControllerPage* page = nullptr;
    ASSERT_TRUE(module->currentPage(page));
    EXPECT_EQ(page, module->container(0)->pages()[1]);

    // A page inserted in front moves "B" to 2; the selection goes with it.
    module->insertPage(new ControllerPage(module, 0), 0);
    EXPECT_EQ(selected->getValue(), 2);
    ASSERT_TRUE(module->currentPage(page));
    std::string name;
    page->getName(name);
    EXPECT_EQ(name, "B");
    // The container's descriptor follows its pages: 0..3.
    EXPECT_EQ(module->container(0)->min, 0);
    EXPECT_EQ(module->container(0)->max, 3);
    // A renamed page is found under its new name.
    module->container(0)->pages()[3]->setName("Drums");
    EXPECT_EQ(module->container(0)->nameIndex().count("C"), 0u);
    // The first half of an index entry is the page's position in the container.
    EXPECT_EQ(module->container(0)->nameIndex().at("Drums").first, 3);

    // The selected page removed: the lowest index is selected.
    auto& pages = module->container(0)->pages();
    // A change made directly on the page list has to be bracketed by pagesWillChange and
    // pagesDidChange. The first must run while the old list is intact, the second once the list is
    // final, as the selection is settled between the two.
    module->pagesWillChange(0);
    // Kept before the erase, which takes the pointer out of the list but does not release the
    // page.
    ControllerPage* removed = pages[2];
    pages.erase(pages.begin() + 2);
    // The container listens to its pages, so it is taken off this one before the page is released.
    removed->unsubscribe(module->container(0));
    releaseGraphObject(nullptr, static_cast<Publisher*>(removed));
    module->pagesDidChange(0);
    // Index 2 is still valid after the removal, as "Drums" has moved down to it. The 0 therefore
    // shows that the selection was reset and not just left at its old number.
    EXPECT_EQ(selected->getValue(), 0);

    // Fixed pages are chosen through 1001207 once user pages are not shown.
    property<bool>(SoundModule::showUserPagesId)->setValue(false, eThreadImmediate);
    property<int>(SoundModule::fixedPageSelectionId)->setValue(0, eThreadImmediate);
    // The variable still holds the page found earlier, so the null checked next shows that a
    // failed lookup clears its output.
    EXPECT_FALSE(module->currentPage(page));
    EXPECT_EQ(page, nullptr);
}

// Page chunks written by a module's pages, read back into the same module.
class PageChunkFixture : public SoundModuleFixture {
protected:
    void SetUp() override {
        SoundModuleFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // stream as open.
        ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
    }
    // Writes one container as the reader expects it: the page count, then the pages one after
    // another. The pages are locals with no module, so each is initialised before use and
    // deinitialised before it goes out of scope.
    void writeContainer(const std::vector<std::string>& names, std::int32_t k) {
        stream.writeUInt32(static_cast<std::uint32_t>(names.size()));
        for (const std::string& name : names) {
            ControllerPage page(nullptr, k);
            page.init();
            page.setName(name);
            page.write(stream, 2);
            page.deinit();
        }
    }
    // Writing leaves the position at the end of the data, so this has to come between writing and
    // reading.
    void rewind() { stream.memoryStorage.seek64(0, 0); }

    MemoryStream stream;
};

TEST_F(PageChunkFixture, VersionsDecideWhichContainersAreRead) {
    struct Case {
        std::int32_t first; // 1: the oldest form (container 0 only); else the word before the version
        std::int32_t version;
        bool more;
        bool expected;
        std::vector<std::string> c0, c1, c2;
    };
    // The first row writes no version and no flag byte. Version 2 stops after container 0, version
    // 3 adds a byte telling whether containers 1 and 2 follow, and version 5 is refused. The
    // refused row comes after the one that filled all three containers, so its empty lists show
    // that a failing read clears them all.
    const Case cases[] = {
        {1, 0, false, true, {"a", "b"}, {}, {}}, {2, 2, false, true, {"a"}, {}, {}},
        {2, 3, false, true, {"a"}, {}, {}},      {2, 3, true, true, {"a"}, {"b"}, {"c", "d"}},
        {2, 5, false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A page already there in every case: if the read appended instead of replacing, "old"
        // would show up in the names.
        addPages(0, {"old"});
        // Each case writes over the one before without shortening the storage, so old bytes may
        // remain behind the new ones and the reader has to stop by what the chunk says.
        stream.memoryStorage.seek64(0, 0);
        stream.writeUInt32(controllerPageOwnerChunkTag);
        stream.writeInt32(c.first);
        if (c.first != 1) stream.writeInt32(c.version);
        if (c.version <= 4) {
            writeContainer(c.c0, 0);
            // The flag byte exists from version 3 on. It is written even when no further
            // containers follow, because the reader has to consume it.
            if (c.first != 1 && c.version >= 3) {
                stream.writeUInt8(c.more ? 1 : 0);
                if (c.more) {
                    writeContainer(c.c1, 1);
                    writeContainer(c.c2, 2);
                }
            }
        }
        rewind();
        EXPECT_EQ(module->readPages(stream), c.expected);
        EXPECT_EQ(pageNames(0), c.c0);
        EXPECT_EQ(pageNames(1), c.c1);
        EXPECT_EQ(pageNames(2), c.c2);
    }
}

TEST_F(PageChunkFixture, AFlippedTagReadsInTheOtherByteOrderAndRestoresIt) {
    stream.setByteOrder(GP::Stream::Reversed);
    stream.writeUInt32(controllerPageOwnerChunkTag);
    stream.writeInt32(1);
    writeContainer({"x", "y"}, 0);
    rewind();
    // The reader starts in the opposite order to the writer, so the tag arrives with its bytes
    // swapped. The count and the pages behind it come out right only if the reader switches for
    // them too.
    stream.setByteOrder(GP::Stream::AsStored);
    EXPECT_TRUE(module->readPages(stream));
    EXPECT_EQ(pageNames(0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(stream.getByteOrder(), GP::Stream::AsStored);
}

TEST_F(PageChunkFixture, APageChunkOrAVersion1BlockInItsPlace) {
    // The page chunk itself.
    stream.writeUInt32(controllerPageOwnerChunkTag);
    stream.writeInt32(1);
    writeContainer({"p"}, 0);
    // The position after writing is the chunk's length, since the stream started at 0.
    const std::uint32_t chunkLength = static_cast<std::uint32_t>(stream.memoryStorage.tell64());
    rewind();
    EXPECT_TRUE(module->readPagesOrVesk1(stream, chunkLength));
    EXPECT_EQ(pageNames(0), std::vector<std::string>{"p"});

    struct Case {
        // The marker and the length are the block's 8-byte header. A marker of 1 means the length
        // is byte-swapped: 0x04000000 stands for 4. The chunk length counts the header as well.
        std::uint32_t marker, length, chunkLength;
        std::uint32_t content; // the block's first word: its page count
        bool read;
        std::int64_t endsAt; // where the stream is left
    };
    // Where the stream ends is the header plus the block: 8 + 4 = 12. A length of 5 would need 13
    // bytes of a 12-byte chunk, so the block is left alone, the stream stays at 8 and the content
    // word is not looked at, which is why that row succeeds with a senseless count.
    const Case cases[] = {
        {0, 4, 12, 0, true, 12},          // an empty container, passed over
        {1, 0x04000000, 12, 0, true, 12}, // its integers swapped: 4 bytes
        {0, 5, 12, 0xdeadbeef, true, 8},  // longer than the chunk: not read
        {0, 0, 8, 0, true, 8},
        {0, 4, 12, 0xdeadbeef, false, -1}, // more pages than the block holds: damaged
        {0, 4, 12, 1, false, -1},          // a page cut short
        {1, 0x04000000, 12, 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " content " << c.content);
        addPages(0, {"old"});
        stream.memoryStorage.seek64(0, 0);
        stream.writeUInt32(c.marker);
        stream.writeUInt32(c.length);
        stream.writeUInt32(c.content);
        rewind();
        EXPECT_EQ(module->readPagesOrVesk1(stream, c.chunkLength), c.read);
        // Checked for all rows: the old page goes whether the block is read, passed over or found
        // damaged.
        EXPECT_TRUE(pageNames(0).empty());
        // After a failed read the position is left open, and the -1 in those rows is not compared
        // with anything.
        if (c.read) {
            EXPECT_EQ(stream.memoryStorage.tell64(), c.endsAt);
        }
    }
}

TEST_F(PageChunkFixture, UnknownTagsAndBrokenPagesFail) {
    stream.writeUInt32(GP::fourCC("nope"));
    rewind();
    addPages(0, {"old"});
    EXPECT_FALSE(module->readPages(stream));
    EXPECT_TRUE(pageNames(0).empty()); // emptied first

    // A page whose chunk is cut short stays in its container and ends the read.
    stream.memoryStorage.seek64(0, 0);
    stream.writeUInt32(controllerPageOwnerChunkTag);
    stream.writeInt32(1);
    // Two pages are announced, but the first is refused at its version. The size of 1 below shows
    // that the second was not begun.
    stream.writeUInt32(2);
    stream.writeUInt32(controllerPageChunkTag);
    stream.writeUInt32(7); // no such version
    rewind();
    EXPECT_FALSE(module->readPages(stream));
    EXPECT_EQ(module->container(0)->pages().size(), 1u);
}

// A page of container 0 whose assignments get destinations on test parameters of an owner of
// their own; the targets go before the graph, which removes their destinations.
class SnapshotFixture : public SoundModuleFixture {
protected:
    void SetUp() override {
        SoundModuleFixture::SetUp();
        addPages(0, {"Snapshots"});
        page = module->container(0)->pages().front();
        // The owner is linked to the engine before init, and the targets are added to the
        // initialised owner.
        targetOwner.link = &scope.engine;
        targetOwner.init();
        for (std::uint32_t id = 0; id < 4; ++id) {
            auto* target = new SimpleParameter<float>(targetDescriptor);
            // The id equals the index in targets. It is set before adding, as the owner orders by
            // id. All targets start at the descriptor's 0.7, which most tests read as "not
            // touched".
            target->setId(id);
            targetOwner.ParameterOwner::addVariable(target);
            target->initialise();
            targets.push_back(target);
        }
    }
    void TearDown() override {
        targetOwner.deinit();
        SoundModuleFixture::TearDown();
    }
    ControllerAssignment& assignment(std::int32_t id) { return *page->assignment(id); }
    // Appends a destination that drives targets[target]. The first argument is the assignment's id
    // on the page, the second an index into targets.
    Destination* addDestination(std::int32_t id, std::size_t target) {
        auto* destination = new Destination(&assignment(id), targets[target]);
        assignment(id).insertDestination(destination, assignment(id).destinations().size());
        return destination;
    }
    unsigned int variationBits() { return property<unsigned int>(SoundModule::variationFlagsId)->getValue(); }
    // Storing a value or marking a slot unused does not change the managers' flags. Tests call
    // this after editing snapshots so that the flags catch up, one variation at a time.
    void updateAllFlags() {
        for (std::int32_t n = 0; n < 8; ++n)
            module->updateVariationFlags(n);
    }
    Parameter<float>* morph(std::uint32_t id) {
        return dynamic_cast<Parameter<float>*>(parameters().findParameter(id));
    }
    // The size is the enum's number, as in the morph cases: 0 is 2 x 1, 2 is 8 x 1, 3 is 2 X 2 and
    // 4 is 4 X 2. A failed assertion leaves this helper but not the calling test.
    void setGridSize(std::int32_t size) {
        using Size = PUBLIC::SOUND_MODULE_PROPERTIES::VARIATION::eVariationGridSize;
        auto* grid = property<Size>(1001200);
        ASSERT_NE(grid, nullptr);
        grid->setValue(static_cast<Size>(size), eThreadImmediate);
    }
    // Fills the entries from the front and counts them. There is no check against the capacity of
    // entries, so callers pass short lists.
    static MorphWeights weightsOf(std::vector<std::pair<std::int32_t, float>> pairs) {
        MorphWeights w;
        for (const auto& pair : pairs)
            w.entries[static_cast<std::size_t>(w.count++)] = pair;
        return w;
    }
    // Entries from count onwards hold nothing meaningful, so just the first count of them are
    // compared.
    static std::vector<std::pair<std::int32_t, float>> pairsOf(const MorphWeights& w) {
        return {w.entries.begin(), w.entries.begin() + w.count};
    }

    // Members are destroyed in reverse order, so the descriptor outlives the target owner whose
    // parameters were built on it, and the engine outlives the owner linked to it.
    FloatVariablePropertiesMinMaxDef targetDescriptor{0.0f, 1.0f, 0.7f};
    TESTING::EngineScope scope;
    TESTING::TestOwner targetOwner;
    std::vector<SimpleParameter<float>*> targets;
    ControllerPage* page = nullptr;
};

TEST_F(SnapshotFixture, EverySnapshotSetStartsEmptyUnderItsOwner) {
    Destination* d = addDestination(0, 0);
    ControllerAssignment& a = assignment(0);
    EXPECT_EQ(d->variation().sectionKind(), eSectionVariationSet);
    EXPECT_EQ(d->performancePreset().sectionKind(), eSectionPerformancePresetSet);
    EXPECT_EQ(d->variation().parentSection(), static_cast<TreePathSection*>(d));
    // The assignment is taken to its path section by way of ParameterBase, which names the base
    // subobject that the set has as its parent.
    EXPECT_EQ(a.variation().parentSection(), static_cast<TreePathSection*>(static_cast<ParameterBase*>(&a)));
    EXPECT_EQ(a.performancePreset().slotCount, 128u);
    for (std::int32_t n = 0; n < 128; ++n) {
        EXPECT_FALSE(d->performancePreset().used(n));
        EXPECT_FALSE(a.performancePreset().used(n));
    }
    // The variations are 0 to 7, so 8 is the first index outside; asking for it answers false.
    EXPECT_FALSE(d->variation().used(8)); // outside the set
    EXPECT_TRUE(a.variationManager().enabled());
    EXPECT_TRUE(module->presetManager().enabled());
}

TEST_F(SnapshotFixture, RecallSetsStoredDestinationsAndAssignmentsOfSeveralDestinations) {
    Destination* stored = addDestination(0, 0);
    stored->variation().store(3, 0.25f);
    // One destination: the assignment's own slot is not used.
    addDestination(1, 1);
    assignment(1).variation().store(3, 0.9f);
    // Two destinations: the own slot, clamped, becomes the value and is announced.
    addDestination(2, 2);
    addDestination(2, 3);
    // 1.7 lies above the range, so the recall below has to give 1.0.
    assignment(2).variation().store(3, 1.7f);
    RecordingSubscriber seen;
    assignment(2).subscribe(&seen, 0);

    module->recallVariation(4, eThreadImmediate); // used nowhere
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.7f);
    EXPECT_TRUE(seen.messages().empty());

    module->recallVariation(3, eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.25f);
    EXPECT_FLOAT_EQ(stored->last(), 0.25f);
    // 0.5 is the value the assignment had before; the 0.9 in its own slot is passed over. Its
    // destination stored nothing for variation 3, so target 1 stays at 0.7 too.
    EXPECT_FLOAT_EQ(assignment(1).ParameterValue<float>::getValue(), 0.5f);
    EXPECT_FLOAT_EQ(targets[1]->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(assignment(2).ParameterValue<float>::getValue(), 1.0f);
    EXPECT_FLOAT_EQ(assignment(2).lastApplied(), 1.0f);
    EXPECT_NE(std::find(seen.messages().begin(), seen.messages().end(), eMessageValueChanged),
              seen.messages().end());
    // Its destinations are not driven by the recalled value.
    EXPECT_FLOAT_EQ(targets[2]->getValue(), 0.7f);
    assignment(2).unsubscribe(&seen);
}

TEST_F(SnapshotFixture, DisabledManagersAndTriggerTargetsAreLeftOut) {
    struct Case {
        const char* what;
        std::function<void()> disable;
    };
    // The first three rows switch off one level each between the module and the destination. The
    // last leaves the managers on and marks the target itself.
    const Case cases[] = {
        {"container", [this] { module->container(0)->variationManager().setEnabled(false); }},
        {"page", [this] { page->variationManager().setEnabled(false); }},
        {"assignment", [this] { assignment(0).variationManager().setEnabled(false); }},
        {"trigger target", [this] { targets[0]->ParameterBase::setFlag(eVariableTriggered); }},
    };
    Destination* d = addDestination(0, 0);
    d->variation().store(2, 0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.disable();
        module->recallVariation(2, eThreadImmediate);
        // With a weight of 1 the blend would give the same 0.1 as the recall, so one check on the
        // target covers both ways in.
        module->blendVariations(weightsOf({{2, 1.0f}}), eThreadImmediate);
        EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.7f);
        // Everything is put back after each row, so that a row has a single cause for leaving the
        // target alone.
        module->container(0)->variationManager().setEnabled(true);
        page->variationManager().setEnabled(true);
        assignment(0).variationManager().setEnabled(true);
        targets[0]->ParameterBase::clearFlag(eVariableTriggered);
    }
    // The counter-check: with everything enabled the same snapshot does reach the target, so the
    // rows above did not pass for want of a usable value.
    module->recallVariation(2, eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.1f);
}

TEST_F(SnapshotFixture, PresetsRecallAndBlendOnlyWhileTheModuleTakesPart) {
    Destination* d = addDestination(0, 0);
    d->performancePreset().store(100, 0.4f);
    d->performancePreset().store(101, 0.8f);
    module->presetManager().setEnabled(false);
    module->recallPerformancePreset(100, eThreadImmediate);
    module->blendPerformancePresets(weightsOf({{100, 1.0f}}), eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.7f);
    module->presetManager().setEnabled(true);
    module->recallPerformancePreset(100, eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.4f);
    // 0.25 * 0.4 + 0.75 * 0.8 = 0.7. This happens to equal the target's default, but the recall
    // just before had moved it to 0.4, so the blend did set it.
    module->blendPerformancePresets(weightsOf({{100, 0.25f}, {101, 0.75f}}), eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.7f);

    module->updatePresetFlags(101);
    EXPECT_TRUE(module->presetManager().flag(101));
    EXPECT_TRUE(page->presetManager().flag(101));
    d->performancePreset().setUsed(101, false);
    // The flag is recomputed from the destinations: with slot 101 unused everywhere, it falls at
    // the container and the module alike.
    module->updatePresetFlags(101);
    EXPECT_FALSE(module->presetManager().flag(101));
    EXPECT_FALSE(module->container(0)->presetManager().flag(101));
}

TEST_F(SnapshotFixture, BlendDividesByTheWeightsOfUsedSlotsAndLeavesButtons) {
    Destination* knob = addDestination(0, 0);
    knob->variation().store(0, 0.2f);
    Destination* button = addDestination(8, 1);
    button->variation().store(0, 0.9f);
    addDestination(9, 2);
    addDestination(9, 3);
    assignment(9).variation().store(0, 0.9f);
    // Two destinations: the blended own value is the knob's value.
    addDestination(3, 2);
    addDestination(3, 3);
    assignment(3).variation().store(0, 0.3f);
    assignment(3).variation().store(1, 0.5f);

    // The knob holds a value for variation 0 alone, so 0.5 * 0.2 is divided by 0.5 and gives 0.2;
    // without the division it would be 0.1. Assignment 3 holds both: 0.5 * 0.3 + 0.5 * 0.5 = 0.4,
    // over a weight of 1. Assignments 8 and 9 are buttons and keep their values.
    module->blendVariations(weightsOf({{0, 0.5f}, {1, 0.5f}}), eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(knob->last(), 0.2f);
    EXPECT_FLOAT_EQ(targets[1]->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(assignment(9).ParameterValue<float>::getValue(), 0.0f);
    EXPECT_FLOAT_EQ(assignment(3).ParameterValue<float>::getValue(), 0.4f);
    // No used slot among the weights: nothing moves.
    module->blendVariations(weightsOf({{5, 1.0f}}), eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.2f);
}

TEST_F(SnapshotFixture, FlagsFollowTheLastUsedSlotUpToTheModule) {
    Destination* first = addDestination(0, 0);
    Destination* second = addDestination(15, 1);
    first->variation().store(6, 0.5f);
    second->variation().store(6, 0.6f);
    second->variation().store(1, 0.6f);
    updateAllFlags();
    // Variation 6 is held by two assignments and variation 1 by one, giving 64 + 2 = 66.
    EXPECT_EQ(variationBits(), (1u << 6) | (1u << 1));
    EXPECT_TRUE(assignment(15).variationManager().flag(1));
    EXPECT_TRUE(page->variationManager().flag(6));
    EXPECT_TRUE(module->container(0)->variationManager().flag(6));

    first->variation().setUsed(6, false);
    module->updateVariationFlags(6);
    EXPECT_EQ(variationBits(), (1u << 6) | (1u << 1)); // still used by the button
    second->variation().setUsed(6, false);
    EXPECT_EQ(variationBits(), (1u << 6) | (1u << 1)); // until the next update
    module->updateVariationFlags(6);
    EXPECT_EQ(variationBits(), 1u << 1);
    EXPECT_FALSE(page->variationManager().flag(6));

    // A disabled manager holds no flags and passes none up.
    page->variationManager().setEnabled(false);
    // The second destination still holds variation 1, so the bit disappears solely because the
    // page between it and the module is disabled.
    module->updateVariationFlags(1);
    EXPECT_EQ(variationBits(), 0u);
}

TEST_F(SnapshotFixture, ReadingAPageRecomputesItsVariationFlagsFromItsAssignments) {
    MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
    // A destination on a parameter of the module itself (so that it is stored) holding variation 2.
    auto* gain = dynamic_cast<Parameter<float>*>(parameters().findParameter(GP::fourCC("gain")));
    ASSERT_NE(gain, nullptr);
    auto* destination = new Destination(&assignment(4), gain);
    assignment(4).insertDestination(destination, 0);
    destination->variation().store(2, 0.5f);
    page->write(stream, 2);
    stream.memoryStorage.seek64(0, 0);
    // Two flags that no stored value supports, one on the page and one on an assignment. If the
    // read merely added to the existing flags, 5 or 6 would still be set afterwards.
    page->variationManager().setFlag(5, true);
    assignment(4).variationManager().setFlag(6, true);
    ASSERT_TRUE(page->read(stream, 2));
    // One destination, not two: reading replaces the list. The new entry is fetched from the
    // assignment, and the pointer from before the read is not used again. Its target is found
    // again through the stored path.
    ASSERT_EQ(assignment(4).destinations().size(), 1u);
    EXPECT_EQ(assignment(4).destinations()[0]->target(), gain);
    for (std::int32_t n = 0; n < 8; ++n)
        EXPECT_EQ(page->variationManager().flag(n), n == 2) << n;
}

TEST_F(SnapshotFixture, TheMorphPositionWeighsTheVariationsHoldingValues) {
    Destination* d = addDestination(0, 0);
    struct Case {
        const char* what;
        std::vector<std::int32_t> holding;
        std::int32_t grid;
        float x, y;
        std::vector<std::pair<std::int32_t, float>> weights;
    };
    // In the "only 1" row the position gives half the weight to each end, but 0 holds nothing, so
    // 1 is raised to the full weight. On a 4 X 2 grid the lower right corner is column 3 of row 1,
    // which is variation 4 + 3 = 7.
    const Case cases[] = {
        {"2 x 1, both ends", {0, 1}, 0, 0.5f, 0.0f, {{0, 0.5f}, {1, 0.5f}}},
        {"2 x 1, only 1", {1}, 0, 0.5f, 0.0f, {{1, 1.0f}}},
        {"2 x 1, none", {}, 0, 0.5f, 0.0f, {}},
        {"8 x 1 at the end", {6, 7}, 2, 1.0f, 0.0f, {{7, 1.0f}}},
        {"2 X 2, second row", {0, 1, 2, 3}, 3, 0.5f, 0.5f, {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}}},
        {"4 X 2, lower right", {3, 7}, 4, 1.0f, 1.0f, {{7, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t n = 0; n < 8; ++n) {
            // Clears what the previous case left, so that just the variations in holding are used.
            d->variation().setUsed(n, false);
            for (std::int32_t h : c.holding)
                if (h == n) d->variation().store(n, 0.1f * static_cast<float>(n));
        }
        updateAllFlags();
        setGridSize(c.grid);
        // Moving away and back runs the morph at the position of the case.
        morph(SoundModule::morphYId)->setValue(c.y == 0.0f ? 0.5f : 0.0f, eThreadImmediate);
        morph(SoundModule::morphXId)->setValue(c.x == 0.0f ? 0.5f : 0.0f, eThreadImmediate);
        morph(SoundModule::morphYId)->setValue(c.y, eThreadImmediate);
        morph(SoundModule::morphXId)->setValue(c.x, eThreadImmediate);
        const auto got = pairsOf(module->morphWeights());
        // Must be fatal, since the loop below indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.weights.size());
        float expected = 0.0f;
        for (std::size_t j = 0; j < got.size(); ++j) {
            EXPECT_EQ(got[j].first, c.weights[j].first);
            EXPECT_FLOAT_EQ(got[j].second, c.weights[j].second);
            // Variation n holds 0.1 * n, so the 2 X 2 row expects 0.25 * (0 + 0.1 + 0.2 + 0.3) =
            // 0.15.
            expected += c.weights[j].second * 0.1f * static_cast<float>(c.weights[j].first);
        }
        // Without weights nothing is blended and the target keeps a value from an earlier case, so
        // there is nothing to compare.
        if (!got.empty()) {
            EXPECT_NEAR(targets[0]->getValue(), expected, 1e-6f);
        }
    }
}

TEST_F(SnapshotFixture, SelectingAVariationRecallsItAndMovesTheMorphOntoIt) {
    Destination* d = addDestination(0, 0);
    d->variation().store(5, 0.35f);
    updateAllFlags();
    setGridSize(4); // "4 X 2"
    auto* recall = dynamic_cast<Parameter<int>*>(parameters().findParameter(SoundModule::variationRecallId));
    ASSERT_NE(recall, nullptr);

    module->setVariationLock(true);
    // Under the lock the selection neither recalls the values nor moves the morph position.
    recall->setValue(5, eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.7f);
    EXPECT_FLOAT_EQ(module->morphX(), 0.0f);
    module->setVariationLock(false);

    recall->setValue(4, eThreadImmediate); // holds no values
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.7f);

    // Variation 5 sits in column 1 of row 1 on the 4 X 2 grid, so x is 1 / (4 - 1) = 1/3 and y is
    // 1. Exactly on a cell, its weight is 1 and no neighbour takes part.
    recall->setValue(5, eThreadImmediate);
    EXPECT_EQ(module->selectedVariation(), 5);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.35f);
    EXPECT_FLOAT_EQ(module->morphX(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(module->morphY(), 1.0f);
    EXPECT_FLOAT_EQ(morph(SoundModule::morphXId)->getValue(), 1.0f / 3.0f);
    EXPECT_EQ(pairsOf(module->morphWeights()), (std::vector<std::pair<std::int32_t, float>>{{5, 1.0f}}));

    // Locked, a morph move computes the weights but blends nothing.
    d->variation().store(4, 0.05f);
    updateAllFlags();
    module->setVariationLock(true);
    // y is still 1, so x = 0 is column 0 of the second row, variation 4. The weights show it,
    // while the target stays at 0.35 instead of going to 0.05.
    morph(SoundModule::morphXId)->setValue(0.0f, eThreadImmediate);
    EXPECT_FLOAT_EQ(targets[0]->getValue(), 0.35f);
    EXPECT_EQ(pairsOf(module->morphWeights()), (std::vector<std::pair<std::int32_t, float>>{{4, 1.0f}}));
}

} // namespace
} // namespace OV::V2IMPORT
