// The popup's cascade: opening at a point through the form manager's overlay, levels opened, placed and
// closed, the submenu countdown on the timer ticks, choosing, closing on a press outside; and the menu
// tree of PopupMenuControl with its standard levels and fonts.
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"

#include "zgl/Core/src/Controls/StandardMenuControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <algorithm>
#include <limits>

namespace OV::ZGL {

using DETAIL::IndexPath;
using DETAIL::MenuEntry;
using DETAIL::MenuList;

namespace {
GP::Rect moved(const GP::Rect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
int32_t widthOf(const GP::Rect& r) {
    return r.right - r.left;
}
int32_t heightOf(const GP::Rect& r) {
    return r.bottom - r.top;
}
} // namespace

PopupMenuControlBase::PopupMenuControlBase() {
    id = popupControlId;
    acceptsFocus = true;
    transparent = true;
}

PopupMenuControlBase::~PopupMenuControlBase() {
    // The levels tell the listeners they close while this object is still whole.
    deleteLevels();
}

// ---- levels ----------------------------------------------------------------------------------------------

MenuList* PopupMenuControlBase::level(uint32_t n) const {
    if (embedded == nullptr || n >= levelCount) return nullptr;
    return dynamic_cast<MenuList*>(embedded->findControl(static_cast<int32_t>(n)));
}

// The record lives on the stack and points at the caller's path, so listeners may use both only
// during the call.
bool PopupMenuControlBase::notifyMenu(uint32_t eventId, const IndexPath& path, MenuList* list) {
    MenuEventData note;
    note.data = const_cast<IndexPath*>(&path);
    note.path = &path;
    note.level = list;
    return notifyListeners(eventId, &note, true);
}

// A new highlight replaces the path and restarts the delay. A count of 10 opens on the tenth tick,
// 0 and 1 both on the next one, and a negative count never.
void PopupMenuControlBase::setPending(const IndexPath& path, int32_t ticks) {
    pendingPath = path;
    countdown = ticks;
}

void PopupMenuControlBase::activateSubForm() {
    if (embedded != nullptr && owner != nullptr) setCaptureForm(embedded);
}

Size PopupMenuControlBase::ownerSize() const {
    return owner != nullptr ? owner->getSize() : Size{};
}

// Repeated calls do no harm, which closeAll(), clearOwner() and the destructors rely on.
void PopupMenuControlBase::deleteLevels() {
    if (embedded != nullptr) embedded->deleteAllControls();
    levelCount = 0;
}

void PopupMenuControlBase::open(Point at, FormManager* formManager) {
    if (levelCount > 0) closeAll();
    levelCount = 0;
    host = formManager;
    // Showing the control in the overlay is what gives it an owner here, so the owner is tested
    // only afterwards.
    if (host != nullptr) host->showOverlayControl(this);
    if (owner == nullptr || embedded == nullptr) return;
    // An empty rectangle at the point serves as the origin for the anchor {0, 0}; fitToLevels()
    // later grows it to the size of the top level.
    SubFormControl::setRect({at.x, at.y, at.x, at.y});
    openLevel({0, 0}, {}, 0);
    activateSubForm();
}

void PopupMenuControlBase::closeAll() {
    if (levelCount == 0) return;
    pendingPath.clear();
    // Zeroed before anything is torn down: a listener that calls closeAll() again while the levels
    // are being destroyed returns at the first test.
    levelCount = 0;
    countdown = -1;
    if (host != nullptr) {
        // Hiding takes the control out of the overlay, which detaches it and so deletes the levels.
        host->hideOverlayControl();
    }
    // Without a host nothing has deleted the levels yet; after hiding there is nothing left to
    // delete.
    deleteLevels();
    if (owner != nullptr && hasMouseCapture()) owner->releaseMouseCapture();
}

void PopupMenuControlBase::closeLevelsBelow(const IndexPath& path) {
    // The level for a path has the index of the path's length: an empty path keeps level 0, a path
    // of one index keeps levels 0 and 1. The 64-bit sum cannot wrap.
    const uint64_t keep = uint64_t{path.size()} + 1;
    bool closed = false;
    while (levelCount > keep) {
        // Counting down first yields the id of the deepest level and hides it from level() while
        // it is destroyed.
        --levelCount;
        if (embedded != nullptr) embedded->deleteControl(static_cast<int32_t>(levelCount));
        closed = true;
    }
    if (closed) fitToLevels();
}

void PopupMenuControlBase::openLevel(Point anchor, const IndexPath& path, int32_t rowOffset) {
    if (embedded == nullptr) return;
    MenuList* list = createLevel(path, rowOffset);
    if (list == nullptr) return;
    // Listeners hear of the list before it is measured, so entries or fonts they change still
    // count in its size.
    notifyMenu(PopupMenuEvent::levelOpened, path, list);
    // The id must be the old count, because level() looks the list up by it.
    list->setId(static_cast<int32_t>(levelCount));
    ++levelCount;
    embedded->addControl(list);
    const Size limit = ownerSize();
    list->fitToContent(limit.width, limit.height);
    const GP::Rect& size = list->Control::rect;
    placeLevel(*list, {anchor.x, anchor.y, anchor.x + widthOf(size), anchor.y + heightOf(size)});
}

// Takes a rectangle relative to the control, works in owner-form coordinates so that it can
// compare with the owner's size, and converts back at the end.
void PopupMenuControlBase::placeLevel(MenuList& list, GP::Rect r) {
    const Size limit = ownerSize();
    r = moved(r, rect.left, rect.top);
    const int32_t n = list.id;
    if (n > 0) {
        if (MenuList* parent = level(static_cast<uint32_t>(n - 1))) {
            auto insets = [](const MenuList& l) {
                return l.leftInset() + l.rightInset() + (l.verticalShown ? l.buttonSpacing : 0);
            };
            // The distance from the right side of the parent to its left side. With widths 100 and
            // 120, an offset of -10 and insets of 4 per list it is -(100 - 20 + 120 - 4 - 4) =
            // -192, so a left edge of 308 becomes 116.
            const int32_t flip = -(widthOf(r) + 2 * submenuOffsetX + widthOf(parent->Control::rect) -
                                   insets(list) - insets(*parent));
            const MenuList* grandparent = n > 1 ? level(static_cast<uint32_t>(n - 2)) : nullptr;
            // A parent standing left of its own parent means the cascade already runs leftwards;
            // the new level goes on that way as long as it fits, instead of covering the earlier
            // levels.
            const bool parentFlipped =
                grandparent != nullptr && parent->Control::rect.left < grandparent->Control::rect.left;
            if (parentFlipped) {
                if (r.left + flip - submenuOffsetX >= 0) r = moved(r, flip, 0);
            } else if (r.right + submenuOffsetX >= limit.width) {
                r = moved(r, flip, 0);
            }
        }
    }
    // Right and bottom are corrected last, so they win if a list is larger than the owner.
    if (r.left < 0) r = moved(r, -r.left, 0);
    if (r.top < 0) r = moved(r, 0, -r.top);
    if (r.right > limit.width) r = moved(r, limit.width - r.right, 0);
    if (r.bottom > limit.height) r = moved(r, 0, limit.height - r.bottom);
    list.setRect(moved(r, -rect.left, -rect.top));
    fitToLevels();
}

// Forms the union of the levels' rectangles, then moves levels and control by opposite amounts so
// that nothing shifts on the screen. If a level reaches to -80, all levels move right by 80 and
// the control's left edge goes from 300 to 220.
void PopupMenuControlBase::fitToLevels() {
    GP::Rect box{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                 std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};
    bool any = false;
    for (uint32_t i = 0; i < levelCount; ++i) {
        const MenuList* l = level(i);
        // Empty lists would pull the box towards their position without showing anything.
        if (l == nullptr || l->Control::rect.isEmpty()) continue;
        const GP::Rect& r = l->Control::rect;
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
        any = true;
    }
    if (!any) return;
    if (box.left != 0 || box.top != 0)
        for (uint32_t i = 0; i < levelCount; ++i)
            if (MenuList* l = level(i)) l->setRect(moved(l->Control::rect, -box.left, -box.top));
    const GP::Rect target{rect.left + box.left, rect.top + box.top, rect.left + box.right,
                          rect.top + box.bottom};
    if (!(target == rect)) SubFormControl::setRect(target);
}

void PopupMenuControlBase::openPendingSubmenu() {
    // A copy, because closing levels can run listeners that set or clear the pending path.
    const IndexPath path = pendingPath;
    const MenuEntry* entry = entryAt(path);
    if (path.empty()) return;
    const IndexPath levelOfEntry(path.begin(), path.end() - 1);
    // Deeper levels close whatever the entry's kind, so resting on a plain entry also closes the
    // submenu of its neighbour.
    closeLevelsBelow(levelOfEntry);
    if (entry == nullptr || entry->kind() != MenuEntry::SubMenu || !entry->enabled) return;
    const MenuList* parent = level(static_cast<uint32_t>(levelOfEntry.size()));
    if (parent == nullptr) return;
    // Path indices count entries, rows count what the list shows: entry 3 in a list with a row
    // offset of 1 is row 2.
    const int32_t row = static_cast<int32_t>(path.back()) - parent->rowOffset;
    const GP::Rect cell = parent->cellRect(row, parent->columnCount() - 1);
    const GP::Rect& at = parent->Control::rect;
    // The lower right corner of the row's last cell, relative to the control, moved by the submenu
    // offsets.
    const Point anchor{at.left + cell.right + parent->scrollX + submenuOffsetX,
                       at.top + cell.bottom + parent->scrollY + submenuOffsetY};
    openLevel(anchor, path, 0);
    pendingPath.clear();
}

void PopupMenuControlBase::chooseEntry(const IndexPath& path) {
    notifyMenu(PopupMenuEvent::chosen, path, nullptr);
    // A listener may have changed or closed the menu: the entry is looked up again.
    MenuEntry* entry = entryAt(path);
    if (entry == nullptr) return;
    // Kind and action are copied out first, since the action may remove the very entry it belongs
    // to.
    const int32_t kind = entry->kind();
    if (entry->action) {
        const auto action = entry->action;
        action();
    }
    if (kind == MenuEntry::Common) {
        closeAll();
    } else if (kind == MenuEntry::SubMenu) {
        pendingPath = path;
        // The submenu opens on the next timer tick and not inside this call. Kinds other than
        // these two leave the cascade open.
        countdown = 0;
    }
}

// ---- the control -----------------------------------------------------------------------------------------

void PopupMenuControlBase::setOwner(Form* form) {
    SubFormControl::setOwner(form);
    if (embedded != nullptr) embedded->setBackgroundKind(0);
}

void PopupMenuControlBase::setFocusControl(Control* control, Form* form, bool focused) {
    // Only gaining focus inside the embedded form is held back; losing it still reaches the base.
    if (focused && form == embedded) return;
    SubFormControl::setFocusControl(control, form, focused);
}

// The levels go while the owner is still set, and the reset countdown keeps a later tick from
// opening a submenu.
void PopupMenuControlBase::clearOwner() {
    deleteLevels();
    SubFormControl::clearOwner();
    pendingPath.clear();
    levelCount = 0;
    countdown = -1;
}

bool PopupMenuControlBase::handleEvent(uint32_t eventId, UIA::EventData* data) {
    if (eventId == UIA::EventId::timer) {
        if (countdown == 0) {
            countdown = -1;
            openPendingSubmenu();
        } else if (countdown > 0) {
            if (--countdown == 0) {
                countdown = -1;
                openPendingSubmenu();
            }
        }
    } else if (eventId == ControlEvent::changed && levelCount > 0) {
        closeAll();
        return true;
    }
    const bool used = SubFormControl::handleEvent(eventId, data);
    if (used || eventId != UIA::EventId::mouseButton || data == nullptr) return used;
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    if (mouse->actionOrVertical == 2) return false;
    // The position is relative to the owner form, the levels are relative to this control.
    const int32_t x = mouse->x - rect.left, y = mouse->y - rect.top;
    for (uint32_t i = 0; i < levelCount; ++i) {
        const MenuList* l = level(i);
        // A press on a level counts as used even when the level did nothing with it, so it does
        // not fall through to what lies below.
        if (l != nullptr && Form::isPointInControl(*l, {x, y})) return true;
    }
    if (levelCount > 0) closeAll();
    // Reported as unused after closing, so the press goes on to the control underneath.
    return false;
}

// ---- PopupMenuControl ------------------------------------------------------------------------------------

PopupMenuControl::~PopupMenuControl() {
    // Listeners of the closing levels may still ask about entries: the tree goes only after them.
    deleteLevels();
}

// A path that leads nowhere counts as having no children.
uint32_t PopupMenuControl::childCount(const IndexPath& path) const {
    const MenuDataTreeNode* node = nodeAt(path);
    return node != nullptr ? node->childCount() : 0;
}

int32_t PopupMenuControl::entryKind(const IndexPath& path) const {
    const MenuEntry* entry = entryAt(path);
    return entry != nullptr ? entry->kind() : 0;
}

MenuEntry* PopupMenuControl::entryAt(const IndexPath& path) const {
    const MenuDataTreeNode* node = nodeAt(path);
    return node != nullptr ? node->entry.get() : nullptr;
}

// The caller takes the raw pointer; openLevel() gives it to the embedded form, which later deletes
// it.
MenuList* PopupMenuControl::createLevel(const IndexPath& path, int32_t rowOffset) {
    auto* list = new DETAIL::StandardMenuControl(this, path, rowOffset);
    applyFonts(*list);
    return list;
}

// A negative id leaves the list's own font alone. With entry font 5, no disabled font and
// highlight font 7, cells, headers and disabled entries get 5 and the selected entry 7.
void PopupMenuControl::applyFonts(MenuList& list) {
    auto apply = [&](DETAIL::FontRef& font, int32_t fontId) {
        if (fontId < 0) return;
        // createLevel() calls this before the list is added to a form, so there may be no font
        // manager yet.
        FontManager* fonts = list.owner != nullptr ? list.owner->fontManager() : nullptr;
        font.setResourceId(static_cast<uint32_t>(fontId), fonts, 0);
    };
    apply(list.cellItem.font, entryFontId);
    apply(list.headerItem.font, entryFontId);
    apply(list.cellItem.disabledFont, disabledFontId >= 0 ? disabledFontId : entryFontId);
    apply(list.cellItem.selectedFont, highlightedFontId >= 0 ? highlightedFontId : entryFontId);
}

bool PopupMenuControl::addMenuEntry(const IndexPath& path, MenuEntry* entry) {
    // Ownership is taken before the checks, so a refused entry is deleted on return.
    std::unique_ptr<MenuEntry> owned(entry);
    MenuDataTreeNode* node = nodeAt(path);
    if (node == nullptr || entry == nullptr) return false;
    node->newChild()->entry = std::move(owned);
    return true;
}

// Pointers obtained earlier from entryAt() must not be used after this.
void PopupMenuControl::removeAllMenuEntries() {
    children.clear();
}

} // namespace OV::ZGL
