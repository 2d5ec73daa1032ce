// Owners for the variable, owner and path tests: a default publisher with no engine whose
// variables' releases are recorded, in id order, before they are destroyed.
#pragma once

#include "ImporterTestSupport.h"
#include "importer/framework/DefaultPublisher_V2IMPORT.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

class TestOwner : public DESC::DefaultPublisher {
public:
    void getDefaultName(std::string& text) const override { text = "Test Owner"; }
    DESC::Engine* engine() override { return nullptr; }
    DESC::TreePathSection* pathSection() override { return section; }

    DESC::TreePathSection* section = nullptr;
};

// Records the id of every released variable, then deinitialises and destroys it.
class ReleaseRecorder {
public:
    ReleaseRecorder() {
        DESC::VariableOwner::setReleaseFunction([this](DESC::VariableBase* variable) {
            released.push_back(variable->id());
            variable->markReleased();
            {
                std::lock_guard lock(DESC::importerMutex);
                variable->deinit();
            }
            delete variable;
        });
    }
    ~ReleaseRecorder() { DESC::VariableOwner::setReleaseFunction({}); }

    std::vector<std::uint32_t> released;
};

} // namespace OV::V2IMPORT::TESTING
