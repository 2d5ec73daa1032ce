// The engine's performance presets manager: what its set-up builds, the recall parameter, the
// rows of preset slots and page entries, and its tear-down.
#include "SignalGraphTestSupport.h"
#include "VariableTestSupport.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/PerformancePresetSlot_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/model/ThroughputPin_V2IMPORT.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadImmediate;
using TESTING::RecordingSubscriber;

// The tests share no state: each one builds an engine and reaches the manager through it. Changes
// are made through parameters, properties and pages, and their effect is read from the published
// rows and from the messages a subscriber recorded.
class PresetsManagerFixture : public ::testing::Test {
protected:
    PerformancePresetsManager& manager() { return *scope.engine.presetsManager(); }
    // The rows a list announced as changed (message 16), in order.
    static std::vector<std::int64_t> changedRows(const RecordingSubscriber& seen) {
        // The cookie holds a row number only where the test's onReceive has written the message's
        // index into it. Without that step the subscription's own cookie would be listed.
        std::vector<std::int64_t> rows;
        for (const auto& r : seen.received)
            if (r.message == eMessageRowChanged) rows.push_back(static_cast<std::int64_t>(r.cookie));
        return rows;
    }

    // Members are built in this order and destroyed in reverse, so the owner thread is in place
    // before the engine starts and until it has gone.
    TESTING::OwnerThreadScope thread;
    TESTING::EngineScope scope;
};

