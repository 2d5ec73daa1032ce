// The sound browser's form.
#include "soundlib/Browser/BrowserForm_SND.h"

#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/FatalError_GP.h"
#include "soundlib/Browser/BrowserFormOperations_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"

#include <algorithm>

namespace OV::SND {

BrowserForm::BrowserForm() {
    auto* list = new FixColumnListControl;
    list->setId(resultListId);
    list->rect = {228, 57, 714, 355};
    addControl(list);
}

FixColumnListControl& BrowserForm::resultList() const {
    FixColumnListControl* list = nullptr;
    if (!findControlOfType(list, resultListId))
        GP::reportFatalError(__FILE__, __LINE__, "the browser form has no result list (control 4)");
    return *list;
}

void BrowserForm::applyLayout(const BrowserLayout& record) {
    applyBrowserLayout(*this, record);
}

void BrowserForm::saveLayout(BrowserLayout& record) const {
    record.value = layout.value;
    record.programListMode = layout.programListMode;
}

void BrowserForm::setBrowseMode(int32_t mode) {
    browseMode = mode;
}

void BrowserForm::showContentRoot() {
    if (!showingContentRoot) {
        showingContentRoot = true;
        resultList().clearRows();
        lastFoundRow = -1;
    }
    setBrowseMode(browseMode);
}

int32_t BrowserForm::getListMode() const {
    const bool showsProgramList =
        instrument != nullptr && layout.programListMode != 0 && instrument->programListEnabled;
    return showsProgramList ? programList : fileList;
}

std::filesystem::path BrowserForm::currentDocPath() const {
    if (instrument == nullptr) return {};
    std::string text;
    if (!static_cast<DBSoundFile*>(instrument)->getText("DocPath", text) || text.empty()) return {};
    return pathFromUtf8(text);
}

int32_t BrowserForm::findCurrentSoundRow() {
    const std::filesystem::path current = currentDocPath();
    if (current.empty()) return -1;
    const int32_t row = resultList().findRowOfPath(current, lastFoundRow);
    if (row >= 0) lastFoundRow = row;
    return row;
}

bool BrowserForm::loadSelectedSound(UIA::KeyEventData* key) {
    if (key == nullptr || (key->keyCode & 0x1FFFF) != UIA::KeyCode::enter || instrument == nullptr)
        return false;
    std::vector<std::filesystem::path> paths;
    resultList().selectedItemPaths(paths);
    if (paths.empty()) return false;
    if (paths.front() != currentDocPath())
        static_cast<DBPresetMaster*>(instrument)->openSoundFileIfSupported(paths.front());
    return true;
}

int32_t BrowserForm::loadNextSound(bool wrap) {
    return loadRow(1, wrap);
}

int32_t BrowserForm::loadPreviousSound(bool wrap) {
    return loadRow(-1, wrap);
}

int32_t BrowserForm::loadRow(int32_t step, bool wrap) {
    if (getListMode() == programList) {
        const int32_t count = static_cast<int32_t>(Instrument::kProgramCount);
        int32_t entry = static_cast<int32_t>(instrument->currentProgramIndex) + step;
        if (entry < 0 || entry >= count) {
            if (!wrap) return atListEnd;
            entry = entry < 0 ? count - 1 : 0;
        }
        instrument->loadProgramListEntry(static_cast<uint32_t>(entry), 1);
        return soundLoaded;
    }
    FixColumnListControl& list = resultList();
    const int32_t n = list.rowCount();
    if (n == 0) return listEmpty;
    const int32_t current = findCurrentSoundRow();
    int32_t row = 0;
    int32_t answer = firstRowLoaded;
    if (current >= 0) {
        row = current + step;
        answer = soundLoaded;
        if (row < 0 || row >= n) {
            if (!wrap) return atListEnd;
            row = row < 0 ? n - 1 : 0;
        }
    }
    std::filesystem::path path;
    if (instrument == nullptr || !list.getItemPath(row, path) ||
        !static_cast<DBPresetMaster*>(instrument)->openSoundFile(path))
        return cannotOpen;
    list.selectRowAndScroll(row);
    lastFoundRow = row;
    return answer;
}

} // namespace OV::SND
