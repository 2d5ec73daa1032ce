// The library's operations on the browser's lists.
#include "soundlib/Browser/BrowserListOperations_SND.h"

#include "framework/DragDrop_UIA.h"
#include "gp/FileType_GP.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/Browser/ListControlCustomColumns_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/ListData_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <algorithm>

namespace OV::SND {

std::filesystem::path getRowFilePath(FixColumnListControl& list, int32_t row) {
    std::filesystem::path path;
    // The result of getItemPath is dropped: it clears the path before it looks, so a failed lookup
    // returns an empty path.
    list.getItemPath(row, path);
    return path;
}

bool collectSelectedPaths(FixColumnListControl& list, std::vector<std::filesystem::path>& out) {
    return list.selectedItemPaths(out);
}

void rememberSelection(FixColumnListControl& list) {
    list.rememberSelection();
}

void updateRowAvailability(FixColumnListControl& list, int32_t row) {
    list.evaluateRow(row);
}

void selectAndShowRow(FixColumnListControl& list, int32_t row) {
    list.selectRowAndScroll(row);
}

void moveListColumn(ListControlCustomColumns& list, int32_t from, int32_t to) {
    list.moveColumn(from, to);
}

void rebuildVisibleColumns(ListControlCustomColumns& list) {
    list.rebuildVisibleColumns();
}

void clearRowCaches(FixColumnListControl& list) {
    list.dropCachedCells();
}

void clearProgramListEntry(ProgramListEntry& entry) {
    entry.name.clear();
    entry.path.clear();
    entry.payload = nullptr;
}

void formatColumnLayout(const ListControlCustomColumns& list, std::string& out) {
    out = list.layoutText();
}

bool compareByNameColumn::operator()(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) const {
    // Static, so that textOf can return a reference for a row without the column.
    static const std::string none;
    const auto textOf = [&](const std::map<std::string, std::string>& row) -> const std::string& {
        const auto at = row.find(column);
        return at != row.end() ? at->second : none;
    };
    const int order = ZGL::DETAIL::compareListTexts(textOf(a), textOf(b));
    // Both directions compare strictly. Equal texts give false either way, as a standard sort
    // requires; negating the ascending answer for a descending sort would put equal rows before
    // each other.
    return ascending ? order < 0 : order > 0;
}

ZGL::SwitchControl* createAttributeSwitch(ZGL::DETAIL::ListControlBase& list, int32_t offset) {
    ZGL::Form* container = list.embeddedForm();
    if (container == nullptr) return nullptr;
    auto* button = new ZGL::SwitchControl;
    // The offset counts from the id base: offset -225 gives id 0, the top row's switch, and offset
    // 1 gives id 226.
    button->setId(offset + attributeSwitchIdBase);
    container->addControl(button);
    button->setFontId(static_cast<uint32_t>(getAttributeListFonts()[1]));
    button->setPictureId(offset == -attributeSwitchIdBase ? soundListButtonTopPictureId
                                                          : soundListButtonPictureId);
    // The list itself listens, so the switch's events arrive at the list it belongs to.
    button->addListener(&list);
    return button;
}

void resetBrowserLists(std::span<ZGL::DETAIL::ListControlBase* const> lists) {
    for (ZGL::DETAIL::ListControlBase* list : lists) {
        // Null entries are allowed and skipped. A list without an embedded form has no switches to
        // clear but is still redrawn.
        if (list == nullptr) continue;
        if (const ZGL::Form* container = list->embeddedForm())
            for (ZGL::Control* control : container->controls)
                if (auto* button = dynamic_cast<ZGL::SwitchControl*>(control)) button->setValue(0);
        list->redraw();
    }
}

// False without drag data, without the sound file group or without a file list. One sound file
// among other files is enough for true, and an empty file list gives false.
bool dragDataHasSoundFile(const UIA::DragEventData* data) {
    GP::FileTypeGroup* sounds = getSoundFilesGroup();
    if (data == nullptr || sounds == nullptr) return false;
    const auto files = UIA::dragDropDelegate().getFileList(data);
    return files.has_value() &&
           std::any_of(files->begin(), files->end(), [&](const std::filesystem::path& path) {
               return GP::fileTypeGroupContainsPath(path, sounds);
           });
}

} // namespace OV::SND
