// Loading and saving the browser's layout record and the rest of the browser's settings.
#include "soundlib/BrowserLayout_SND.h"

#include "gp/FilePath_GP.h"
#include "gp/Registry_GP.h"
#include "soundlib/SoundContent_SND.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace OV::SND {

namespace {

namespace Registry = OV::GP::Registry;

// Moves browser settings between memory and the registry, and holds the column sets that result
// lists look up by kind. Loading and saving build their numbered keys from the same patterns, so a
// key changed on one side must change on the other. The layout record and the column-set map are
// function-local statics shared by all callers. The shutdown save writes work folders first, then
// the content paths whose mask bits are set, and the layout record last.
constexpr int kColumnSets = 6;

// The format must take a string and then an int, in that order: "%s Name %d" with "Browser
// ColumSet" and 2 gives "Browser ColumSet Name 2". Results over 255 characters are cut off.
std::string formatted(const char* format, const std::string& prefix, int n) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, prefix.c_str(), n);
    return buffer;
}

// The current value serves as the default, and the field is assigned only when the read succeeds.
// Negative values survive the unsigned casts: -1 is stored as 4294967295 and comes back as -1.
void readUnsigned(const std::string& key, int32_t& field) {
    uint32_t value = static_cast<uint32_t>(field);
    if (Registry::readUInt(key.c_str(), value, value, 2)) field = static_cast<int32_t>(value);
}

// The content-path settings written at shutdown, with the kind whose list they hold.
struct PathSetting {
    uint32_t mask;
    int32_t kind;
};
// Each mask is tested against contentMask, so a mask of 9 selects the rows of kinds 4 and 1.
constexpr PathSetting kPathSettings[] = {{8, 4}, {1, 1}, {2, 2}, {4, 0}};

// Indexed by work folder kind, 0 to 4, so the order must not change.
const char* const kWorkFolderSettings[] = {"SND_PerformanceWorkDir", "SND_SoundWorkDir", "SND_MidiWorkDir",
                                           "SND_PageWorkDir", "SND_SongWorkDir"};

} // namespace

void BrowserLayout::load(const std::string& name) {
    readUnsigned(name + " Resizer", splitterPosition);
    readUnsigned(name + " View", view);
    readUnsigned(name + " PrgList", programListMode);
    for (int k = 1; k <= 3; ++k) {
        std::string text;
        const std::string key = formatted("%s %d", name + " Path", k);
        if (Registry::readString(key.c_str(), paths[k - 1], text, 2)) paths[k - 1] = text;
    }
    // The spelling "ColumSet" is part of the stored keys; correcting it would lose settings
    // already saved.
    const std::string prefix = name + " ColumSet";
    for (int j = 1; j <= kColumnSets; ++j) {
        std::string text;
        if (!Registry::readString(formatted("%s Name %d", prefix, j).c_str(), "", text, 2)) text.clear();
        columnSetTexts.push_back(text);
        uint32_t sortOrder = 0;
        // The first set skips the read and gets 0. Each pass appends one element to all three
        // vectors, which keeps their indexes in step.
        if (j > 1 && !Registry::readUInt(formatted("%s SortOrder %d", prefix, j).c_str(), 0, sortOrder, 2))
            sortOrder = 0;
        columnSetSortOrders.push_back(static_cast<int32_t>(sortOrder));
        int32_t checksum = 0;
        if (!Registry::readInt(formatted("%s CheckSum %d", prefix, j).c_str(), 0, checksum, 2)) checksum = 0;
        columnSetChecksums.push_back(checksum);
    }
}

