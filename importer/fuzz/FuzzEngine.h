// What the importer's fuzz entries share: the calling thread as the importer's owner thread, and an
// engine set up once for many inputs. Owner thread: the calling one.
#pragma once

#include "gp/MemoryStream_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/model/PerformancePresetSlot_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/tests/DocumentBuilder.h"
#include "platform/threads/ThreadControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
// the one in use stays reachable (no leak) when the process ends. A set-up and shut-down cost about
// 11 ms in the sanitizer tree, whatever the engine holds: at 64 uses they took a sixth of
// DocumentFuzz's replay (three uses an input). At 256 a replay whose inputs each build a whole mixer
// (Vesk1ConversionFuzz) peaks near 1 GB there.
inline V2IMPORT::DESC::Engine& sharedImportEngine() {
    constexpr int usesPerEngine = 256;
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

// A performance of two channels, "Bass" and the master "Lead" with a chorus insert, and a named
// performance preset, written as a mixer document ('vsnd') with its presets block: the seed that
// takes a reader through the channels' documents, their inserts and the presets. Built in an engine
// of its own, shut down before it returns.
inline std::vector<std::uint8_t> performanceSeed(std::int32_t byteOrder) {
    using namespace V2IMPORT;
    using namespace V2IMPORT::DESC;
    constexpr std::int32_t chorusTypeId = 18;
    Engine engine;
    engine.setUp();
    std::vector<std::uint8_t> out;
    if (engine.createDefaultSlot(true, true).second != nullptr) {
        MixerModule& mixer =
            *dynamic_cast<MixerModule*>(engine.mainModule()->structure()->slotAt(0)->module());
        MixerStructure& channels = *mixer.mixerStructure();
        channels.channelModule(0)->setName("Bass");
        const std::size_t lead = insertMixerChannel(channels, 1, eChannelAudioIn | eChannelAudioOut);
        channels.channelModule(lead)->setName("Lead");
        MixerChannelStructure& strip = *channels.channelStructure(lead);
        insertModuleSlot(strip, 0, chorusTypeId);
        strip.setUseAsMaster(true, AB::eThreadImmediate);
        if (auto* name = dynamic_cast<Property<std::string>*>(
                engine.presetsManager()->presetSlot(3)->findProperty(PerformancePresetSlot::nameId)))
            name->setValue("Verse", AB::eThreadImmediate);
        out = TESTING::mixerDocument(mixer, 317, byteOrder, false, engine.presetsManager());
    }
    engine.factory()->flushReleased(true);
    engine.deinit();
    return out;
}

} // namespace OV::FUZZ
