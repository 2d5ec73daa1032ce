// A sound database in a private folder for the tests: the main table built from the column set, the enum
// tables filled, rows added through the insert query, and the sqlite3 command-line tool to look at the file
// independently.
#pragma once

#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryBase_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND::TESTS {

struct RowValues {
    std::map<std::string, std::string> texts;
    std::map<std::string, int32_t> ints;
    std::map<std::string, std::vector<std::string>> lists;
};

class SoundDatabase : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"soundlib"};
    std::filesystem::path file = folder / "OVHalvionDatabase2_ul";
    // Before the database, which still runs statements while it goes away.
    std::vector<std::string> statements;
    DBPresetMaster master;
    PresetManagerDB* db = nullptr;

    void SetUp() override {
        master.setDatabase(std::make_unique<PresetManagerDB>(file));
        db = master.getDatabase();
        db->defineColumns();
        db->getVeskSQLite().open(file.string());
        DBPresetQueryTableDefinition definition(db->getConnection(), db->getTableName(), db);
        db->getVeskSQLite().execDML(definition.getSQL());
        ASSERT_TRUE(db->syncDB());
        db->getVeskSQLite().setStatementTrace([this](const std::string& sql) { statements.push_back(sql); });
    }

    int64_t insert(const RowValues& row) {
        DBPresetQueryInsertEntry entry(db->getConnection(), db->getTableName(), db);
        for (const auto& [name, text] : row.texts)
            EXPECT_TRUE(entry.setText(name, text)) << name;
        for (const auto& [name, n] : row.ints)
            EXPECT_TRUE(entry.setInt(name, n)) << name;
        for (const auto& [name, list] : row.lists)
            EXPECT_TRUE(entry.setList(name, list)) << name;
        db->getVeskSQLite().execDML(entry.getSQL(), entry.getSQLBinds());
        return db->getVeskSQLite().lastRowId();
    }

    // The statements traced since the last call that start with the prefix.
    std::vector<std::string> takeStatements(const std::string& prefix = "") {
        std::vector<std::string> out;
        for (const auto& s : statements)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        statements.clear();
        return out;
    }

    // Output of the sqlite3 tool on the database file (lines joined by '\n').
    std::string sqlite3(const std::string& sql) const {
        const std::string script = (folder / "script.sql").string();
        if (FILE* f = std::fopen(script.c_str(), "w")) {
            std::fputs(sql.c_str(), f);
            std::fclose(f);
        }
        const std::string command = "sqlite3 -batch '" + file.string() + "' < '" + script + "' 2>&1";
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer{};
            size_t n = 0;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0)
                out.append(buffer.data(), n);
            ::pclose(p);
        }
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    DBPresetQueryRequest request() {
        return DBPresetQueryRequest(db->getConnection(), db->getTableName(), db);
    }
};

} // namespace OV::SND::TESTS
