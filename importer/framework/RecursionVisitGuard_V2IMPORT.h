// Made when a recursive walk enters an object, right after the walk set its visiting bit; when the
// walk leaves the object, normally or by an exception, the object is marked done and no longer
// visiting. Owner-thread only, like the walk.
#pragma once

#include "importer/framework/FlagOwner_V2IMPORT.h"
#include "importer/framework/RecursionStates_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

class RecursionVisitGuard {
public:
    explicit RecursionVisitGuard(TOOLS::FlagOwner<eRecursionStates>& object) : object_(&object) {}
    RecursionVisitGuard(const RecursionVisitGuard&) = delete;
    RecursionVisitGuard& operator=(const RecursionVisitGuard&) = delete;
    ~RecursionVisitGuard() {
        object_->setFlag(eRecursionDone);
        object_->clearFlag(eRecursionVisiting);
    }

private:
    TOOLS::FlagOwner<eRecursionStates>* object_;
};

} // namespace OV::V2IMPORT::DESC
