// What the importer's fuzz entries share: the calling thread as the importer's owner thread, and an
// engine set up once for many inputs. Owner thread: the calling one.
#pragma once

#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "platform/threads/ThreadControl.h"

#include <cstdint>

namespace OV::FUZZ {

// The calling thread as the importer's owner thread for the scope.
class ImporterOwnerThread {
public:
    ImporterOwnerThread()
        : previous_(V2IMPORT::DESC::ownerThreadId.exchange(
              static_cast<std::int32_t>(PLATFORM::currentThreadHandle()))) {}
    ~ImporterOwnerThread() { V2IMPORT::DESC::ownerThreadId.store(previous_); }

private:
    std::int32_t previous_;
};

// An engine shared by many inputs: setting one up per input would cost more than the loads. The
// engine keeps what is released until it is shut down, so it is replaced after a number of uses;
// the one in use stays reachable (no leak) when the process ends.
inline V2IMPORT::DESC::Engine& sharedImportEngine() {
    constexpr int usesPerEngine = 64;
    static V2IMPORT::DESC::Engine* engine = nullptr;
    static int uses = 0;
    if (engine && ++uses >= usesPerEngine) {
        engine->deinit();
        delete engine;
        engine = nullptr;
    }
    if (!engine) {
        engine = new V2IMPORT::DESC::Engine;
        engine->setUp();
        uses = 0;
    }
    return *engine;
}

} // namespace OV::FUZZ
