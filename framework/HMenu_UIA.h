// Thin handles of the program's menus: the menu bar (a QMenuBar) and pop-up menus (QMenu), whose items are
// QActions carrying their command id and, as their data, the accelerator key code. A handle does not own
// its menu: a submenu belongs to the menu it is inserted into, the bar to the window that shows it. When a
// pop-up menu is about to open, the main window (then the application) gets event 1202 for it, then
// (unless that was taken) event 1201 for every item that is neither a submenu nor a separator; a chosen
// item's command 1200 takes the same way. Main thread.
#pragma once

#include <cstdint>

class QAction;
class QWidget;

namespace OV::UIA {

class HMenu {
public:
    // Item flags of insertItem.
    static constexpr uint32_t disabled = 0x1;    // disabled and grayed
    static constexpr uint32_t checked = 0x2;     // shows a check mark
    static constexpr uint32_t menuBreak = 0x4;   // starts a new column elsewhere; here a plain item
    static constexpr uint32_t defaultItem = 0x8; // shown as the menu's default item

    HMenu() = default;
    explicit HMenu(QWidget* menu) : handle_(menu) {}
    // Leaves the menu itself alone.
    virtual ~HMenu() = default;

    // Makes a new pop-up menu into the handle.
    void create();
    QWidget* handle() const { return handle_; }

    // Inserts before the position (negative or past the end: appends). The text is the label, and when the
    // accelerator has a key part, a tab and its accelerator text. Returns the position, or the new item
    // count when appended; 0 for a null menu (the item is lost).
    int32_t insertItem(int32_t position, const char* label, int32_t commandId, uint32_t flags,
                       uint32_t accelerator);
    // An item that opens the submenu, which the menu takes over.
    int32_t insertSubmenu(int32_t position, const char* label, HMenu& submenu);
    int32_t insertSeparator(int32_t position);
    // Removes the item; a submenu it opened is destroyed with it.
    void deleteItem(int32_t position);

    int32_t itemCount() const;
    // The item's command id; -1 for an item that opens a submenu, 0 for a separator or no item.
    int32_t itemId(int32_t position) const;
    // 1 opens a submenu, 2 separator, 0 otherwise.
    int32_t itemKind(int32_t position) const;
    // The accelerator key code kept with the item (0 for none).
    uint32_t itemAccelerator(int32_t position) const;
    // The flags the item was inserted with.
    uint32_t itemFlags(int32_t position) const;
    // The submenu an item opens, or null.
    QWidget* itemSubmenu(int32_t position) const;

    // Enables or grays the item with that command id, in this menu and its submenus.
    void enableItem(int32_t commandId, bool enable);
    // Depth-first in position order, skipping separators: the menu holding the item and its position.
    bool findItem(int32_t commandId, QWidget*& menu, int32_t& position) const;

protected:
    QWidget* handle_ = nullptr;
};

class HMenuBar : public HMenu {
public:
    using HMenu::HMenu;
    // Makes a new menu bar into the handle.
    void create();
};

class HPopupMenu : public HMenu {
public:
    using HMenu::HMenu;
};

} // namespace OV::UIA
