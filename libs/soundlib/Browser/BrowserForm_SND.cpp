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

int32_t BrowserForm::loadNextSound() {
    return loadRow(1);
}

int32_t BrowserForm::loadPreviousSound() {
    return loadRow(-1);
}

int32_t BrowserForm::loadRow(int32_t step) {
    const int32_t n = list.rowCount();
    if (n == 0 || instrument == nullptr || list.getListMode() != BrowserListControl::fileList) return 0;
    const int32_t from = list.currentRow < 0 ? (step > 0 ? -1 : 0) : list.currentRow;
    const int32_t row = ((from + step) % n + n) % n;
    if (!instrument->openSoundFile(list.getItemPath(row))) return 0;
    list.currentRow = row;
    return 1;
}

} // namespace OV::SND
