// The importer's start-up and shutdown.
#include "importer/model/ImportEngine_V2IMPORT.h"

#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "platform/threads/ThreadControl.h"

#include <mutex>

namespace OV::V2IMPORT {

namespace DESC {
// Two atomic pointers hold heap-allocated handles, and each handle in turn points at an object of
// the engine graph. A non-null importEngine marks a running importer: start-up refuses when it is
// set, and shutdown does nothing when it is not. The path registry and the owner thread are set
// before the graph is built and dropped after it is gone, so they span its whole life.
std::atomic<EAL::Engine*> importEngine{nullptr};
std::atomic<EAL::Slot*> defaultSlot{nullptr};
} // namespace DESC

bool initImportEngine() {
    using namespace DESC;
    // A second start would orphan the running graph and its handles.
    if (importEngine.load(std::memory_order_acquire)) return false;
    createPathRegistry();
    ownerThreadId.store(static_cast<std::int32_t>(PLATFORM::currentThreadHandle()),
                        std::memory_order_release);
    std::lock_guard<std::recursive_mutex> lock(importerMutex);
    auto* engineHandle = new EAL::Engine;
    engineHandle->setObject(new Engine(nullptr));
    // Stored before setUp runs, so code reached from setUp can already find the engine through the
    // handle.
    importEngine.store(engineHandle, std::memory_order_release);
    engineHandle->object()->setUp();
    auto* slotHandle = new EAL::Slot;
    defaultSlot.store(slotHandle, std::memory_order_release);
    if (Engine* engine = engineHandle->object())
        slotHandle->setObject(engine->createDefaultSlot(true, true).second);
    // False here still leaves the engine and both handles in place, so another start is refused
    // until shutdownImportEngine has run.
    return slotHandle->object() != nullptr;
}

void shutdownImportEngine() {
    using namespace DESC;
    EAL::Engine* engineHandle = importEngine.load(std::memory_order_acquire);
    if (!engineHandle) return;
    {
        std::lock_guard<std::recursive_mutex> lock(importerMutex);
        // The slot belongs to the graph: only its handle goes.
        delete defaultSlot.exchange(nullptr);
        if (Engine* engine = engineHandle->object()) {
            engine->deinit();
            delete engine;
            engineHandle->setObject(nullptr);
        }
        delete importEngine.exchange(nullptr);
    }
    destroyPathRegistry();
    ownerThreadId.store(0, std::memory_order_release);
}

} // namespace OV::V2IMPORT
