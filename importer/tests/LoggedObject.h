// A releasable object for the release and flush tests: it writes "deinit <name>" and
// "delete <name>" into a shared log and can run an action of the test inside its deinit.
#pragma once

#include "importer/framework/InitDeInitObject_V2IMPORT.h"

#include <functional>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

class LoggedObject : public TOOLS::InitDeInitObject<LoggedObject> {
public:
    LoggedObject(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
        init();
    }
    ~LoggedObject() override { log_.push_back("delete " + name_); }

    void deinit() override {
        log_.push_back("deinit " + name_);
        if (onDeinit) onDeinit();
        InitDeInitObject<LoggedObject>::deinit();
    }
    void markReleased() override { released = true; }

    std::function<void()> onDeinit;
    bool released = false;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

} // namespace OV::V2IMPORT::TESTING
