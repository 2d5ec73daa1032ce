// Fuzz entry: arbitrary bytes loaded as an older host's document into a single sound (the external
// plug-in module) and into an internal effect, each a fresh module in a slot of a set-up engine,
// and as a performance into the engine's own mixer. Any crash, leak or unbounded allocation is a
// finding; every load must answer one of its five results. Seeds are the test builder's documents
// in both byte orders, raw and compressed, and a multi-sound performance with channels, an insert
// and presets (first-version performances have their own entry, as their conversion costs many
// times more per input). Owner thread: the calling one.
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/fuzz/FuzzEngine.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/tests/DocumentBuilder.h"
#include "platform/threads/ThreadControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace OV::FUZZ::DocumentFuzz {

namespace {

using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::DESC;

constexpr std::int32_t chorusTypeId = 18;

// A fresh module of the type in a new slot of the shared engine, removed and released after the
// load.
void loadInto(std::int32_t typeId, const uint8_t* data, size_t size) {
    Engine& engine = sharedImportEngine();
    Module* module = engine.factory()->create(typeId);
    SoundModule* sound = module ? module->soundModule() : nullptr;
    if (!sound) std::abort();
    Structure& structure = *engine.mainModule()->structure();
    const std::size_t slot = structure.insertSlot(99, nullptr, eSlotOrdinary, module);
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
    const std::int32_t result = sound->loadFromStream(source);
    if (result < eLoadRead || result > eLoadFailed) std::abort();
    structure.removeSlot(slot);
    engine.factory()->flushReleased(true);
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    TESTING::startXmlLayer();
    DESC::createPathRegistry();
    ImporterOwnerThread owner;
    loadInto(ExternalPlugInModule::factoryTypeId, data, size);
    loadInto(chorusTypeId, data, size);
    loadIntoEngineMixer(data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    TESTING::startXmlLayer();
    DESC::createPathRegistry();
    ImporterOwnerThread owner;
    std::vector<std::vector<uint8_t>> out;
    Engine& engine = sharedImportEngine();
    Structure& structure = *engine.mainModule()->structure();
    auto* chorus = dynamic_cast<PlugInModule*>(engine.factory()->create(chorusTypeId));
    if (!chorus) return out;
    const std::size_t slot = structure.insertSlot(99, nullptr, eSlotOrdinary, chorus);
    auto* width = dynamic_cast<Parameter<float>*>(chorus->findParameter(fourCharacterId("wdth")));
    if (!width) return out;
    width->setValue(0.25f, AB::eThreadImmediate);
    // The replay runs every prefix of every seed and a few thousand flips of each: an effect
    // document in each byte order (raw, then compressed) and one single sound keep the run short.
    // Documents with pages are the unit tests' (sixteen assignments make them long).
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed})
        out.push_back(TESTING::effectDocument(*chorus, 317, order, order != GP::Stream::AsStored));
    TESTING::DocumentBuilder single(317, GP::Stream::Reversed);
    TESTING::writeSingleSoundHeader(single.chunk(GP::fourCC("ssnd")), 2, 0);
    TESTING::writeRawInfo(single.chunk(infoChunkTag), "Single");
    single.chunk(GP::fourCC("plug")).writeUInt32(7);
    single.chunk(GP::fourCC("ctpg")).writeUInt32(0);
    single.mark(GP::fourCC("SSND"));
    out.push_back(single.finish());
    // A performance of the engine's mixer without channels or presets, and a multi-sound document
    // of two channels, an insert and a named preset, which takes the reads into the channels'
    // documents and the presets block.
    if (MixerModule* mixer = engineMixer(engine))
        out.push_back(TESTING::mixerDocument(*mixer, 317, GP::Stream::AsStored, false));
    structure.removeSlot(slot);
    engine.factory()->flushReleased(true);
    out.push_back(performanceSeed(GP::Stream::Reversed));
    return out;
}

} // namespace OV::FUZZ::DocumentFuzz
