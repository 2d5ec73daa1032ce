// Small graphs for the signal-graph tests: modules with chosen pin counts, a rack module holding a
// plain structure, and queries on who feeds a pin.
#pragma once

#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"
#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::V2IMPORT::TESTING {

struct PinCounts {
    std::size_t audioIn = 1, audioOut = 1, midiIn = 1, midiOut = 1;
};

class TestModule : public DESC::Module {
public:
    explicit TestModule(PinCounts counts = {}, std::string name = {})
        : counts_(counts), name_(std::move(name)) {}
    void attach(DESC::ThroughputLayer* parentSlot) override {
        Module::attach(parentSlot);
        resizePins(counts_.audioIn, counts_.audioOut, counts_.midiIn, counts_.midiOut);
        if (!name_.empty()) setName(name_);
    }

private:
    PinCounts counts_;
    std::string name_;
};

class TestRack : public DESC::StructureModule {
protected:
    DESC::Structure* createStructure() override { return new DESC::Structure; }
};

// The owner thread and a rack at the top of the graph, released at the end.
class GraphFixture : public ::testing::Test {
protected:
    void SetUp() override {
        rack = new TestRack;
        rack->setObjectRecord(2, OV::GP::fourCC("rack"), OV::GP::fourCC("grup"), "Rack");
        rack->attach(nullptr);
        rack->build();
        structure = rack->structure();
    }
    void TearDown() override { DESC::releaseGraphObject(rack); }

    // A kind-2 slot at the end, holding a new module when counts are given.
    DESC::SlotBase* addSlot(TestModule* module = nullptr) {
        const std::size_t index = structure->insertSlot(99, nullptr, DESC::eSlotOrdinary, module);
        return structure->slotAt(index);
    }

    OwnerThreadScope owner;
    TestRack* rack = nullptr;
    DESC::Structure* structure = nullptr;
};

// The single source feeding pin, null when it has none (or more than one).
inline DESC::OutputPin* feeder(DESC::InputPin* pin) {
    return pin && pin->wires().size() == 1 ? pin->wires().front()->source() : nullptr;
}

} // namespace OV::V2IMPORT::TESTING
