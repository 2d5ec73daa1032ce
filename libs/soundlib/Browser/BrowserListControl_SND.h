// The browser's result list as the editor's header reads it: whether it lists sound files or the program
// list, and the file of each row. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace OV::SND {

class BrowserListControl {
public:
    static constexpr int32_t fileList = 1;
    static constexpr int32_t programList = 2;

    int32_t getListMode() const { return listMode; }
    int32_t rowCount() const { return static_cast<int32_t>(rows.size()); }
    // The row's file; empty for a row outside the list.
    std::filesystem::path getItemPath(int32_t row) const;

    int32_t listMode = fileList;
    std::vector<std::filesystem::path> rows;
    // The row loaded last, -1 for none.
    int32_t currentRow = -1;
};

} // namespace OV::SND
