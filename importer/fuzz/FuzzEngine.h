// What the importer's fuzz entries share: the calling thread as the importer's owner thread, and an
// engine set up once for many inputs. Owner thread: the calling one.
#pragma once

#include "gp/MemoryStream_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "platform/threads/ThreadControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

// The mixer in the engine's first slot; null when there is none.
inline V2IMPORT::DESC::MixerModule* engineMixer(V2IMPORT::DESC::Engine& engine) {
    V2IMPORT::DESC::SlotBase* slot = engine.mainModule()->structure()->slotAt(0);
    return slot ? dynamic_cast<V2IMPORT::DESC::MixerModule*>(slot->module()) : nullptr;
}

// The engine's own mixer reads the bytes as a performance (its presets too); any answer outside the
// load results ends the process. What it made stays until the engine is replaced.
inline void loadIntoEngineMixer(const uint8_t* data, size_t size) {
    V2IMPORT::DESC::Engine& engine = sharedImportEngine();
    V2IMPORT::DESC::MixerModule* mixer = engineMixer(engine);
    if (!mixer) std::abort();
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
    const std::int32_t result = mixer->loadFromStream(source);
    if (result < V2IMPORT::eLoadRead || result > V2IMPORT::eLoadFailed) std::abort();
    engine.factory()->flushReleased(true);
}

} // namespace OV::FUZZ
