// Popup menu controls: a cascade of menu lists shown above every form in the form manager's overlay. The
// top level opens at a point; a highlighted submenu entry opens its level beside it after a delay of timer
// ticks; levels that would leave the owner form flip to the other side or move inside it; choosing an entry
// reports its index path and closes the cascade; a press outside every level closes it and goes on to what
// lies below. PopupMenuControl keeps the menu tree itself and shows it in standard menu lists. Main thread.
#pragma once

#include "zgl/Core/src/Controls/MenuEntry_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::ZGL {

class FormManager;

namespace DETAIL {
class ListControlDefImpl;
template <typename List> class MenuControl;
using MenuList = MenuControl<ListControlDefImpl>;
} // namespace DETAIL

namespace PopupMenuEvent {
inline constexpr uint32_t chosen = 100001;      // before the entry's action runs
inline constexpr uint32_t levelOpened = 100101; // before the new level is placed and shown
inline constexpr uint32_t levelClosed = 100102; // the level's list is being destroyed
inline constexpr uint32_t highlighted = 100103;
} // namespace PopupMenuEvent

// The record of every popup menu event: the path of the entry or level and, for 100101, the new list. The
// base record's code is 0 and its data the path.
struct MenuEventData : ControlEventData {
    const DETAIL::IndexPath* path = nullptr;
    DETAIL::MenuList* level = nullptr;
};

class PopupMenuControlBase : public SubFormControl {
public:
    static constexpr int32_t popupControlId = 0xFFFABC;

    PopupMenuControlBase();
    ~PopupMenuControlBase() override;

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    // Only the levels paint; the rest of the bounding box shows what lies below.
    bool isTransparent() const override { return true; }
    bool getOpaqueRegion(GP::Region&) const override { return false; }
    // Levels get their keys through the overlay: a press on one leaves the keyboard focus where it was, so a
    // text box typing into its drop-down keeps it.
    void setFocusControl(Control* control, Form* form, bool focused) override;

    virtual uint32_t childCount(const DETAIL::IndexPath& path) const = 0;
    // 0 when the path leads to no entry.
    virtual int32_t entryKind(const DETAIL::IndexPath& path) const = 0;
    virtual DETAIL::MenuEntry* entryAt(const DETAIL::IndexPath& path) const = 0;
    virtual DETAIL::MenuList* createLevel(const DETAIL::IndexPath& path, int32_t rowOffset) = 0;
    // Reached from a level only for enabled, selectable entries.
    virtual void chooseEntry(const DETAIL::IndexPath& path);

    // Opens the top level at a point of the form the host's overlay shows; without a host, at a point of
    // the form that already holds the control.
    void open(Point at, FormManager* formManager);
    void closeAll();
    // Closes every level deeper than the one showing the children of the path's node.
    void closeLevelsBelow(const DETAIL::IndexPath& path);
    // Level n of the cascade, or null.
    DETAIL::MenuList* level(uint32_t n) const;
    uint32_t openLevelCount() const { return levelCount; }
    bool isOpen() const { return levelCount > 0; }
    // A level highlighted an entry: it opens (when it leads to a submenu) after the delay.
    void setPending(const DETAIL::IndexPath& path, int32_t ticks);
    bool notifyMenu(uint32_t eventId, const DETAIL::IndexPath& path, DETAIL::MenuList* list);
    // Makes the sub-form the one that receives the mouse again.
    void activateSubForm();

    FormManager* host = nullptr;
    uint32_t levelCount = 0;
    int32_t submenuOffsetX = -10;
    int32_t submenuOffsetY = -10;
    DETAIL::IndexPath pendingPath;
    int32_t countdown = -1;
    int32_t submenuDelay = 10;

protected:
    // Anchor relative to the control.
    void openLevel(Point anchor, const DETAIL::IndexPath& path, int32_t rowOffset);
    void placeLevel(DETAIL::MenuList& list, GP::Rect r);
    void openPendingSubmenu();
    // Moves the levels and the control so that the control is the bounding box of the levels.
    void fitToLevels();
    void deleteLevels();
    Size ownerSize() const;
};

class PopupMenuControl : public PopupMenuControlBase, public DETAIL::MenuDataTreeNode {
public:
    PopupMenuControl() = default;
    ~PopupMenuControl() override;

    uint32_t childCount(const DETAIL::IndexPath& path) const override;
    int32_t entryKind(const DETAIL::IndexPath& path) const override;
    DETAIL::MenuEntry* entryAt(const DETAIL::IndexPath& path) const override;
    DETAIL::MenuList* createLevel(const DETAIL::IndexPath& path, int32_t rowOffset) override;

    // Appends the entry (owned from now on) under the node of the path; false (and the entry deleted)
    // when the path leads nowhere.
    bool addMenuEntry(const DETAIL::IndexPath& path, DETAIL::MenuEntry* entry);
    void removeAllMenuEntries();
    void setFontId(int32_t id) { entryFontId = id; }
    void setSecondFontId(int32_t id) { disabledFontId = id; }
    void setHighlightFontId(int32_t id) { highlightedFontId = id; }
    // The popup's fonts into a level's items.
    void applyFonts(DETAIL::MenuList& list);

    int32_t entryFontId = -1;
    int32_t disabledFontId = -1;    // -1: the entry font
    int32_t highlightedFontId = -1; // -1: the entry font
};

} // namespace OV::ZGL
