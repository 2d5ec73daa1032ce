// Fuzz entry: arbitrary bytes loaded as an older host's MIDI sound document into a MIDI player and
// into a step sequencer, each a fresh module in a slot of a set-up engine, and read directly as a
// player's module state in both byte orders. Any crash, leak or unbounded allocation is a finding;
// every load must answer one of its five results. Seeds are player documents of the test writer in
// both byte orders. Owner thread: the calling one.
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/fuzz/FuzzEngine.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MIDI_NoteModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/tests/MidiChunkWriter.h"
#include "platform/threads/ThreadControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace OV::FUZZ::MidiChunkFuzz {

namespace {

using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::DESC;

// A fresh module of the type in a new slot of the shared engine; `use` runs on it, then the slot is
// removed and what was released is freed.
template <class Use> void withModule(std::int32_t typeId, Use use) {
    Engine& engine = sharedImportEngine();
    Module* module = engine.factory()->create(typeId);
    if (!module || !module->soundModule()) std::abort();
    Structure& structure = *engine.mainModule()->structure();
    const std::size_t slot = structure.insertSlot(99, nullptr, eSlotOrdinary, module);
    use(*module);
    structure.removeSlot(slot);
    engine.factory()->flushReleased(true);
}

void loadInto(std::int32_t typeId, const uint8_t* data, size_t size) {
    withModule(typeId, [&](Module& module) {
        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
        const std::int32_t result = module.soundModule()->loadFromStream(source);
        if (result < eLoadRead || result > eLoadFailed) std::abort();
    });
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    TESTING::startXmlLayer();
    DESC::createPathRegistry();
    ImporterOwnerThread owner;
    loadInto(MIDI_PlayerStructureModule::factoryTypeId, data, size);
    loadInto(MIDI_StepSequencerModule::factoryTypeId, data, size);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed})
        withModule(MIDI_PlayerStructureModule::factoryTypeId, [&](Module& module) {
            GP::MemoryStream source;
            source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
            source.setByteOrder(order);
            module.read(source, TOOLS::eStreamStructure | TOOLS::eStreamVariables);
        });
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    TESTING::startXmlLayer();
    DESC::createPathRegistry();
    ImporterOwnerThread owner;
    std::vector<std::vector<uint8_t>> out;
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed})
        withModule(MIDI_PlayerStructureModule::factoryTypeId, [&](Module& module) {
            auto& player = dynamic_cast<MIDI_PlayerModule&>(module);
            out.push_back(TESTING::playerDocument(player, TESTING::twoTracks(), order, false));
        });
    return out;
}

} // namespace OV::FUZZ::MidiChunkFuzz
