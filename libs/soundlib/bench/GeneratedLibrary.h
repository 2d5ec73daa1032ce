// 100,000 generated rows in a database file of a private folder, for the benchmarks of the database and
// of the browser's lists: names of three words, 40 banks (or as many as asked), ten instrument types of equal
// share, two sub-types, a colour and a rating each, one comment in ten with letters beyond ASCII. Built once
// per process. The rows' kept search texts are made after the rows, as opening a database file made before
// them makes them; a library without them searches by comparing the columns of every row.
#pragma once

#include "soundlib/ColumnTable_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryBase_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace OV::SND::BENCH {

constexpr int kRows = 100000;
// Ten instrument types of equal share give selections of 10,000 rows.
inline const std::vector<std::string> kTypes = {"Piano/Keys", "Organ",  "Synth Lead", "Synth Pad",
                                                "Synth Misc", "Guitar", "Bass",       "Drums",
                                                "Brass",      "Vocal"};

struct Library {
    OV::TESTING::TempFolder folder{"soundlib-bench"};
    DBPresetMaster master;
    PresetManagerDB* db = nullptr;

    // withModes gives each row two of the instrument modes.
    explicit Library(int banks = 40, bool withModes = false, bool keptSearchTexts = true) {
        const auto file = folder / "OVHalvionDatabase2_ul";
        master.setDatabase(std::make_unique<PresetManagerDB>(file));
        db = master.getDatabase();
        db->defineColumns();
        db->getVeskSQLite().open(file.string());
        DBPresetQueryTableDefinition definition(db->getConnection(), db->getTableName(), db);
        db->getVeskSQLite().execDML(definition.getSQL());
        db->syncDB();
        // The indexes every database file has.
        db->getVeskSQLite().execDML("CREATE UNIQUE INDEX IDX_UNIQUE_INDEX ON OVPresetMgrTable (DocPath);");
        db->getVeskSQLite().execDML(
            "CREATE INDEX IDX_NORMAL_INDEX ON OVPresetMgrTable (DeviceType,GeneralDocType,"
            "doc_name,Color,Rating,Playcount,VP_Type,VP_SubType,VP_Mode);");

        std::vector<std::string> subTypes;
        for (const EnumDefault& e : presetColumnTable()[23].defaults)
            if (e.userFlag == 1) subTypes.push_back(e.name);
        std::vector<std::string> modes;
        for (const ColumnDefinition& column : presetColumnTable())
            if (column.name != nullptr && std::string_view(column.name) == "VP_Mode")
                for (const EnumDefault& e : column.defaults)
                    if (e.userFlag == 1) modes.push_back(e.name);
        const std::vector<std::string> colors = {"Blue", "Red", "Yellow", "Green"};
        const std::vector<std::string> words = {"Warm",   "Bright", "Dark", "Soft",  "Glass", "Night",
                                                "Analog", "Deep",   "Wide", "Pulse", "Dust",  "Velvet"};
        std::mt19937 random(1);
        db->setTransaction(true);
        for (int i = 0; i < kRows; ++i) {
            DBPresetQueryInsertEntry entry(db->getConnection(), db->getTableName(), db);
            const std::string name = words[random() % words.size()] + " " + words[random() % words.size()] +
                                     " " + std::to_string(i);
            entry.setText("doc_name", name);
            entry.setText("DocPath", "/library/Bank" + std::to_string(i % banks) + "/" + name + ".hsnd");
            entry.setText("Author", i % 3 == 0 ? "Studio Orvalis" : "Guest Designer");
            entry.setText("Bankname", "Bank " + std::to_string(i % banks));
            entry.setText("Comment", i % 10 == 0 ? "Für die Bühne" : "made for the benchmark");
            entry.setInt("Rating", static_cast<int32_t>(random() % 6));
            entry.setList("VP_Type", {kTypes[static_cast<size_t>(i) % kTypes.size()]});
            entry.setList("VP_SubType",
                          {subTypes[random() % subTypes.size()], subTypes[random() % subTypes.size()]});
            entry.setList("Color", {colors[random() % colors.size()]});
            entry.setList("DeviceType", {"Instrument"});
            if (withModes)
                entry.setList("VP_Mode", {modes[random() % modes.size()], modes[random() % modes.size()]});
            db->getVeskSQLite().execDML(entry.getSQL(), entry.getSQLBinds());
        }
        db->setTransaction(false);
        if (keptSearchTexts) db->prepareSearchText();
    }
};

inline Library& library() {
    static Library instance;
    return instance;
}

// The same rows without kept search texts.
inline Library& libraryWithoutSearchTexts() {
    static Library instance(40, false, false);
    return instance;
}

} // namespace OV::SND::BENCH
