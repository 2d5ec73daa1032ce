// The "Recent Files" submenu. Main thread.
#include "app/main/RecentFilesMenu_HALVION.h"

namespace OV::HALVION::RecentFilesMenu {

void fill(UIA::HMenu& menu, const RecentFile& recentFile) {
    // Deleting from the end leaves the positions of the remaining items unchanged.
    while (menu.itemCount() > 0)
        menu.deleteItem(menu.itemCount() - 1);
    int32_t added = 0;
    std::filesystem::path path;
    // The limit is tested first, so n stays within 0 to 9 and the ids within 40011 to 40020; the
    // first false ends the list.
    while (added < maxFiles && recentFile(uint32_t(added), path)) {
        const std::u8string name = path.stem().u8string();
        // The local string keeps the UTF-8 bytes alive during this call.
        menu.insertItem(-1, reinterpret_cast<const char*>(name.c_str()), firstFileId + added, 0, 0);
        ++added;
    }
    if (added == 0) {
        menu.insertItem(-1, noneText, noneId, 0, 0);
        return;
    }
    menu.insertSeparator(-1);
    menu.insertItem(-1, clearText, clearId, 0, 0);
}

} // namespace OV::HALVION::RecentFilesMenu
