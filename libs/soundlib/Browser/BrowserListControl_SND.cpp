// The browser's result list.
#include "soundlib/Browser/BrowserListControl_SND.h"

namespace OV::SND {

std::filesystem::path BrowserListControl::getItemPath(int32_t row) const {
    if (row < 0 || row >= rowCount()) return {};
    return rows[static_cast<size_t>(row)];
}

} // namespace OV::SND
