// The library's operations on the browser's lists: row paths and selections, row usability, column moves
// and the column layout text, the name sort of rows, the attribute lists' row switches, the program-list
// entry emptied, and whether dragged data holds a sound file. Where the list class has the operation
// itself, the operation here is that member. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace OV::UIA {
struct DragEventData;
}
namespace OV::ZGL {
class SwitchControl;
namespace DETAIL {
class ListControlBase;
}
} // namespace OV::ZGL

namespace OV::SND {

class FixColumnListControl;
class ListControlCustomColumns;
struct ProgramListEntry;

// The row's file: its "DocPath" in query mode, the folder row's path in folder mode; empty for a row
// outside the list or without a path (FixColumnListControl::getItemPath).
std::filesystem::path getRowFilePath(FixColumnListControl& list, int32_t row);
// Appends the paths of the selected rows in row order, only the first in single selection; false for a list
// of plain rows (FixColumnListControl::selectedItemPaths).
bool collectSelectedPaths(FixColumnListControl& list, std::vector<std::filesystem::path>& out);
// The first selected path (empty for none) and row (0 for none), for the selection to follow a sort.
void rememberSelection(FixColumnListControl& list);
// The row's state, computed once (FixColumnListControl::evaluateRow).
void updateRowAvailability(FixColumnListControl& list, int32_t row);
// A row inside the list alone selected and scrolled into view.
void selectAndShowRow(FixColumnListControl& list, int32_t row);
// The column at display column from goes before the one at to (the end for the column count); the
// columns between move by one with their widths, and the sort indicators follow
// (ListControlCustomColumns::moveColumn).
void moveListColumn(ListControlCustomColumns& list, int32_t from, int32_t to);
void rebuildVisibleColumns(ListControlCustomColumns& list);
// Every row's cached texts and the query result's cached values go.
void clearRowCaches(FixColumnListControl& list);
// No name, no path, no payload; the payload is not freed (its owner does that first).
void clearProgramListEntry(ProgramListEntry& entry);

// The count of columns, then for each column in display order its slot and its width (the negated
// remembered width of a hidden one), every number followed by one blank: "2 3 120 7 -80 ".
void formatColumnLayout(const ListControlCustomColumns& list, std::string& out);

// A sort predicate over rows given as texts by column name: whether a goes before b by the texts of the
// column (a missing column counts as the empty text), without case (ZGL::DETAIL::compareListTexts, which
// also orders texts that are not UTF-8), ascending or, with ascending clear, descending.
struct compareByNameColumn {
    std::string column;
    bool ascending = true;
    bool operator()(const std::map<std::string, std::string>& a,
                    const std::map<std::string, std::string>& b) const;
};

// A row switch of an attribute list: id offset + 225, the attribute lists' second (disabled) font, the
// picture of the top row (6024) for the offset -225 and of the other rows (6022) otherwise, in the list's
// embedded form with the list as its listener; null when the list has no embedded form.
inline constexpr uint32_t soundListButtonTopPictureId = 6024;
inline constexpr uint32_t soundListButtonPictureId = 6022;
inline constexpr int32_t attributeSwitchIdBase = 225;
ZGL::SwitchControl* createAttributeSwitch(ZGL::DETAIL::ListControlBase& list, int32_t offset);
// Every switch of each list off, and the list redrawn; the attribute forms pass their four lists.
void resetBrowserLists(std::span<ZGL::DETAIL::ListControlBase* const> lists);

// Whether the dragged data's file list holds a file of the "Sound Files" group.
bool dragDataHasSoundFile(const UIA::DragEventData* data);

} // namespace OV::SND
