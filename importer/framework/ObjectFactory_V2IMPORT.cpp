// The object factory: records, creation with stamping, and the destruction of released objects.
#include "importer/framework/ObjectFactory_V2IMPORT.h"

#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"

#include <mutex>

namespace OV::V2IMPORT::DESC {

// Makes modules from records looked up by type id and destroys objects that were released.
// Creation stamps the new module with its record's codes and class name. Released objects wait in
// two lists; a forced flush empties the deletion queue, and shutdown first joins the retired list
// to it. The records go last, once both lists have been worked off.
std::string classNameOfObjectCode(std::uint32_t objectCode) {
    auto found = moduleTypeNames.find(objectCode);
    return found != moduleTypeNames.end() ? found->second : std::string(ObjectFactory::unknownClassName);
}

ObjectFactory::~ObjectFactory() {
    for (auto& [typeId, record] : recordsByTypeId_)
        delete record;
}

void ObjectFactory::keepRecord(ObjectRecord* record) {
    // A new id gets a null entry here, and the reference lets the last line fill the same slot.
    ObjectRecord*& entry = recordsByTypeId_[record->typeId()];
    // This map owns its records: one displaced by a second registration of its id would be lost.
    if (entry && entry != record) {
        // The object-code map may still point at the displaced record, so those entries must go
        // before the delete or they would dangle.
        for (auto it = recordsByObjectCode_.begin(); it != recordsByObjectCode_.end();)
            it = it->second == entry ? recordsByObjectCode_.erase(it) : std::next(it);
        delete entry;
    }
    entry = record;
}

void ObjectFactory::addRecord(ObjectRecord* record) {
    if (record) keepRecord(record);
}

const ObjectFactory::ObjectRecord* ObjectFactory::record(std::int32_t typeId) const {
    auto found = recordsByTypeId_.find(typeId);
    return found != recordsByTypeId_.end() ? found->second : nullptr;
}

Module* ObjectFactory::create(std::int32_t typeId) const {
    if (typeId == 0) return nullptr;
    const ObjectRecord* found = record(typeId);
    if (!found) return nullptr;
    Module* module = found->create();
    if (module) module->setObjectRecord(typeId, found->objectCode(), found->groupCode(), found->className());
    return module;
}

void ObjectFactory::destroyNow(TOOLS::InitDeInitObjectBase* object) {
    if (!object) return;
    {
        std::lock_guard<std::recursive_mutex> lock(importerMutex);
        // An object whose owner already deinitialised it is only deleted.
        if (object->state() != TOOLS::InitDeInitObjectBase::StateDeinitialising) object->deinit();
    }
    delete object;
}

void ObjectFactory::flushReleased(bool force) {
    if (!force) return;
    struct FlagRestore {
        bool& flag;
        bool previous;
        ~FlagRestore() { flag = previous; }
    } restore{immediateRelease_, immediateRelease_};
    immediateRelease_ = true;
    // The queue is read afresh each round, so objects queued by a running deinit are destroyed
    // too. Popping first keeps a nested flush from meeting the same object again.
    while (!deletionQueue_.empty()) {
        TOOLS::InitDeInitObjectBase* object = deletionQueue_.front();
        deletionQueue_.pop_front();
        destroyNow(object);
    }
}

void ObjectFactory::shutdown() {
    // Queued objects go before retired ones: queue A with retired B, C is destroyed as A, B, C.
    deletionQueue_.splice(deletionQueue_.end(), retired_);
    flushReleased(true);
    for (auto& [typeId, record] : recordsByTypeId_)
        delete record;
    // Emptied so that the destructor does not delete the records a second time.
    recordsByTypeId_.clear();
    recordsByObjectCode_.clear();
    engine_ = nullptr;
}

} // namespace OV::V2IMPORT::DESC