void BrowserLayout::save(const std::string& name) const {
    Registry::writeUInt((name + " Resizer").c_str(), static_cast<uint32_t>(splitterPosition), 0);
    Registry::writeUInt((name + " View").c_str(), static_cast<uint32_t>(view), 0);
    Registry::writeUInt((name + " PrgList").c_str(), static_cast<uint32_t>(programListMode), 0);
    for (int k = 1; k <= 3; ++k)
        Registry::writeString(formatted("%s %d", name + " Path", k).c_str(), paths[k - 1], 0);
    const std::string prefix = name + " ColumSet";
    // Sets count from 1 in the keys but from 0 in the vectors, hence j - 1 after each size check.
    for (size_t j = 1; j <= kColumnSets; ++j) {
        const int n = static_cast<int>(j);
        Registry::writeString(formatted("%s Name %d", prefix, n).c_str(),
                              j <= columnSetTexts.size() ? columnSetTexts[j - 1] : std::string(), 0);
        Registry::writeUInt(
            formatted("%s SortOrder %d", prefix, n).c_str(),
            j <= columnSetSortOrders.size() ? static_cast<uint32_t>(columnSetSortOrders[j - 1]) : 0u, 0);
        Registry::writeInt(formatted("%s CheckSum %d", prefix, n).c_str(),
                           j <= columnSetChecksums.size() ? columnSetChecksums[j - 1] : 0, 0);
    }
}

BrowserLayout& getBrowserLayout() {
    static BrowserLayout layout;
    return layout;
}

// A single visible column of width 100 with two four-letter texts adds 1 x (8 + 400 + 5 + 12) =
// 425, giving 65961. The position factor makes reordering differing columns change the sum. Null
// columns give 65536.
uint32_t computeColumnSetChecksum(int32_t count, const BrowserColumn* columns) {
    uint32_t sum = 1u << 16;
    for (int32_t i = 1; i <= count && columns; ++i) {
        const BrowserColumn& c = columns[i - 1];
        const uint32_t title = c.title ? static_cast<uint32_t>(std::strlen(c.title)) : 0;
        const uint32_t column = c.columnName ? static_cast<uint32_t>(std::strlen(c.columnName)) : 0;
        sum += static_cast<uint32_t>(i) * (2 * title + 4 * c.width + 5u * c.visible + 3 * column);
    }
    return sum;
}

namespace {

// Built on first call, so registration works even during static initialisation.
std::map<int32_t, ColumnSet>& columnSets() {
    static std::map<int32_t, ColumnSet> sets;
    return sets;
}

} // namespace

bool registerColumnSet(int32_t kind, int32_t count, const BrowserColumn* columns, int32_t defaultSortColumn) {
    if (count < 1 || columns == nullptr) return false;
    columnSets()[kind] = {count, columns, defaultSortColumn, computeColumnSetChecksum(count, columns)};
    return true;
}

// Uses find because indexing would insert an empty set. The pointer stays valid when other kinds
// are added, and shows the new contents if its own kind is registered again.
const ColumnSet* findColumnSet(int32_t kind) {
    const auto it = columnSets().find(kind);
    return it == columnSets().end() ? nullptr : &it->second;
}

void saveBrowserSettings() {
    for (int32_t kind = 0; kind <= 4; ++kind)
        Registry::writeString(kWorkFolderSettings[kind], OV::GP::fromPathString(getWorkFolder(kind)), 0);
    for (const PathSetting& row : kPathSettings) {
        if ((contentMask & row.mask) == 0) continue;
        // Kinds above 2 get a count of 0 and therefore no path entries.
        int32_t n = row.kind <= 2 ? getContentPathCount(row.kind) : 0;
        n = std::min<int32_t>(std::max<int32_t>(n, 0), 63);
        Registry::writeUInt(contentPathCountSetting(row.kind), static_cast<uint32_t>(n), 0);
        for (int32_t j = 1; j <= n; ++j) {
            std::filesystem::path path;
            // A folder whose path cannot be fetched is skipped without renumbering the ones after
            // it.
            if (getContentFolderPath(j, path, row.kind))
                Registry::writeString(formatted("%s %d", contentPathSetting(row.kind), j).c_str(),
                                      OV::GP::fromPathString(path), 0);
        }
    }
    Registry::writeUInt("DisplayQueryNumKind", getDisplayQueryNumKind(), 0);
    getBrowserLayout().save("Browser");
}

} // namespace OV::SND
