// The sound-module part of a module in a slot: its controller pages (reading the page chunk,
// names, the selected page across changes, the current page) and the variables it registers on
// its module.
#include "SignalGraphTestSupport.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <gtest/gtest.h>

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

// A module with a sound-module part and one standard parameter of its own ('gain', registered
// the standard way: flag 2, added, initialised, then 0x400). Its properties are the part's, by
// the modules' default property registration.
class TestSoundModule : public Module, public SoundModule {
public:
    void attach(ThroughputLayer* parentSlot) override {
        attachModule(this);
        Module::attach(parentSlot);
        resizePins(1, 1, 1, 1);
    }
    void deinit() override {
        SoundModule::deinit();
        Module::deinit();
    }
    Module* module() override { return this; }
    SoundModule* soundModule() override { return this; }

    std::vector<std::pair<float, AB::eThread>> gainSets;

protected:
    void registerParameters() override {
        Module::registerParameters();
        SoundModule::registerParameters();
        static const FloatVariablePropertiesMinMaxDef gain(0.0f, 1.0f, 0.5f);
        auto* parameter = new InParameterFinal<float>(
            gain, [this](float value, AB::eThread mode) { gainSets.emplace_back(value, mode); });
        parameter->setFlag(eVariableRegistered);
        parameter->setId(GP::fourCC("gain"));
        ParameterOwner::addVariable(parameter);
        parameter->initialise();
        parameter->setFlag(eVariableHookOnPostedSets);
    }
};

class SoundModuleFixture : public TESTING::GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        module = new TestSoundModule;
        slot = addModule(module);
    }
    SlotBase* addModule(Module* m) {
        return structure->slotAt(structure->insertSlot(99, nullptr, eSlotOrdinary, m));
    }
    ParameterOwner& parameters() { return *module; }
    PropertyOwner& properties() { return *module; }
    template <class T> Property<T>* property(std::uint32_t id) {
        return dynamic_cast<Property<T>*>(properties().findProperty(id));
    }
    // Pages named as given, inserted at the end of container k.
    void addPages(std::int32_t k, std::vector<std::string> names) {
        for (const std::string& name : names) {
            auto* page = new ControllerPage(module, k);
            module->insertPage(page, -1);
            page->setName(name);
        }
    }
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
    bypass->setValue(true, eThreadImmediate);
    EXPECT_TRUE(slot->isBypassed());
    slot->setBypass(false);
    EXPECT_FALSE(bypass->getValue()); // read from the slot
    // The slot's path step 'bYps' leads to the module's parameter until the module goes.
    EXPECT_EQ(slot->childSection(eSectionParameter, GP::fourCC("bYps")),
              static_cast<TreePathSection*>(bypass));
    slot->removeModule();
    EXPECT_EQ(slot->childSection(eSectionParameter, GP::fourCC("bYps")), nullptr);
}

TEST_F(SoundModuleFixture, AStandardParameterReachesItsSetterOnlyForPostedSets) {
    ASSERT_EQ(module->gainSets.size(), 1u); // the default, once at registration
    EXPECT_EQ(module->gainSets[0].second, eThreadImmediate);
    auto* gain = dynamic_cast<Parameter<float>*>(parameters().findParameter(GP::fourCC("gain")));
    gain->setValue(0.1f, eThreadCurrent);
    gain->setValue(0.2f, eThreadImmediate);
    EXPECT_EQ(module->gainSets.size(), 1u);
    gain->setValue(0.3f, eThreadPosted);
    ASSERT_EQ(module->gainSets.size(), 2u);
    EXPECT_FLOAT_EQ(module->gainSets[1].first, 0.3f);
    // The sound-module parameters do without 0x400.
    EXPECT_FALSE(parameters().findParameter(1001200)->hasFlag(eVariableHookOnPostedSets));
}

TEST_F(SoundModuleFixture, TwoModulesShareEachStaticDescriptor) {
    auto* second = new TestSoundModule;
    addModule(second);
    auto descriptorOf = [](ParameterOwner& owner) {
        return &dynamic_cast<Parameter<bool>*>(owner.findParameter(GP::fourCC("bYps")))->getDescriptor();
    };
    EXPECT_EQ(descriptorOf(*module), descriptorOf(*second));
    // The selected-page properties are on each module's own containers.
    auto* first = dynamic_cast<Property<int>*>(properties().findProperty(1001205));
    auto* other = dynamic_cast<Property<int>*>(static_cast<PropertyOwner&>(*second).findProperty(1001205));
    EXPECT_EQ(&first->getDescriptor(), static_cast<const VariablePropertiesBase<int>*>(module->container(0)));
    EXPECT_NE(&first->getDescriptor(), &other->getDescriptor());
}

