// Owners for the variable, owner and path tests: a default publisher that belongs to no engine
// (its variables are destroyed as they are released) or to a test engine (they are kept).
#pragma once

#include "ImporterTestSupport.h"
#include "importer/framework/DefaultPublisher_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

class TestOwner : public DESC::DefaultPublisher {
public:
    void getDefaultName(std::string& text) const override { text = "Test Owner"; }
    DESC::Engine* engine() override { return link; }
    DESC::TreePathSection* pathSection() override { return section; }

    DESC::TreePathSection* section = nullptr;
    DESC::Engine* link = nullptr;
};

// An engine set up for the scope: what owners linked to it release stays in its retired list
// until the scope ends, when the engine is deinitialised.
class EngineScope {
public:
    EngineScope() { engine.setUp(); }
    ~EngineScope() { engine.deinit(); }

    // The ids of the released variables, in release order.
    std::vector<std::uint32_t> releasedVariableIds() const {
        std::vector<std::uint32_t> ids;
        for (TOOLS::InitDeInitObjectBase* object : engine.factory()->retiredList())
            if (auto* variable = dynamic_cast<DESC::VariableBase*>(object)) ids.push_back(variable->id());
        return ids;
    }

    DESC::Engine engine;
};

} // namespace OV::V2IMPORT::TESTING