TEST_F(PresetsManagerFixture, SetUpBuildsSlotsLayersAndEmptyPageRows) {
    ASSERT_NE(scope.engine.presetsManager(), nullptr);
    PerformancePresetsManager& m = manager();
    EXPECT_EQ(m.presetSlotCount(), 128u);
    EXPECT_EQ(m.presetList().size(), 128u);
    ASSERT_EQ(m.layers().size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(m.layers().entry(i), nullptr);
    ASSERT_EQ(m.pageList().size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
        // A row without a page is an empty name with a false flag, the same form a row returns to
        // when its page goes.
        EXPECT_EQ(m.pageList().row(i), (PerformancePresetsManager::PageRow{"", false}));
        EXPECT_EQ(m.page(i), nullptr);
    }
    EXPECT_EQ(m.pageContainer().state(), TOOLS::InitDeInitObjectBase::StateInitialised);
    // The maps start out as the identity where they are checked: 7 gives 7, and the last page
    // place, 63, gives 63.
    EXPECT_EQ(m.presetMap().outsideOf(7), 7);
    EXPECT_EQ(m.pageMap().insideOf(63), 63u);
    EXPECT_EQ(m.sectionKind(), eSectionPerformancePresetsManager);
    EXPECT_EQ(m.parentSection(), static_cast<TreePathSection*>(scope.engine.mainModule()));
    EXPECT_EQ(m.presetSlot(3)->sectionKind(), eSectionPerformancePresetSlot);
    // The lookup by kind and index has to end at the same object as direct access, because tree
    // paths find a preset slot in this way.
    EXPECT_EQ(m.childSection(eSectionPerformancePresetSlot, 3), m.presetSlot(3));

    // Its variables: the recall parameter; the recall settings, sixteen bank names and the
    // visible preset (no 19).
    EXPECT_NE(m.findParameter(2), nullptr);
    // Each id is tested both ways, so an unexpected property 19 fails as much as a missing one.
    // Ids 0 to 18 are 19 properties: sixteen bank names and three recall settings.
    for (std::uint32_t id = 0; id <= 20; ++id)
        EXPECT_EQ(m.findProperty(id) != nullptr, id != 19) << id;
    std::string name;
    m.findProperty(5)->getNameForLength(1024, name, false);
    EXPECT_EQ(name, "Bank Name");
    for (std::uint32_t id = 0; id <= 2; ++id)
        EXPECT_NE(m.presetSlot(0)->findProperty(id), nullptr) << id;
}

TEST_F(PresetsManagerFixture, RecallPresetBecomesTheVisiblePreset) {
    PerformancePresetsManager& m = manager();
    auto* recall = dynamic_cast<Parameter<unsigned int>*>(m.findParameter(2));
    auto* visible = dynamic_cast<Property<int>*>(m.findProperty(20));
    ASSERT_NE(recall, nullptr);
    ASSERT_NE(visible, nullptr);
    RecordingSubscriber seen;
    visible->subscribe(&seen, 0);
    // Setting the recall parameter to 5 sets the visible preset to the same zero-based number,
    // while the displayed text counts from one and reads 6.
    recall->setValue(5, eThreadImmediate);
    EXPECT_EQ(visible->getValue(), 5);
    // Mode 0 on the owner thread delivers at once.
    EXPECT_EQ(seen.messages(), std::vector<int>{eMessageValueChanged});
    std::string text;
    recall->getValueText(text, false);
    EXPECT_EQ(text, "6");
    // The subscriber is a local of the test and the property lives on with the engine, so it has
    // to be taken off before it goes out of scope.
    visible->unsubscribe(&seen);
}

TEST_F(PresetsManagerFixture, NameAndStoredFlagRefreshTheSlotsRowButTheCommentDoesNot) {
    PerformancePresetsManager& m = manager();
    PerformancePresetSlot* slot = m.presetSlot(7);
    RecordingSubscriber seen;
    // The recorder has already stored the message when this runs, so the last entry is the current
    // one. Its cookie is replaced by the row index, which is only at hand in the message data
    // during delivery.
    seen.onReceive = [&](std::uint64_t, int message, const MessageData* data) {
        if (message == eMessageRowChanged)
            seen.received.back().cookie = static_cast<std::uint64_t>(
                static_cast<const PerformancePresetsManager::PresetPublishingList::RowChangedData*>(data)
                    ->index);
    };
    // The accessor gives out a const list, but subscribing changes it, hence the cast.
    const_cast<PerformancePresetsManager::PresetPublishingList&>(m.presetList()).subscribe(&seen, 0);

    dynamic_cast<Property<std::string>*>(slot->findProperty(PerformancePresetSlot::nameId))
        ->setValue("Verse", eThreadImmediate);
    dynamic_cast<Property<bool>*>(slot->findProperty(PerformancePresetSlot::storedId))
        ->setValue(true, eThreadImmediate);
    dynamic_cast<Property<std::string>*>(slot->findProperty(PerformancePresetSlot::commentId))
        ->setValue("soft", eThreadImmediate);
    // The slot's row is looked up through the map and not taken to be 7, since the list is ordered
    // by outside numbers.
    const auto row = static_cast<std::int64_t>(m.presetMap().outsideOf(7));
    // Three values were set but only two rows announced, one for the name and one for the stored
    // flag.
    EXPECT_EQ(changedRows(seen), (std::vector<std::int64_t>{row, row}));
    EXPECT_EQ(m.presetList().row(static_cast<std::size_t>(row)),
              (PerformancePresetsManager::PresetRow{"Verse", true}));
    const_cast<PerformancePresetsManager::PresetPublishingList&>(m.presetList()).unsubscribe(&seen);
}

TEST_F(PresetsManagerFixture, APageEntryFollowsItsPageUntilThePageGoes) {
    PerformancePresetsManager& m = manager();
    // The page has no owner, and the text before the slash in its row is empty. It gets its engine
    // link before init, and its name before it is entered.
    ControllerPage page(nullptr, 0);
    page.setEngineLink(&scope.engine);
    page.init();
    page.setName("Drums");
    RecordingSubscriber seen;
    seen.onReceive = [&](std::uint64_t, int message, const MessageData* data) {
        if (message == eMessageRowChanged)
            seen.received.back().cookie = static_cast<std::uint64_t>(
                static_cast<const PerformancePresetsManager::ControllerPagesPublishingList::RowChangedData*>(
                    data)
                    ->index);
    };
    const_cast<PerformancePresetsManager::ControllerPagesPublishingList&>(m.pageList()).subscribe(&seen, 0);

    m.setPage(12, &page);
    EXPECT_EQ(m.pageList().row(12), (PerformancePresetsManager::PageRow{" / Drums", true}));
    page.setName("Bass");
    EXPECT_EQ(m.pageList().row(12), (PerformancePresetsManager::PageRow{" / Bass", true}));
    // The page's own deinit empties the entry, without a call to setPage. That makes the third
    // message for row 12, after the entry and the renaming.
    page.deinit();
    EXPECT_EQ(m.page(12), nullptr);
    EXPECT_EQ(m.pageList().row(12), (PerformancePresetsManager::PageRow{"", false}));
    EXPECT_EQ(changedRows(seen), (std::vector<std::int64_t>{12, 12, 12}));
    const_cast<PerformancePresetsManager::ControllerPagesPublishingList&>(m.pageList()).unsubscribe(&seen);
}

TEST_F(PresetsManagerFixture, DeinitLeavesEveryPartDeinitialised) {
    // A manager of its own, apart from the engine's, so that the test can take it down and still
    // read its parts afterwards.
    PerformancePresetsManager m;
    m.setUp(&scope.engine);
    ControllerPage page(nullptr, 0);
    page.setEngineLink(&scope.engine);
    page.init();
    m.setPage(0, &page);
    // The manager goes before the page here, so it has to end its subscription itself. Otherwise
    // the page, which lives longer, would keep a subscriber that is already down.
    m.deinit();
    using State = TOOLS::InitDeInitObjectBase;
    EXPECT_EQ(m.presetSlotCount(), 0u);
    EXPECT_EQ(m.pageContainer().state(), State::StateDeinitialising);
    EXPECT_EQ(m.page(0), nullptr);
    EXPECT_FALSE(page.isSubscribed(&m));
    EXPECT_EQ(m.presetList().state(), State::StateDeinitialising);
    EXPECT_EQ(m.pageList().state(), State::StateDeinitialising);
    EXPECT_EQ(m.layers().state(), State::StateDeinitialising);
    // Several bases carry a state of their own, and each cast picks the one to read. All of them
    // have to have been taken down, not just the first.
    EXPECT_EQ(static_cast<const ParameterOwner&>(m).state(), State::StateDeinitialising);
    EXPECT_EQ(static_cast<const PropertyOwner&>(m).state(), State::StateDeinitialising);
    EXPECT_EQ(static_cast<const Publisher&>(m).state(), State::StateDeinitialising);
    page.deinit();
}

// A layer with MIDI pins on both sides of its inside view, wired to modules in its slots.
class LayerPathsFixture : public TESTING::GraphFixture {
protected:
    void SetUp() override {
        // The base builds the structure, so it comes first. Afterwards the layer has two MIDI pins
        // on each side, and `a` stands in a slot before `b`.
        GraphFixture::SetUp();
        createPathRegistry();
        structure->resizePins(1, 1, 2, 2);
        a = addSlot(new TESTING::TestModule);
        b = addSlot(new TESTING::TestModule);
        ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    }
    void TearDown() override {
        // The reverse of the set-up: the graph goes while the path registry still exists.
        GraphFixture::TearDown();
        destroyPathRegistry();
    }
    // Paths are turned back into the sections they lead to, starting from the layer, so a test can
    // compare them with the pins themselves. The graph has to be intact when this is called.
    std::vector<TreePathSection*> resolved(const std::vector<TreePathNode*>& paths) {
        std::vector<TreePathSection*> sections;
        for (TreePathNode* path : paths)
            sections.push_back(TreePath::resolve(structure, path));
        return sections;
    }
    // Writes the count and then the names, and goes back to the start so that the reader begins at
    // the count.
    void writePorts(const std::vector<std::string>& names) {
        stream.writeUInt32(static_cast<std::uint32_t>(names.size()));
        for (const std::string& name : names)
            stream.writeWideString(name);
        stream.memoryStorage.seek64(0, 0);
    }

    TESTING::EngineScope scope;
    SlotBase* a = nullptr;
    SlotBase* b = nullptr;
    GP::MemoryStream stream;
    std::vector<std::vector<TreePathNode*>> lists;
    std::map<std::int32_t, std::int32_t> map;
};

TEST_F(LayerPathsFixture, OutputPinsGiveThePathsTheirWiresReachAndLoseTheWires) {
    OutputPin* out = structure->inside().midiOutput(0);
    // `b` is wired before `a` on purpose: the paths must follow the order of the wires, not the
    // order of the slots.
    ASSERT_TRUE(b->outside().midiInput(0)->connect(out));
    ASSERT_TRUE(a->outside().midiInput(0)->connect(out));
    writePorts({"Port A", "Port B"});
    // An old entry that the call has to overwrite: both ports end at -1 and the 7 is gone.
    map[1] = 7;
    // The last argument picks the side: true goes through the inside view's output pins, false
    // through its input pins. There is one list per pin, empty for a pin without wires.
    scope.engine.presetsManager()->collectLayerPaths(structure, stream, lists, map, true);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(resolved(lists[0]),
              (std::vector<TreePathSection*>{b->outside().midiInput(0), a->outside().midiInput(0)}));
    EXPECT_TRUE(lists[1].empty());
    EXPECT_TRUE(out->wires().empty());
    EXPECT_TRUE(a->outside().midiInput(0)->wires().empty());
    EXPECT_EQ(map, (std::map<std::int32_t, std::int32_t>{{0, -1}, {1, -1}}));
    EXPECT_FALSE(stream.hasFailed());
}

TEST_F(LayerPathsFixture, InputPinsGiveTheirSourcesAndLoseTheirWires) {
    // The second pin is used and the first left unwired, so the result shows that a path goes into
    // the list with its pin's number.
    InputPin* in = structure->inside().midiInput(1);
    ASSERT_TRUE(in->connect(a->outside().midiOutput(0)));
    // A count of zero with no names after it, so no port is entered in the map.
    writePorts({});
    scope.engine.presetsManager()->collectLayerPaths(structure, stream, lists, map, false);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_TRUE(lists[0].empty());
    EXPECT_EQ(resolved(lists[1]), (std::vector<TreePathSection*>{a->outside().midiOutput(0)}));
    EXPECT_TRUE(in->wires().empty());
    EXPECT_TRUE(map.empty());
}

// A module that is also a sound module, the kind a layer can hold. Both halves have to be attached
// and taken down together, and each can be reached from the object through its accessor.
class LayerModule : public Module, public SoundModule {
public:
    void attach(ThroughputLayer* parentSlot) override {
        // The sound module half learns its module before the slot attaches it.
        attachModule(this);
        Module::attach(parentSlot);
    }
    void deinit() override {
        // The sound module half goes down first, while the module half is still intact.
        SoundModule::deinit();
        Module::deinit();
    }
    Module* module() override { return this; }
    SoundModule* soundModule() override { return this; }
};

TEST_F(LayerPathsFixture, ALayerWhoseSoundModuleGoesIsEmptied) {
    auto* module = new LayerModule;
    // Index 99 lies past the end, so the slot is appended, and the index returned by the call is
    // the one to use. The structure takes the module with the slot, and the test does not delete
    // it.
    SlotBase* held = structure->slotAt(structure->insertSlot(99, nullptr, eSlotOrdinary, module));
    ASSERT_NE(held, nullptr);
    PerformancePresetsManager& m = *scope.engine.presetsManager();
    // The same module sits in two layers, so its going must empty both entries and not stop at the
    // first.
    m.setLayer(2, module);
    m.setLayer(5, module);
    EXPECT_EQ(m.layers().entry(2), module);
    structure->removeSlot(structure->childCount() - 1);
    EXPECT_EQ(m.layers().entry(2), nullptr);
    EXPECT_EQ(m.layers().entry(5), nullptr);
    // Entries are emptied in place and not erased, so the other layers keep their numbers.
    EXPECT_EQ(m.layers().size(), 16u);
}

} // namespace
} // namespace OV::V2IMPORT
