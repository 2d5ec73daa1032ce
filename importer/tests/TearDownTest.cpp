// The order in which the importer's families tear down: an output pin hands its wires back to the
// input pins that own them, a module lets go of its properties, then its parameters, then itself,
// and its page containers empty from their last page; the importer's shutdown after a converted
// first-version performance leaves no path node, no publisher and no leak.
#include "DocumentBuilder.h"
#include "SignalGraphTestSupport.h"
#include "Vesk1RecordWriter.h"

#include "gp/MemoryStream_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/ImportEngine_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using TESTING::GraphFixture;
using TESTING::PinCounts;
using TESTING::RecordingSubscriber;
using TESTING::TestModule;

using FamilyTearDown = GraphFixture;

// Every input fed by the output loses the wire from it when the output goes (the structure's own
// wires stay for the input's own tear-down).
TEST_F(FamilyTearDown, AnOutputPinHandsItsWiresBackToTheInputsThatOwnThem) {
    auto* source = new TestModule(PinCounts{0, 1, 0, 0});
    auto* first = new TestModule(PinCounts{1, 0, 0, 0});
    auto* second = new TestModule(PinCounts{1, 0, 0, 0});
    addSlot(source);
    addSlot(first);
    addSlot(second);
    OutputPin* output = source->outside().audioOutput(0);
    ASSERT_NE(output, nullptr);
    InputPin* inputs[] = {first->outside().audioInput(0), second->outside().audioInput(0)};
    auto fromOutput = [output](InputPin* input) {
        return std::count_if(input->wires().begin(), input->wires().end(),
                             [output](const Wire* wire) { return wire->source() == output; });
    };
    std::vector<std::size_t> before;
    for (InputPin* input : inputs) {
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(connectPins(*input, *output));
        ASSERT_EQ(fromOutput(input), 1);
        before.push_back(input->wires().size());
    }
    ASSERT_GE(output->wireCount(), 2u);
    RecordingSubscriber watcher;
    inputs[0]->subscribe(&watcher, 1);

    output->deinit();
    EXPECT_EQ(output->wireCount(), 0u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fromOutput(inputs[i]), 0) << i;
        EXPECT_EQ(inputs[i]->wires().size(), before[i] - 1) << i;
    }
    EXPECT_FALSE(watcher.received.empty()) << "the input announces the disconnection";
}

// A layer lets go of its pins list by list (audio inputs, audio outputs, MIDI inputs, MIDI
// outputs), each list from its first pair.
TEST_F(FamilyTearDown, ALayerReleasesItsPinListsInOrderEachFromItsFirstPair) {
    auto* module = new TestModule(PinCounts{2, 2, 2, 2});
    const std::size_t index = structure->insertSlot(99, nullptr, eSlotOrdinary, module);
    ThroughputLayerView& outside = module->outside();
    Publisher* pins[] = {outside.audioInput(0),  outside.audioInput(1), outside.audioOutput(0),
                         outside.audioOutput(1), outside.midiInput(0),  outside.midiInput(1),
                         outside.midiOutput(0),  outside.midiOutput(1)};
    std::vector<std::uint64_t> order;
    RecordingSubscriber watcher;
    watcher.onReceive = [&](std::uint64_t cookie, int message, const MessageData*) {
        if (message == eMessageDeinitializing) order.push_back(cookie);
    };
    for (std::uint64_t i = 0; i < std::size(pins); ++i) {
        ASSERT_NE(pins[i], nullptr) << i;
        pins[i]->subscribe(&watcher, i);
    }
    ASSERT_TRUE(structure->removeSlot(index));
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// A structure takes its slots out from the first to the last, each between its messages 9 and 10:
// the slot's module goes first, then the slot; the structure's own message 3 comes last.
TEST_F(FamilyTearDown, AStructureRemovesItsSlotsFromTheFirstModuleBeforeSlot) {
    constexpr std::uint64_t structureCookie = 100;
    std::vector<std::pair<std::uint64_t, int>> seen;
    RecordingSubscriber watcher;
    watcher.onReceive = [&](std::uint64_t cookie, int message, const MessageData*) {
        // The slots announce their own emptying too; only the structure's changes are followed.
        const bool change = message == eMessageBeforeRemove || message == eMessageAfterRemove;
        if (message == eMessageDeinitializing || (change && cookie == structureCookie))
            seen.emplace_back(cookie, message);
    };
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto* module = new TestModule;
        SlotBase* slot = addSlot(module);
        slot->subscribe(&watcher, i);
        module->subscribe(&watcher, 10 + i);
    }
    structure->subscribe(&watcher, structureCookie);

    releaseGraphObject(rack);
    rack = nullptr;
    std::vector<std::pair<std::uint64_t, int>> expected;
    for (std::uint64_t i = 0; i < 3; ++i) {
        expected.emplace_back(structureCookie, eMessageBeforeRemove);
        expected.emplace_back(10 + i, eMessageDeinitializing);
        expected.emplace_back(i, eMessageDeinitializing);
        expected.emplace_back(structureCookie, eMessageAfterRemove);
    }
    expected.emplace_back(structureCookie, eMessageDeinitializing);
    EXPECT_EQ(seen, expected);
}

