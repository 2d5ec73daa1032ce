// The sound database's connection: the SQLite layer's connection with a pointer to the database object
// that owns it. Used by one thread at a time (the owner's).
#pragma once

#include "platform/sqlite/CppSQLite3.h"

namespace OV::SND {

class PresetManagerDB;

class VeskSQLite : public OV::PLATFORM::CppSQLite3DB {
public:
    explicit VeskSQLite(PresetManagerDB* owner = nullptr) : owner(owner) {}
    PresetManagerDB* getOwner() const { return owner; }
    // Temporary tables (the look-ahead copies of a selection) stay in memory: they are scanned once per
    // counted value and would otherwise go through a temporary file.
    void open(const std::string& path) override {
        CppSQLite3DB::open(path);
        execDML("PRAGMA temp_store = MEMORY;");
    }

private:
    PresetManagerDB* owner;
};

using OV::PLATFORM::CppSQLite3Binds;
using OV::PLATFORM::CppSQLite3Exception;
using OV::PLATFORM::CppSQLite3Query;
using OV::PLATFORM::CppSQLite3Statement;

} // namespace OV::SND
