// Fuzz entry: arbitrary bytes loaded as an older host's document into a single sound (the external
// plug-in module) and into an internal effect, each in a slot of a freshly set-up engine (the
// performance's mixer module is not part of the importer yet). Any crash, leak or unbounded
// allocation is a finding; every load must answer one of its five results. Seeds are the test
// builder's documents in both byte orders, raw and compressed.
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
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

// The calling thread as the importer's owner thread for the scope.
class OwnerThread {
public:
    OwnerThread()
        : previous_(ownerThreadId.exchange(static_cast<std::int32_t>(PLATFORM::currentThreadHandle()))) {}
    ~OwnerThread() { ownerThreadId.store(previous_); }

private:
    std::int32_t previous_;
};

// A set-up engine with one module of the type in a slot.
class ModuleInEngine {
public:
    explicit ModuleInEngine(std::int32_t typeId) {
        engine.setUp();
        module = engine.factory()->create(typeId);
        if (module) engine.mainModule()->structure()->insertSlot(99, nullptr, eSlotOrdinary, module);
    }
    ~ModuleInEngine() { engine.deinit(); }

    Engine engine;
    Module* module = nullptr;
};

void loadInto(std::int32_t typeId, const uint8_t* data, size_t size) {
    ModuleInEngine holder(typeId);
    SoundModule* sound = holder.module ? holder.module->soundModule() : nullptr;
    if (!sound) std::abort();
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
    const std::int32_t result = sound->loadFromStream(source);
    if (result < eLoadRead || result > eLoadFailed) std::abort();
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    TESTING::startXmlLayer();
    OwnerThread owner;
    loadInto(ExternalPlugInModule::factoryTypeId, data, size);
    loadInto(chorusTypeId, data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    TESTING::startXmlLayer();
    OwnerThread owner;
    std::vector<std::vector<uint8_t>> out;
    ModuleInEngine holder(chorusTypeId);
    auto* chorus = dynamic_cast<PlugInModule*>(holder.module);
    if (!chorus) return out;
    if (auto* width = dynamic_cast<Parameter<float>*>(chorus->findParameter(fourCharacterId("wdth"))))
        width->setValue(0.25f, AB::eThreadImmediate);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        for (const bool compressed : {false, true})
            out.push_back(TESTING::effectDocument(*chorus, 317, order, compressed));
        TESTING::DocumentBuilder single(317, order);
        TESTING::writeSingleSoundHeader(single.chunk(GP::fourCC("ssnd")), 2, 0);
        TESTING::writeRawInfo(single.chunk(infoChunkTag), "Single");
        single.chunk(GP::fourCC("plug")).writeUInt32(7);
        single.chunk(GP::fourCC("ctpg")).writeUInt32(0);
        single.mark(GP::fourCC("SSND"));
        out.push_back(single.finish());
    }
    return out;
}

} // namespace OV::FUZZ::DocumentFuzz