// A MIDI sound module: its property part, its parameter part, then its own message 3, and only
// after that its pages, from the last to the first.
TEST_F(FamilyTearDown, AModuleLetsGoOfPropertiesParametersItselfThenItsPagesFromTheLast) {
    auto* module = new MIDI_ModifierSoundModule;
    const std::size_t index = structure->insertSlot(99, nullptr, eSlotOrdinary, module);
    PropertyBase* property = module->findProperty(SoundModule::userPageSelectionId);
    ParameterBase* parameter = module->findParameter(MIDI_ModifierModuleBase::curveId);
    ASSERT_NE(property, nullptr);
    ASSERT_NE(parameter, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(insertControllerPage(*module, 0), 0);
    const std::vector<ControllerPage*> pages = module->container(0)->pages();
    ASSERT_EQ(pages.size(), 3u);

    std::vector<std::string> order;
    RecordingSubscriber watcher;
    watcher.onReceive = [&](std::uint64_t cookie, int message, const MessageData*) {
        if (message != eMessageDeinitializing) return;
        const char* names[] = {"property", "parameter", "module", "page 0", "page 1", "page 2"};
        if (cookie < std::size(names)) order.emplace_back(names[cookie]);
    };
    property->subscribe(&watcher, 0);
    parameter->subscribe(&watcher, 1);
    module->subscribe(&watcher, 2);
    for (std::uint64_t p = 0; p < pages.size(); ++p)
        pages[p]->subscribe(&watcher, 3 + p);

    ASSERT_TRUE(structure->removeSlot(index));
    EXPECT_EQ(order,
              (std::vector<std::string>{"property", "parameter", "module", "page 2", "page 1", "page 0"}));
}

// A performance converted in the running importer (channels with MIDI parts, inserts, a nested
// sound, the sound's pages) and then the importer's shutdown: no global, no path node, no
// publisher and, under the leak checker, no allocation is left.
TEST(TearDownShutdown, AConvertedPerformanceLeavesNothingBehind) {
    using namespace TESTING;
    using namespace VESK1;
    TESTING::startXmlLayer();
    const std::int32_t publishers = livePublisherCount.load();
    ASSERT_TRUE(initImportEngine());
    {
        EAL::Engine* handle = importEngine.load();
        ASSERT_NE(handle, nullptr);
        auto* mixer =
            dynamic_cast<MixerModule*>(handle->object()->mainModule()->structure()->slotAt(0)->module());
        ASSERT_NE(mixer, nullptr);

        MixerFields inner;
        ChannelFields voice;
        voice.name = "Inner";
        voice.position = 0;
        voice.tail = Vesk1Bytes(false).str("").bytes();
        inner.mainOut = {{eSoundChannel, 0, channelRecord(false, voice)}};
        ChannelFields lead;
        lead.name = "Lead";
        lead.position = 0;
        lead.mainSlot = Vesk1Bytes(false)
                            .u32(2)
                            .raw(mixerRecord(false, inner))
                            .u32(GP::fourCC("XML "))
                            .u32(1)
                            .str(soundInfoXml("Nested"))
                            .bytes();
        lead.inserts[0] = Vesk1Bytes(false).u32(2).raw(internalEffect(false, 5010, "Hall", {0.5f})).bytes();
        DirectMidiFields midi;
        midi.tracks.resize(2);
        midi.numbers = {1, 2};
        midi.filter.switches[1] = 1;
        midi.modifier.curve = 6;
        lead.midiBlock = directMidi(false, midi);
        lead.tail = Vesk1Bytes(false).str("").bytes();
        ChannelFields master;
        master.name = "Master";
        master.position = 1;
        master.tail = busRecord(false, {});
        MixerFields m;
        m.mainOut = {{eSoundChannel, 0, channelRecord(false, lead)}};
        m.monitor2 = {{eMasterChannel, 0, channelRecord(false, master)}};
        m.pages = pageContainer(false, {"One", "Two"}, 22);
        const std::vector<std::uint8_t> bytes =
            firstVersionPerformanceDocument(mixerRecord(false, m), "Converted");
        GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        ASSERT_EQ(mixer->loadFromStream(stream), eLoadRead);
        ASSERT_EQ(mixer->mixerStructure()->channelCount(), 2u);
        ASSERT_EQ(mixer->container(0)->pages().size(), 2u);
        // Interned paths are nodes below the root until the shutdown.
        ASSERT_NE(makeTreePath(mixer->mixerStructure()->channelSlot(0), handle->object()->mainModule()),
                  nullptr);
        EXPECT_NE(registryRoot.load()->firstChild.load(), nullptr);
    }

    shutdownImportEngine();
    EXPECT_EQ(importEngine.load(), nullptr);
    EXPECT_EQ(defaultSlot.load(), nullptr);
    EXPECT_EQ(registryRoot.load(), nullptr);
    EXPECT_EQ(livePublisherCount.load(), publishers);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
} // namespace OV::V2IMPORT
