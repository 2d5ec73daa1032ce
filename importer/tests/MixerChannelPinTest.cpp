// A mixer channel's pins brought into step: the channel module and its slot take each other's
// further pins, the strip follows the module's inside, and every pair is wired view to view both
// ways, once however often it runs.
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/model/ImportEngine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using TESTING::feeder;
using Counts = std::array<std::size_t, 4>;

Counts countsOf(const ThroughputLayer& layer) {
    return {layer.audioInputs().count(), layer.audioOutputs().count(), layer.midiInputs().count(),
            layer.midiOutputs().count()};
}

PinListBase& list(ThroughputLayer& layer, std::size_t k) {
    PinListBase* lists[] = {&layer.audioInputs(), &layer.audioOutputs(), &layer.midiInputs(),
                            &layer.midiOutputs()};
    return *lists[k];
}

// Every pin of `inner` fed one to one from `outer` across the boundary between them, in the
// direction the views give: inputs from outside, outputs from inside.
void expectWiredBothWays(ThroughputLayerView& innerOutside, ThroughputLayerView& outerInside,
                         const Counts& counts) {
    for (std::size_t i = 0; i < counts[0]; ++i)
        EXPECT_EQ(feeder(innerOutside.audioInput(i)), outerInside.audioOutput(i)) << "audio in " << i;
    for (std::size_t i = 0; i < counts[1]; ++i)
        EXPECT_EQ(feeder(outerInside.audioInput(i)), innerOutside.audioOutput(i)) << "audio out " << i;
    for (std::size_t i = 0; i < counts[2]; ++i)
        EXPECT_EQ(feeder(innerOutside.midiInput(i)), outerInside.midiOutput(i)) << "MIDI in " << i;
    for (std::size_t i = 0; i < counts[3]; ++i)
        EXPECT_EQ(feeder(outerInside.midiInput(i)), innerOutside.midiOutput(i)) << "MIDI out " << i;
}

class ChannelPinFixture : public ::testing::Test {
protected:
    // A fresh engine with its one channel.
    void start() {
        ASSERT_TRUE(initImportEngine());
        Engine* engine = importEngine.load()->object();
        auto* mixer = dynamic_cast<MixerModule*>(engine->mainModule()->structure()->slotAt(0)->module());
        ASSERT_NE(mixer, nullptr);
        structure = mixer->mixerStructure();
        slot = structure->channelSlot(0);
        module = structure->channelModule(0);
        strip = structure->channelStructure(0);
        ASSERT_TRUE(slot && module && strip);
    }
    void TearDown() override { shutdownImportEngine(); }

    MixerStructure* structure = nullptr;
    MixerChannelSlot* slot = nullptr;
    MixerChannelModule* module = nullptr;
    MixerChannelStructure* strip = nullptr;
};

TEST_F(ChannelPinFixture, FurtherPinsOfAnyOfTheThreeReachTheOthers) {
    enum Layer { eSlot, eModule, eStrip };
    struct Case {
        const char* what;
        Layer grown;
        std::size_t list; // audio in, audio out, MIDI in, MIDI out
        std::size_t count;
        Counts slot, module, strip;
    };
    const Case cases[] = {
        {"as built", eSlot, 0, 1, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}},
        {"slot audio outputs", eSlot, 1, 3, {1, 3, 1, 0}, {1, 3, 1, 0}, {1, 3, 1, 1}},
        {"slot MIDI inputs", eSlot, 2, 2, {1, 1, 2, 0}, {1, 1, 2, 0}, {1, 1, 2, 1}},
        {"module audio inputs", eModule, 0, 3, {3, 1, 1, 0}, {3, 1, 1, 0}, {3, 1, 1, 1}},
        {"module MIDI outputs", eModule, 3, 2, {1, 1, 1, 2}, {1, 1, 1, 2}, {1, 1, 1, 2}},
        {"strip audio outputs", eStrip, 1, 2, {1, 2, 1, 0}, {1, 2, 1, 0}, {1, 2, 1, 1}},
        {"strip MIDI outputs", eStrip, 3, 3, {1, 1, 1, 3}, {1, 1, 1, 3}, {1, 1, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ThroughputLayer* grown = c.grown == eSlot     ? static_cast<ThroughputLayer*>(slot)
                                 : c.grown == eModule ? static_cast<ThroughputLayer*>(module)
                                                      : static_cast<ThroughputLayer*>(strip);
        if (list(*grown, c.list).count() < c.count) list(*grown, c.list).resize(c.count, grown);
        // Twice: the second run finds everything in step and wires nothing twice.
        module->synchronisePins();
        module->synchronisePins();
        EXPECT_EQ(countsOf(*slot), c.slot);
        EXPECT_EQ(countsOf(*module), c.module);
        EXPECT_EQ(countsOf(*strip), c.strip);
        expectWiredBothWays(module->outside(), slot->inside(), c.module);
        // The strip's own MIDI output only feeds the module where the module has one.
        Counts inner = c.strip;
        inner[3] = c.module[3];
        expectWiredBothWays(strip->outside(), module->inside(), inner);
        shutdownImportEngine();
    }
}

TEST_F(ChannelPinFixture, TheChannelStaysWiredIntoTheMixer) {
    start();
    slot->audioOutputs().resize(2, slot);
    module->synchronisePins();
    // The slot's outer side keeps its wires: the channel still feeds the mixer's sink.
    const std::vector<Wire*>& sink = structure->inside().audioInput(0)->wires();
    ASSERT_FALSE(sink.empty());
    EXPECT_EQ(sink.back()->source(), slot->outside().audioOutput(0));
    // Signal entering the strip still runs through its first stage.
    EXPECT_EQ(feeder(strip->slotAt(0)->outside().audioInput(0)), strip->inside().audioOutput(0));
}

} // namespace
} // namespace OV::V2IMPORT
