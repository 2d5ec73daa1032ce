// The record table: one row per creatable module class. A row is SimplestObjectRecordImpl<type id,
// class> for a class without codes, or NoRTObjectRecordImpl<type id, class, object code, group code>;
// the class name of a coded row comes from the module-type names. Rows register in the order they
// stand here, the rows without codes first.
#include "importer/model/ObjectRecordTable_V2IMPORT.h"

#include "importer/framework/ObjectRecordImpl_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

namespace {

template <class... Rows> struct ObjectRecordRows {
    static void registerAll(ObjectFactory& factory) { (registerRow<Rows>(factory), ...); }

    template <class Row> static void registerRow(ObjectFactory& factory) {
        if constexpr (requires { Row::recordObjectCode; })
            factory.registerRecord<Row>();
        else
            factory.addRecord(new Row);
    }
};

using RecordTable = ObjectRecordRows<
    // Without codes.
    SimplestObjectRecordImpl<1, MainModule>
    // With codes.
    >;

} // namespace

void registerObjectRecords(ObjectFactory& factory, Engine* engine) {
    factory.setEngine(engine);
    RecordTable::registerAll(factory);
}

} // namespace OV::V2IMPORT::DESC
