// The engine's object factory: one object record per creatable module class, keyed by the class's
// object type id, that makes a module and stamps it with its type id, object code, group code and
// class name; and the lists of released objects that wait for the engine's shutdown (the retired
// list) or for the next flush (the deletion queue). Owner thread only; the deinitialisation of each
// destroyed object runs under the importer mutex.
#pragma once

#include "importer/framework/InitDeInitObject_V2IMPORT.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace OV::V2IMPORT::DESC {

class Engine;
class Module;

class ObjectFactory {
public:
    class ObjectRecord {
    public:
        virtual ~ObjectRecord() = default;
        // A new instance made with its default constructor, seen as its module part.
        virtual Module* create() const = 0;
        virtual std::int32_t typeId() const = 0;
        virtual std::uint32_t objectCode() const { return 0; }
        virtual std::uint32_t groupCode() const { return 0; }
        virtual const std::string& className() const = 0;
    };

    // The class name of a record whose object code has no entry in the module-type names.
    static constexpr const char* unknownClassName = "?Unknown?";

    ObjectFactory() = default;
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;
    // Deletes the records that shutdown has not deleted; the listed objects are not touched.
    virtual ~ObjectFactory();

    // Keeps the record under its type id (a record displaced from that id is deleted). Records
    // with an object code go through registerRecord.
    void addRecord(ObjectRecord* record);
    // A record with an object code, named after its code in the module-type names (or "?Unknown?"),
    // kept under its type id and under its object code.
    template <class Record> void registerRecord();

    // A new module of the type, stamped from its record; null for 0 or a type without a record.
    Module* create(std::int32_t typeId) const;
    const ObjectRecord* record(std::int32_t typeId) const;
    const std::map<std::int32_t, ObjectRecord*>& recordsByTypeId() const { return recordsByTypeId_; }
    const std::map<std::int32_t, ObjectRecord*>& recordsByObjectCode() const { return recordsByObjectCode_; }

    Engine* engine() const { return engine_; }
    void setEngine(Engine* engine) { engine_ = engine; }

    // Kept, marked released and still initialised, until shutdown.
    void retire(TOOLS::InitDeInitObjectBase* object) { retired_.push_back(object); }
    void queueForDeletion(TOOLS::InitDeInitObjectBase* object) { deletionQueue_.push_back(object); }
    const std::list<TOOLS::InitDeInitObjectBase*>& retiredList() const { return retired_; }
    const std::list<TOOLS::InitDeInitObjectBase*>& deletionQueue() const { return deletionQueue_; }
    // Set only while a flush runs: what is released then is destroyed at once.
    bool immediateRelease() const { return immediateRelease_; }

    // With force, destroys the deletion queue oldest first with the immediate-release flag set;
    // the flag gets its old value back also when a deinit throws. Without force, nothing.
    void flushReleased(bool force);
    // Destroys every retired object in release order, then deletes the records; engine null.
    void shutdown();

    // Deinitialises the object under the importer mutex (unless its deinit already began), then
    // deletes it.
    static void destroyNow(TOOLS::InitDeInitObjectBase* object);

private:
    void keepRecord(ObjectRecord* record);

    Engine* engine_ = nullptr;
    std::map<std::int32_t, ObjectRecord*> recordsByTypeId_;
    // Not owning; filled for the records that have an object code.
    std::map<std::int32_t, ObjectRecord*> recordsByObjectCode_;
    std::list<TOOLS::InitDeInitObjectBase*> retired_;
    std::list<TOOLS::InitDeInitObjectBase*> deletionQueue_;
    bool immediateRelease_ = false;
};

// The class name a record with this object code carries.
std::string classNameOfObjectCode(std::uint32_t objectCode);

template <class Record> void ObjectFactory::registerRecord() {
    auto* record = new Record(classNameOfObjectCode(Record::recordObjectCode));
    keepRecord(record);
    recordsByObjectCode_[static_cast<std::int32_t>(record->objectCode())] = record;
}

} // namespace OV::V2IMPORT::DESC
