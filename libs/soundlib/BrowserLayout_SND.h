// The sound browser's remembered layout (one process-wide record named "Browser"), loaded at every content
// start and written back with the working folders, the extra content paths and the display-query kind when
// the application shuts down. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::SND {

class BrowserLayout {
public:
    BrowserLayout() = default;

    // Reads the record (user, then machine settings); a missing key keeps the value in memory. The column-set
    // vectors are appended to: the browser uses their first six entries.
    void load(const std::string& name);
    // Writes the record to the user settings; six column sets, empty or 0 where the vectors are shorter.
    void save(const std::string& name) const;

    int32_t splitterPosition = 222;
    int32_t secondSize = 23;
    std::string paths[3];
    int32_t value = 1;
    int32_t view = 1;
    int32_t programListMode = 0;
    std::vector<std::string> columnSetTexts;
    std::vector<int32_t> columnSetSortOrders;
    std::vector<int32_t> columnSetChecksums;
};

// The process-wide record.
BrowserLayout& getBrowserLayout();

// One column of a result list's column set; a missing text counts as empty.
struct BrowserColumn {
    const char* title;
    const char* columnName;
    uint32_t width;
    uint8_t visible;
};

// 65536 plus, for each column i counted from 1, i x (2 x title length + 4 x width + 5 x visible + 3 x column
// name length), wrapping at 32 bits.
uint32_t computeColumnSetChecksum(int32_t count, const BrowserColumn* columns);

// The column set the result list uses for one list kind. The records are not owned: they are the
// registering code's static data.
struct ColumnSet {
    int32_t count = 0;
    const BrowserColumn* columns = nullptr;
    int32_t defaultSortColumn = 0;
    uint32_t checksum = 0;
};
// Creates or replaces the set of the kind, with its checksum; false, and nothing changed, for a count
// below 1 or no records. Main thread, before any browser form is built.
bool registerColumnSet(int32_t kind, int32_t count, const BrowserColumn* columns, int32_t defaultSortColumn);
// The set registered for the kind; null when there is none.
const ColumnSet* findColumnSet(int32_t kind);

// Writes the working folders, the extra content paths, the display-query kind and the "Browser" record.
void saveBrowserSettings();

} // namespace OV::SND