TEST_F(SoundModuleFixture, TheDefaultPropertyRegistrationIsThePartsAndSoundInfoIsAnnounced) {
    const std::vector<std::uint32_t> ids = {1001200, 1001201, 1001203, 1001204, 1001205, 1001207,
                                            1001208, 1001209, 1001210, 1001211, 1001212};
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < properties().propertyCount(); ++i)
        found.push_back(properties().propertyAt(i)->id());
    EXPECT_EQ(found, ids);
    EXPECT_EQ(properties().findProperty(1001200)->flags() & 0x2002u, 0x2002u);
    EXPECT_TRUE(properties().findProperty(1001211)->hasFlag(eVariableTransient));
    EXPECT_TRUE(properties().findProperty(1001212)->hasFlag(eVariableTransient));
    property<bool>(1001201)->setValue(false, eThreadImmediate);
    property<unsigned int>(1001203)->setValue(0u, eThreadImmediate);
    module->setVariationFlag(3, true);
    EXPECT_EQ(property<unsigned int>(1001203)->getValue(), 8u);

    TESTING::RecordingSubscriber seen;
    static_cast<Module*>(module)->subscribe(&seen, 0);
    SND::SoundInfo info;
    info.name = "Warm Pad";
    module->setSoundInfo(info);
    EXPECT_EQ(module->soundInfo().name, "Warm Pad");
    EXPECT_EQ(seen.messages(), std::vector<int>{eMessageNameChanged});
    static_cast<Module*>(module)->unsubscribe(&seen);
}

TEST_F(SoundModuleFixture, PagesAreNamedByContainerAndPosition) {
    addPages(0, {"", "", ""});
    addPages(2, {"", ""});
    EXPECT_EQ(pageNames(0), (std::vector<std::string>{"User Page 1", "User Page 2", "User Page 3"}));
    EXPECT_EQ(pageNames(2), (std::vector<std::string>{"Page 1", "Page 2"}));
    ControllerPage standalone(nullptr, 0);
    std::string name;
    standalone.getDefaultName(name);
    EXPECT_EQ(name, "Page");
}

TEST_F(SoundModuleFixture, TheSelectedPageStaysSelectedWhenPagesMove) {
    addPages(0, {"A", "B", "C"});
    Property<int>* selected = property<int>(SoundModule::userPageSelectionId);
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
    EXPECT_EQ(module->container(0)->nameIndex().at("Drums").first, 3);

    // The selected page removed: the lowest index is selected.
    auto& pages = module->container(0)->pages();
    module->pagesWillChange(0);
    ControllerPage* removed = pages[2];
    pages.erase(pages.begin() + 2);
    removed->unsubscribe(module->container(0));
    releaseGraphObject(nullptr, static_cast<Publisher*>(removed));
    module->pagesDidChange(0);
    EXPECT_EQ(selected->getValue(), 0);

    // Fixed pages are chosen through 1001207 once user pages are not shown.
    property<bool>(SoundModule::showUserPagesId)->setValue(false, eThreadImmediate);
    property<int>(SoundModule::fixedPageSelectionId)->setValue(0, eThreadImmediate);
    EXPECT_FALSE(module->currentPage(page));
    EXPECT_EQ(page, nullptr);
}

// Page chunks written by a module's pages, read back into the same module.
class PageChunkFixture : public SoundModuleFixture {
protected:
    void SetUp() override {
        SoundModuleFixture::SetUp();
        ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
    }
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
    const Case cases[] = {
        {1, 0, false, true, {"a", "b"}, {}, {}}, {2, 2, false, true, {"a"}, {}, {}},
        {2, 3, false, true, {"a"}, {}, {}},      {2, 3, true, true, {"a"}, {"b"}, {"c", "d"}},
        {2, 5, false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        addPages(0, {"old"});
        stream.memoryStorage.seek64(0, 0);
        stream.writeUInt32(controllerPageOwnerChunkTag);
        stream.writeInt32(c.first);
        if (c.first != 1) stream.writeInt32(c.version);
        if (c.version <= 4) {
            writeContainer(c.c0, 0);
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
    const std::uint32_t chunkLength = static_cast<std::uint32_t>(stream.memoryStorage.tell64());
    rewind();
    EXPECT_TRUE(module->readPagesOrVesk1(stream, chunkLength));
    EXPECT_EQ(pageNames(0), std::vector<std::string>{"p"});

    struct Case {
        std::uint32_t marker, length, chunkLength;
        std::int64_t endsAt; // where the stream is left
    };
    const Case cases[] = {
        {0, 4, 12, 12},          // passed over
        {1, 0x04000000, 12, 12}, // its integers swapped: 4 bytes
        {0, 5, 12, 8},           // longer than the chunk: not read
        {0, 0, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        addPages(0, {"old"});
        stream.memoryStorage.seek64(0, 0);
        stream.writeUInt32(c.marker);
        stream.writeUInt32(c.length);
        stream.writeUInt32(0xdeadbeef);
        rewind();
        EXPECT_TRUE(module->readPagesOrVesk1(stream, c.chunkLength));
        EXPECT_TRUE(pageNames(0).empty());
        EXPECT_EQ(stream.memoryStorage.tell64(), c.endsAt);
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
    stream.writeUInt32(2);
    stream.writeUInt32(controllerPageChunkTag);
    stream.writeUInt32(7); // no such version
    rewind();
    EXPECT_FALSE(module->readPages(stream));
    EXPECT_EQ(module->container(0)->pages().size(), 1u);
}

} // namespace
} // namespace OV::V2IMPORT
