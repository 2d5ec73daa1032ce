// The sound browser's form.
#include "soundlib/Browser/BrowserForm_SND.h"

#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/Instrument_SND.h"

namespace OV::SND {

void BrowserForm::applyLayout(const BrowserLayout& layout) {
    listState = layout.value;
    programListMode = layout.programListMode;
}

void BrowserForm::saveLayout(BrowserLayout& layout) const {
    layout.value = listState;
    layout.programListMode = programListMode;
}

void BrowserForm::setBrowseMode(int32_t mode) {
    browseMode = mode;
}

void BrowserForm::showContentRoot() {
    if (!showingContentRoot) {
        showingContentRoot = true;
        list.rows.clear();
        list.currentRow = -1;
    }
    setBrowseMode(browseMode);
}

int32_t BrowserForm::loadNextSound(bool wrap) {
    return loadRow(1, wrap);
}

int32_t BrowserForm::loadPreviousSound(bool wrap) {
    return loadRow(-1, wrap);
}

int32_t BrowserForm::loadRow(int32_t step, bool wrap) {
    const int32_t n = list.rowCount();
    if (n == 0 || list.getListMode() != BrowserListControl::fileList) return listEmpty;
    const int32_t current = list.currentRow;
    int32_t row = 0;
    int32_t answer = firstRowLoaded;
    if (current >= 0 && current < n) {
        row = current + step;
        answer = soundLoaded;
        if (row < 0 || row >= n) {
            if (!wrap) return atListEnd;
            row = row < 0 ? n - 1 : 0;
        }
    }
    if (instrument == nullptr || !instrument->openSoundFile(list.getItemPath(row))) return cannotOpen;
    list.currentRow = row;
    return answer;
}

} // namespace OV::SND
