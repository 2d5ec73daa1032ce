// Popup menus: entries, the open tree, placing and scrolling, pointer tracking, choosing, drawing and the
// menu record.
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include "framework/EventTarget_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <algorithm>
#include <cmath>

namespace OV::ZGL {

namespace {

// While this bit is set in a wheel event's modifiers, a notch scrolls by the shown height instead
// of by one row.
constexpr uint32_t ctrlModifier = 0x20000000;

// The right and bottom edges lie outside, so a point on the border of two adjacent rectangles
// belongs to one of them only.
bool holds(const GP::Rect& r, Point p) {
    return !r.isEmpty() && r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// Empty rectangles are left out of the union: {0,0,0,0} with {50,60,90,100} gives the second one,
// where plain minimums would stretch it to the origin.
GP::Rect unite(const GP::Rect& a, const GP::Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Translations of menu keys are looked up once per key for the life of the process.
std::string translatedKey(const std::string& key) {
    return DETAIL::recordText(key, 2);
}

} // namespace

// Built at the first call, so other static initialisers can use it. The constructor copies the
// look into a menu, while closePopupsOfOtherWindows is read again each time a menu opens.
PopupMenuDefaults& popupMenuDefaults() {
    static PopupMenuDefaults defaults;
    return defaults;
}

// Menus that already exist keep their look, and closePopupsOfOtherWindows is left as it was.
void setPopupMenuDefaults(int32_t fontId, uint32_t background, uint32_t highlight, uint32_t shadow,
                          uint32_t line, bool highlightTextStyle) {
    PopupMenuDefaults& d = popupMenuDefaults();
    d.fontId = fontId;
    d.background = background;
    d.highlight = highlight;
    d.shadow = shadow;
    d.line = line;
    d.highlightTextStyle = highlightTextStyle;
}

void applyApplicationPopupMenuDefaults() {
    // The background's alpha of 0xF2 does not reach the screen: drawOpen sets the alpha bits, so
    // the body is painted as 0xFFCED4DC.
    setPopupMenuDefaults(19, 0xF2CED4DC, 0xFFB0B0B0, 0xFF003200, 0xFF003200, false);
    popupMenuDefaults().closePopupsOfOtherWindows = true;
}

// Only the font's id is stored here. The font itself comes from the form's font manager, so it has
// to wait for setOwner.
PopupMenu::PopupMenu() {
    const PopupMenuDefaults& d = popupMenuDefaults();
    Control::typeName = PopupMenu::typeName();
    layer = 7;
    backgroundColour = d.background;
    highlightColour = d.highlight;
    shadowColour = d.shadow;
    lineColour = d.line;
    fontId = d.fontId;
    highlightTextStyle = d.highlightTextStyle;
}

PopupMenu::~PopupMenu() {
    // An open root must leave the overlay, which would otherwise keep pointing at it.
    if (open_ && parentMenu == nullptr) {
        // Sub-menus close first, while the root is still whole, because their redraw goes through
        // the root's owner.
        closeSubMenus();
        close(current == this);
    }
    // This has to run in this destructor: once Control's destructor is reached, the override that
    // releases the font can no longer be called.
    if (owner != nullptr) PopupMenu::clearOwner();
    // Both pointers are static and outlive the menu. Sub-menus clear their own when the entries
    // are destroyed after this body.
    if (current == this) current = nullptr;
    if (hovered == this) hovered = nullptr;
    selectedIndex = -1;
}

// ---- entries ---------------------------------------------------------------------------------------------

PopupMenuEntry* PopupMenu::item(int32_t index) {
    // Callers pass -1 for "no row" and rely on the null answer. The sign is tested before the
    // cast, which would turn -1 into a huge index.
    return index >= 0 && index < itemCount() ? entries[static_cast<size_t>(index)].get() : nullptr;
}

const PopupMenuEntry* PopupMenu::item(int32_t index) const {
    return index >= 0 && index < itemCount() ? entries[static_cast<size_t>(index)].get() : nullptr;
}

// Adding a row does not resize an open menu: its rectangle is worked out in open() and stays until
// the next opening.
int32_t PopupMenu::addEntry(std::string text, const char* buttonText, int64_t value, bool notSaved) {
    auto e = std::make_unique<PopupMenuEntry>();
    // The copy is taken before the next line moves the text away; swapping the two would leave the
    // button text empty.
    e->buttonText = buttonText != nullptr ? std::string(buttonText) : text;
    e->text = std::move(text);
    e->value = value;
    e->valueNotSaved = notSaved;
    entries.push_back(std::move(e));
    return itemCount() - 1;
}

// A null text becomes an empty row text, since a std::string must not be built from a null
// pointer.
int32_t PopupMenu::addItem(const char* text, const char* buttonText, int32_t value) {
    return addEntry(text != nullptr ? std::string(text) : std::string(), buttonText, value, false);
}

int32_t PopupMenu::addItemString(const std::string& text, const char* buttonText, int32_t value) {
    return addEntry(text, buttonText, value, false);
}

// The entry is flagged whatever its size, because a record has only 32 bits for a value: even 5
// given here is written as 0.
int32_t PopupMenu::addItem64(const std::string& text, const char* buttonText, int64_t value) {
    return addEntry(text, buttonText, value, true);
}

void PopupMenu::addSeparator() {
    auto e = std::make_unique<PopupMenuEntry>();
    e->separator = true;
    entries.push_back(std::move(e));
}

// The new row is blank but not a separator, so it takes a full row's height and can be chosen. The
// caller fills it through item().
int32_t PopupMenu::appendEntry() {
    entries.push_back(std::make_unique<PopupMenuEntry>());
    return itemCount() - 1;
}

bool PopupMenu::setItemText(int32_t index, const char* text, const char* buttonText) {
    PopupMenuEntry* e = item(index);
    if (e == nullptr) return false;
    e->text = text != nullptr ? text : "";
    // Without a button text the new row text replaces the old button text too, so the two cannot
    // drift apart.
    e->buttonText = buttonText != nullptr ? std::string(buttonText) : e->text;
    return true;
}

// Any state but 0 makes the whole menu reserve the mark column, only 1 draws a mark, and choosing
// the row swaps 1 and 2.
bool PopupMenu::setItemCheck(int32_t index, int32_t state) {
    PopupMenuEntry* e = item(index);
    if (e == nullptr) return false;
    e->check = state;
    return true;
}

// The text is kept, so a row with text becomes a caption of full height, while one without text
// shrinks to a thin line.
bool PopupMenu::setItemSeparator(int32_t index, bool separator) {
    PopupMenuEntry* e = item(index);
    if (e == nullptr) return false;
    e->separator = separator;
    return true;
}

// On false the caller still owns the sub-menu. Build a tree from the top down: sub-menus already
// attached to `subMenu` keep it as their parent, and root() climbs one step only.
bool PopupMenu::attachSubMenu(int32_t index, PopupMenu* subMenu) {
    PopupMenuEntry* e = item(index);
    if (e == nullptr || subMenu == nullptr || subMenu == this) return false;
    subMenu->parentMenu = parentMenu != nullptr ? parentMenu : this;
    // A sub-menu the entry held before is destroyed here, with everything below it.
    e->subMenu.reset(subMenu);
    return true;
}

void PopupMenu::removeAllItems() {
    if (hovered != nullptr && hovered != this) {
        // A hovered sub-menu is about to go.
        for (PopupMenu* m = hovered; m != nullptr; m = m->parentMenu)
            if (m == this) hovered = nullptr;
    }
    // This destroys the attached sub-menus as well, so pointers obtained from item() or given to
    // attachSubMenu are dead afterwards.
    entries.clear();
    selectedIndex = -1;
    highlightedIndex = -1;
}

// The first match wins. Separators and appended rows keep the value -1, so a search for -1 can
// find one of them.
int32_t PopupMenu::indexOfValue(int64_t value) const {
    for (int32_t i = 0; i < itemCount(); ++i)
        if (entries[static_cast<size_t>(i)]->value == value) return i;
    return -1;
}

void PopupMenu::setFontId(int32_t id) {
    if (id == fontId) return;
    fontId = id;
    // Only an attached root loads the font at once, because sub-menus draw with the root's. An
    // unattached root picks up the new id in setOwner. An open menu keeps its old rectangle until
    // it is opened again.
    if (parentMenu == nullptr && owner != nullptr)
        font.setResourceId(static_cast<uint32_t>(id), owner->fontManager(), 0);
}

// ---- tree ------------------------------------------------------------------------------------------------

PopupMenu* PopupMenu::root() {
    // One step is enough because attachSubMenu stores the root, not the direct holder, as the
    // parent.
    return parentMenu != nullptr ? parentMenu : this;
}

const PopupMenu* PopupMenu::root() const {
    return parentMenu != nullptr ? parentMenu : this;
}

Form* PopupMenu::rootOwner() const {
    // attachSubMenu gives a sub-menu no owner of its own, so code that needs the form has to ask
    // the root.
    return root()->owner;
}

Font* PopupMenu::rootFont() const {
    return root()->font.get();
}

// True for this menu also while another menu's tree is open, so a press on a closed menu does not
// open it as long as another tree is shown.
bool PopupMenu::treeIsOpen() const {
    return current != nullptr || open_;
}

PopupMenu* PopupMenu::openMenuAt(Point p) {
    // The root is tested first and wins where a sub-menu overlaps it, as happens when a sub-menu
    // is pushed back at the host's right edge.
    PopupMenu* top = current != nullptr ? current : root();
    if (top->open_ && holds(top->popupRect, p)) return top;
    // Depth first through the open sub-menus.
    std::vector<PopupMenu*> stack{top};
    while (!stack.empty()) {
        PopupMenu* m = stack.back();
        stack.pop_back();
        // Pushing in reverse makes the first entry's sub-menu come off the stack first. Closed
        // ones are walked through but not returned.
        for (auto it = m->entries.rbegin(); it != m->entries.rend(); ++it) {
            PopupMenu* sub = (*it)->subMenu.get();
            if (sub != nullptr) stack.push_back(sub);
        }
        if (m != top && m->open_ && holds(m->popupRect, p)) return m;
    }
    return nullptr;
}

// Asked before any hit test, so that a thumb drag goes on while the pointer is outside the menu.
// close() resets the flag.
PopupMenu* PopupMenu::draggingMenu() {
    std::vector<PopupMenu*> stack{current != nullptr ? current : root()};
    while (!stack.empty()) {
        PopupMenu* m = stack.back();
        stack.pop_back();
        if (m->dragging) return m;
        for (const auto& e : m->entries)
            if (e->subMenu != nullptr) stack.push_back(e->subMenu.get());
    }
    return nullptr;
}

void PopupMenu::collectPopupRects(GP::Rect& area) const {
    for (const auto& e : entries) {
        if (e->subMenu == nullptr) continue;
        // Closed sub-menus count too. close() leaves popupRect in place, and this is how the area
        // of a sub-menu that has just closed gets repainted.
        area = unite(area, e->subMenu->popupRect);
        e->subMenu->collectPopupRects(area);
    }
}

void PopupMenu::redrawPopupArea() {
    // The open tree's root comes first, so callers redraw before they set `current` to null.
    const PopupMenu* top = current != nullptr ? current : root();
    GP::Rect area = top->popupRect;
    top->collectPopupRects(area);
    area = unite(area, top->savedControlRect);
    if (Form* f = top->rootOwner(); f != nullptr && !area.isEmpty()) f->invalidateRect(area);
}

// Walks the whole tree, so that chooseEntry can then mark a single row as the selected one.
void PopupMenu::clearSelection() {
    selectedIndex = -1;
    for (const auto& e : entries)
        if (e->subMenu != nullptr) e->subMenu->clearSelection();
}

// ---- geometry --------------------------------------------------------------------------------------------

int32_t PopupMenu::rowHeight() const {
    const Font* f = rootFont();
    // With the default spacing 2 and inset 0, a font of line height 16 gives 18. Without a font
    // the row is 2 + 0 + 10 = 12 high, so geometry still works before the font is loaded.
    return f != nullptr ? f->lineHeight() + 2 * textInset + rowSpacing : rowSpacing + 2 * textInset + 10;
}

int32_t PopupMenu::entryHeight(int32_t index) const {
    const PopupMenuEntry* e = item(index);
    if (e == nullptr) return 0;
    // A textless separator is 3 high with the default spacing. Because heights differ, row
    // positions must be summed and cannot be had by multiplying.
    return e->separator && e->text.empty() ? rowSpacing + 1 : rowHeight();
}

// A negative index gives 0 and one past the end gives the full height, which contentHeight relies
// on.
int32_t PopupMenu::heightAbove(int32_t index) const {
    int32_t h = 0;
    for (int32_t i = 0; i < index && i < itemCount(); ++i)
        h += entryHeight(i);
    return h;
}

int32_t PopupMenu::contentHeight() const {
    return heightAbove(itemCount());
}

int32_t PopupMenu::measure(int32_t& width, int32_t& height) {
    const int32_t row = rowHeight();
    const Font* f = rootFont();
    int32_t widest = 0;
    bool checks = false;
    for (const auto& e : entries) {
        int32_t w = f != nullptr ? f->textWidth(e->text.c_str(), static_cast<int32_t>(e->text.size())) : 0;
        // Keeps 10 pixels, with the default mark size, for the arrow that drawOpen paints at the
        // right edge.
        if (e->subMenu != nullptr) w += 2 * markSize + 4;
        widest = std::max(widest, w);
        checks = checks || e->check != 0;
    }
    // One row with a check state indents them all, by 3 + 5 = 8 pixels at the default mark size.
    // drawOpen works out the same column by itself, so change both together.
    width = widest + 2 * textInset + (checks ? markSize + 5 : 0);
    height = contentHeight();
    return row;
}

// Cuts the size to the limits, then shifts the rectangle into the host. The right and bottom edges
// are corrected first and the left and top last, so a negative starting point is handled too.
void PopupMenu::placePopup(Point at, int32_t w, int32_t h, Size host) {
    bool bar = false;
    if (maximumHeight >= 0 && h > maximumHeight) {
        h = maximumHeight;
        bar = true;
    }
    if (h > host.height) {
        h = host.height;
        bar = true;
    }
    if (bar) w += scrollBarWidth + margin;
    scrollBarShown = bar;
    // A fixed width replaces the measured one, including the room just added for the scroll bar.
    // The default minimum of -1 has no effect.
    int32_t width = fixedWidth >= 0 ? fixedWidth : w;
    width = std::max(width, minimumWidth);
    GP::Rect r{at.x, at.y, at.x + std::min(host.width, width), at.y + h};
    // Shifted, not narrowed: at x = 950 with width 100 in a host 1000 wide, the menu spans 900 to
    // 1000.
    if (r.right > host.width) {
        r.left -= r.right - host.width;
        r.right = host.width;
    }
    if (r.left < 0) {
        r.right -= r.left;
        r.left = 0;
    }
    if (r.bottom > host.height) {
        r.top -= r.bottom - host.height;
        r.bottom = host.height;
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    popupRect = r;
    // This takes off what open() added to the height. Rows 100 high give 100 + 1 + 8 = 109, and
    // 109 - 4 - 4 - 1 leaves exactly 100 for them. Change both places together.
    contentRect = {r.left + margin, r.top + margin, r.right - margin - (bar ? scrollBarWidth + margin : 0),
                   r.bottom - margin - shadowWidth};
    // contentRect must be set by now, because scrollTo measures the shown height from it.
    scrollOffset = 0;
    scrollTo(0);
}

void PopupMenu::scrollTo(int32_t y) {
    const int32_t shown = contentRect.bottom - contentRect.top;
    // The offset runs from shown minus content up to 0. With 100 shown of 180, a request for -200
    // becomes -80. With 60 of content the lower bound is +40, which the outer minimum turns into
    // 0.
    scrollOffset = std::min(0, std::max(y, shown - contentHeight()));
}

int32_t PopupMenu::entryAt(Point p) const {
    if (!holds(contentRect, p) || entries.empty()) return -1;
    // scrollOffset is zero or negative, so subtracting it adds the hidden height. With top 10,
    // offset -30 and y = 15, d is 35; rows of 18 leave 17, then -1, so row 1 is hit.
    int32_t d = p.y - (contentRect.top + scrollOffset);
    int32_t i = 0;
    for (; i < itemCount(); ++i) {
        d -= entryHeight(i);
        if (d < 0) return i;
    }
    // A point in the content area below the last row counts as the last row. Separators are
    // returned too, so callers must sort them out.
    return itemCount() - 1;
}

// ---- showing ---------------------------------------------------------------------------------------------

void PopupMenu::open(Point at, Form* form, bool useOverlay, bool captureMouse) {
    releaseSuppressCount = releaseSuppressTicks;
    overlayFlag = useOverlay;
    overlayManager = nullptr;
    Size hostSize;
    if (form == nullptr) {
        form = rootOwner();
        // Sub-menus opened by the pointer come this way with the overlay asked for. Clearing the
        // flag keeps their close() from hiding the overlay that still shows the root.
        overlayFlag = false;
        if (form != nullptr) hostSize = form->getSize();
    } else if (useOverlay) {
        FormManager* manager = form->formManager();
        if (manager != nullptr) {
            // The overlay shows one control: a tree open there closes before this menu takes its place.
            if (current != nullptr && current != this && current->owner == &manager->overlay)
                closeCurrentPopup();
            form->pointToOverlay(at);
            manager->showOverlayControl(this);
            overlayManager = manager;
            hostSize = manager->overlay.getSize();
        } else {
            // A form outside a form manager shows the menu in itself.
            overlayFlag = false;
            if (Form* o = rootOwner()) hostSize = o->getSize();
        }
    } else if (Form* o = rootOwner()) {
        hostSize = o->getSize();
    }
    int32_t w = 0, h = 0;
    measure(w, h);
    w += shadowWidth + 2 * margin;
    h += shadowWidth + 2 * margin;
    placePopup(at, w, h, hostSize);
    if (parentMenu == nullptr) {
        setRect(popupRect);
    } else {
        // The root's control rectangle grows to take in the sub-menu, so that pointer events over
        // it still reach the root, which handles them for the whole tree.
        GP::Rect cover = popupRect;
        for (PopupMenu* m = parentMenu; m != nullptr; m = m->parentMenu) {
            cover = unite(m->rect, cover);
            m->setRect(cover);
        }
    }
    // The menu opens with its last chosen row lit.
    highlightedIndex = selectedIndex;
    open_ = true;
    if (current != nullptr) {
        // A tree in another frame is closed, and this menu then goes on to become the current
        // root.
        if (popupMenuDefaults().closePopupsOfOtherWindows && current != this && form != nullptr &&
            current->rootOwner() != nullptr && current->rootOwner()->frame() != form->frame())
            closeCurrentPopup();
        // With a tree still open this is normally one of its sub-menus: the root stays current and
        // keeps the mouse capture, `captureMouse` is ignored, and the caller does the redraw.
        if (current != nullptr) return;
    }
    current = this;
    if (captureMouse && owner != nullptr) owner->setMouseCapture(this);
    redrawPopupArea();
}

void PopupMenu::close(bool forgetCurrent) {
    // Remembered first because open_ is cleared at once, while the redraw and the restoring of the
    // rectangle below depend on it.
    const bool wasOpen = open_;
    open_ = false;
    dragging = false;
    if (owner != nullptr && owner->captureControl == this) owner->releaseMouseCapture();
    if (wasOpen) redrawPopupArea();
    // A root shown in a form of its own takes its place there again, so that the next press finds it.
    if (parentMenu == nullptr && !overlayFlag && wasOpen) setRect(savedControlRect);
    if (overlayFlag && overlayManager != nullptr) {
        // Flag and manager are cleared before the overlay is emptied, so that a nested close() of
        // this menu finds nothing left to hide.
        overlayFlag = false;
        FormManager* manager = overlayManager;
        overlayManager = nullptr;
        // Only while the overlay still shows this menu: it may have been emptied meanwhile.
        if (manager->overlay.holdsControl(this)) manager->hideOverlayControl();
    }
    // Cleared even if another menu of the tree was under the pointer. Code that closes only a
    // sub-menu has to set it again.
    hovered = nullptr;
    if (forgetCurrent) current = nullptr;
}

void PopupMenu::closeSubMenus() {
    for (const auto& e : entries) {
        PopupMenu* sub = e->subMenu.get();
        if (sub == nullptr) continue;
        // The deepest menus close first. A closed sub-menu is searched as well, and `current` is
        // kept because the root may stay open.
        sub->closeSubMenus();
        if (sub->open_) sub->close(false);
    }
}

void PopupMenu::closeCurrentPopup() {
    // The local copy is needed because clearOwner sets `current` to null if it runs on the root
    // during the closing.
    PopupMenu* top = current;
    if (top == nullptr) return;
    if (top->owner != nullptr && top->owner->captureControl == top) top->owner->releaseMouseCapture();
    top->closeSubMenus();
    top->close(false);
    // Cleared last, since the redraws inside close() find the tree through it. No listener is told
    // here; callers send event 100101 themselves.
    current = nullptr;
    hovered = nullptr;
}

bool PopupMenu::chooseEntry(PopupMenu* holder, int32_t index, uint32_t eventId, UIA::EventData* data) {
    chosen = false;
    const PopupMenuEntry* e = holder != nullptr ? holder->item(index) : nullptr;
    // Separators, captions, rows with a sub-menu and the index -1 are refused before anything
    // changes, so the tree stays open.
    if (e == nullptr || e->separator || e->subMenu != nullptr) return false;
    (current != nullptr ? current : this)->clearSelection();
    clearSelection();
    chosen = true;
    holder->selectedIndex = index;
    // Choosing swaps 1 and 2; a row with 0 stays without a mark.
    if (PopupMenuEntry* m = holder->item(index); m->check != 0) m->check = m->check == 1 ? 2 : 1;
    // The tree closes before the listeners hear of the choice, so they find no menu open and can
    // open another one.
    if (current != nullptr) {
        redrawPopupArea();
        closeCurrentPopup();
    }
    PopupMenuChoiceData choice;
    choice.code = static_cast<int32_t>(eventId);
    choice.data = data;
    choice.row = index;
    choice.index = index;
    // The index counts within the holding menu, so listeners on the root need this pointer to tell
    // equal indices of different sub-menus apart.
    choice.menu = holder;
    notifyListeners(ControlEvent::changed, &choice, false);
    // Event 100101 follows both a choice and a dismissal, but only a choice sends `changed` before
    // it.
    ControlEventData ended(static_cast<int32_t>(eventId), data);
    notifyListeners(100101, &ended, false);
    return true;
}

// ---- events ----------------------------------------------------------------------------------------------

bool PopupMenu::handleEvent(uint32_t eventId, UIA::EventData* data) {
    switch (eventId) {
    case UIA::EventId::timer:
        // Counts down to 0 and stops there; the -1 of a menu that was not opened stays as it is.
        if (releaseSuppressCount > 0) --releaseSuppressCount;
        return false;
    case UIA::EventId::mouseButton: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        if (mouse == nullptr) return false;
        const Point p{mouse->x, mouse->y};
        if (mouse->actionOrVertical == 1) {
            // A new press ends the waiting time, so its own release is not swallowed with that of
            // the opening click.
            releaseSuppressCount = 0;
            if (mouse->buttonOrDelta == 1) {
                if (treeIsOpen()) {
                    PopupMenu* m = menuAt(p);
                    if (m->scrollBarShown) {
                        GP::Rect grip = m->thumbRect;
                        const int32_t h = grip.bottom - grip.top;
                        // A thin thumb gets a grip 16 pixels high: one from 100 to 104 has its
                        // centre at 102 and can be caught from 94 to 110.
                        if (h < 16) {
                            const int32_t centre = (grip.top + grip.bottom) / 2;
                            grip.top = centre - 8;
                            grip.bottom = centre + 8;
                        }
                        if (holds(grip, p)) {
                            m->dragStartY = p.y;
                            m->dragStartOffset = m->scrollOffset;
                            m->dragging = true;
                        }
                    }
                    // A press inside or outside the open tree only gets consumed; choosing and
                    // dismissing wait for the release.
                    return true;
                }
                // The two numberings cross: the left button is 1 in the event but mode 2 here, the
                // right button is 2 in the event but mode 1.
                if (openMode == 2 || openMode == 3) {
                    open(p, nullptr, false, true);
                    return true;
                }
                return false;
            }
            if (mouse->buttonOrDelta == 2 && !treeIsOpen() && (openMode == 1 || openMode == 3)) {
                open(p, nullptr, false, true);
                return true;
            }
            return false;
        }
        if (mouse->actionOrVertical != 2) return false;
        if (releaseSuppressCount > 0) return true;
        // A release with nothing open (a closed menu's own area) is no dismissal.
        if (!treeIsOpen()) return false;
        if (PopupMenu* d = draggingMenu()) {
            // The release that ends a drag does not choose, even when it falls on a row.
            d->dragging = false;
            return true;
        }
        if (PopupMenu* m = openMenuAt(p)) {
            // The choice goes through the root, whose listeners are told. The release is consumed
            // even if the choice is refused, so a click on a separator, margin or scroll bar
            // leaves the menu open.
            root()->chooseEntry(m, m->entryAt(p), UIA::EventId::mouseButton, mouse);
            return true;
        }
        redrawPopupArea();
        closeCurrentPopup();
        ControlEventData ended(static_cast<int32_t>(UIA::EventId::mouseButton), mouse);
        notifyListeners(100101, &ended, false);
        return true;
    }
    case UIA::EventId::mouseMove: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        if (mouse == nullptr || !treeIsOpen()) return false;
        const Point p{mouse->x, mouse->y};
        // A thumb drag follows the pointer wherever it goes.
        if (PopupMenu* d = draggingMenu()) {
            const int32_t shown = d->contentRect.bottom - d->contentRect.top;
            const int32_t total = d->contentHeight();
            // With 100 of 400 shown the ratio is 0.25, so a drag of 10 pixels moves the rows by
            // 40. The test also keeps an empty menu from dividing by zero.
            const double ratio = total > shown && total > 0 ? static_cast<double>(shown) / total : 1.0;
            // Moving the thumb down moves the rows up.
            const int32_t moved = static_cast<int32_t>(std::lround((p.y - d->dragStartY) / ratio));
            // Taken from the offset at the start of the drag, so rounding does not add up over
            // many moves. The inner maximum keeps the lower bound from exceeding 0, which
            // std::clamp requires.
            d->scrollOffset = std::clamp(d->dragStartOffset - moved, -std::max(0, total - shown), 0);
            redrawPopupArea();
            return true;
        }
        PopupMenu* m = openMenuAt(p);
        // Outside the menus the lit row and its sub-menu stay, so the pointer can cross the
        // one-pixel gap between a menu and its sub-menu.
        if (m == nullptr) return false;
        hovered = m;
        int32_t row = m->entryAt(p);
        if (row < 0) return false;
        // A bare line clears the highlight. A caption is lit like a row, although it cannot be
        // chosen.
        if (const PopupMenuEntry* e = m->item(row); e->separator && e->text.empty()) row = -1;
        const bool moved = row != m->highlightedIndex;
        if (moved) {
            if (PopupMenuEntry* previous = m->item(m->highlightedIndex);
                previous != nullptr && previous->subMenu != nullptr && previous->subMenu->open_) {
                redrawPopupArea();
                previous->subMenu->closeSubMenus();
                previous->subMenu->close(false);
                // close() has just cleared it, and the wheel and hints need the menu under the
                // pointer.
                hovered = m;
            }
            m->highlightedIndex = row;
        }
        const PopupMenuEntry* e = m->item(row);
        // Tested apart from `moved`, so a row that is already lit opens its sub-menu again if that
        // was closed.
        if (e != nullptr && e->subMenu != nullptr && !e->subMenu->open_) {
            e->subMenu->open({m->popupRect.right + 1, m->popupRect.top + m->margin + m->heightAbove(row)},
                             nullptr, true, true);
        } else if (!moved) {
            return false;
        }
        redrawPopupArea();
        return true;
    }
    case UIA::EventId::mouseWheel: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        PopupMenu* m = hovered != nullptr ? hovered : this;
        if (mouse != nullptr && m->open_) {
            const int32_t shown = m->contentRect.bottom - m->contentRect.top;
            const int32_t step = (mouse->modifiers & ctrlModifier) != 0 ? shown : m->rowHeight();
            // A notch is 120 units, and fine wheels send less. For rows of 18, a delta of 30 gives
            // 4.5, which scrolls 5 and keeps -0.5; the next one gives 4, so both together make the
            // exact 9.
            const float move = static_cast<float>(step) * static_cast<float>(mouse->buttonOrDelta) / 120.0f +
                               m->wheelRemainder;
            const float whole = std::round(move);
            m->wheelRemainder = move - whole;
            m->scrollTo(m->scrollOffset + static_cast<int32_t>(whole));
            redrawPopupArea();
        }
        return true;
    }
    case ControlEvent::changed:
        // An open menu that receives this event closes without a choice. chooseEntry closes the
        // tree before it notifies, so its own event would find the menu closed.
        if (open_) {
            redrawPopupArea();
            closeCurrentPopup();
            ControlEventData ended(static_cast<int32_t>(ControlEvent::changed), data);
            notifyListeners(100101, &ended, false);
        }
        return true;
    case ControlEvent::hintQuery: {
        auto* query = static_cast<HintQueryEventData*>(data);
        // The hint belongs to the lit row of the menu last under the pointer, which may be a
        // sub-menu.
        const PopupMenuEntry* e = hovered != nullptr ? hovered->item(hovered->highlightedIndex) : nullptr;
        if (query == nullptr || e == nullptr || e->hint.empty()) return false;
        query->text = e->hint;
        query->answered = true;
        return true;
    }
    default:
        return false;
    }
}

// ---- attachment ------------------------------------------------------------------------------------------

void PopupMenu::setOwner(Form* form) {
    if (form != nullptr && fontId != 0 && font.get() == nullptr)
        font.setResourceId(static_cast<uint32_t>(fontId), form->fontManager(), 0);
    Control::setOwner(form);
    // The rectangle at attachment is the menu's own place in the form. open() overwrites `rect`,
    // and close() restores it from this copy.
    savedControlRect = rect;
    subscribeTimer(0, 1);
}

void PopupMenu::clearOwner() {
    if (owner == nullptr) return;
    unsubscribeTimer(0);
    // Without the timer the count could not run down, and a left-over value would swallow releases
    // after the next attachment.
    releaseSuppressCount = -1;
    // Must come before Control::clearOwner, because the font goes back to the manager of the form
    // being left.
    font.release(owner->fontManager());
    if (current == this) current = nullptr;
    Control::clearOwner();
}

// ---- drawing ---------------------------------------------------------------------------------------------

void PopupMenu::drawOpen(UIA::Picture& picture) {
    const GP::Rect& r = popupRect;
    const GP::Rect& c = contentRect;
    const int32_t s = shadowWidth;
    const int32_t right = r.right - s, bottom = r.bottom - s;
    // The body is drawn opaque: the colour's own alpha let the forms below (the header's texts) show
    // through the entries.
    const uint32_t body = backgroundColour | 0xFF000000u;
    for (int32_t y = r.top; y < bottom; ++y) {
        // Beside the rows only the margins are filled; the entry loop paints the background
        // between them.
        if (y >= c.top && y < c.bottom) {
            picture.fillRect(r.left, y, c.left - r.left, 1, body);
            picture.fillRect(c.right, y, right - c.right, 1, body);
        } else {
            // The first and last lines are one pixel shorter at each end, which rounds the
            // corners.
            const int32_t cut = y == r.top || y == bottom - 1 ? 1 : 0;
            picture.fillRect(r.left + cut, y, right - r.left - 2 * cut, 1, body);
        }
    }
    if (s > 0) {
        // The strips start one shadow width in from the top and the left, which makes the body
        // look raised. They do not overlap, and the square at the bottom right stays unpainted.
        picture.fillRect(r.right - s, r.top + s, s, r.bottom - s - (r.top + s), shadowColour);
        picture.fillRect(r.left + s, r.bottom - s, r.right - s - (r.left + s), s, shadowColour);
    }

    const int32_t shown = c.bottom - c.top;
    const int32_t total = contentHeight();
    if (scrollBarShown) {
        trackRect = {c.right + margin, c.top, c.right + margin + scrollBarWidth, c.bottom};
        const GP::Rect& t = trackRect;
        picture.fillRect(t.left + 1, t.top, t.right - t.left - 2, 1, lineColour);
        picture.fillRect(t.left + 1, t.bottom - 1, t.right - t.left - 2, 1, lineColour);
        picture.fillRect(t.left, t.top + 1, 1, t.bottom - t.top - 2, lineColour);
        picture.fillRect(t.right - 1, t.top + 1, 1, t.bottom - t.top - 2, lineColour);
        const GP::Rect inner{t.left + 2, t.top + 2, t.right - 2, t.bottom - 2};
        const int32_t innerHeight = inner.bottom - inner.top;
        // With 100 shown of 400 the inner track is 96 high, so the thumb is 96 * 96 / 400 = 23. It
        // has 73 pixels to travel, and an offset of -150 puts it 36 down.
        int32_t thumb = total > 0 ? std::max(4, innerHeight * innerHeight / total) : innerHeight;
        thumb = std::min(thumb, shown - 4);
        const int32_t travel = std::max(0, innerHeight - thumb);
        const int32_t top =
            total > shown ? inner.top + (-scrollOffset) * travel / (total - shown) : inner.top;
        // The press handler takes the thumb from here, so it can be caught only where the last
        // draw put it.
        thumbRect = {inner.left, top, inner.right, top + thumb};
        picture.fillRect(thumbRect.left, thumbRect.top, thumbRect.right - thumbRect.left, thumb, lineColour);
    } else {
        trackRect = thumbRect = {};
    }

    // Cuts rows that are partly scrolled out, and the row fills below that reach past the content
    // width.
    UIA::ScopedPictureClip clip(picture, c);
    Font* f = rootFont();
    const int32_t checkColumn =
        std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e->check != 0; })
            ? markSize + 5
            : 0;
    int32_t y = c.top + scrollOffset;
    const int32_t width = c.right - c.left;
    for (int32_t i = 0; i < itemCount(); ++i) {
        const PopupMenuEntry& e = *entries[static_cast<size_t>(i)];
        const int32_t h = entryHeight(i);
        // Rows are stacked downwards, so nothing after this one can be visible. Rows above the
        // area are skipped but still move y on.
        if (y >= c.bottom) break;
        if (y + h > c.top) {
            const bool lit = i == highlightedIndex;
            picture.fillRect(c.left, y, width + 2 * textInset, h, lit ? highlightColour : body);
            if (e.separator && e.text.empty()) {
                picture.fillRect(c.left, y + 1, width, 1, lineColour);
            } else {
                if (f != nullptr) {
                    const int32_t tx = c.left + textInset + checkColumn, ty = y + textInset;
                    if (lit && highlightTextStyle)
                        f->drawTextHighlighted(picture, tx, ty, width, f->lineHeight(), e.text);
                    else
                        f->drawText(picture, tx, ty, width, f->lineHeight(), e.text);
                }
                if (e.subMenu != nullptr) {
                    // Column heights from left to right, each centred in the row, which gives a
                    // triangle pointing right.
                    static constexpr int32_t arrow[4] = {7, 5, 3, 1};
                    for (int32_t k = 0; k < 4; ++k)
                        picture.fillRect(c.right - markSize - 4 + k, y + (h - arrow[k]) / 2, 1, arrow[k],
                                         lineColour);
                }
                // State 2 paints nothing but keeps its indent, so texts do not shift when a choice
                // toggles the mark.
                if (e.check == 1) {
                    static constexpr int32_t diamond[5] = {1, 3, 5, 3, 1};
                    for (int32_t k = 0; k < 5; ++k)
                        picture.fillRect(c.left + k, y + (h - diamond[k]) / 2, 1, diamond[k], lineColour);
                }
            }
        }
        y += h;
    }
}

void PopupMenu::draw(UIA::Picture& picture) {
    // The root is painted before its sub-menus, so these lie on top where they overlap.
    if (open_) drawOpen(picture);
    for (const auto& e : entries)
        if (e->subMenu != nullptr) e->subMenu->draw(picture);
}

// ---- record ----------------------------------------------------------------------------------------------

bool PopupMenu::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    // Old entries go once the base part has been read; if that part fails, they stay.
    removeAllItems();
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > menuRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid PopupMenu control resource version!");
    const uint32_t count = stream.readUInt32();
    // The stream is tested at each turn, so a damaged count cannot keep the loop running after the
    // data has ended.
    for (uint32_t i = 0; i < count && !stream.hasFailed(); ++i) {
        const bool separator = stream.readUInt8() != 0;
        if (stream.hasFailed()) break;
        if (separator) {
            addSeparator();
            continue;
        }
        const std::string key = stream.readString();
        const int32_t value = stream.readInt32();
        // Tested before the entry is added, so a half-read row does not get into the menu.
        if (stream.hasFailed()) break;
        const int32_t at = addItemString(translatedKey(key), nullptr, value);
        // addItemString has copied the row text into it; empty is the state that makes a button
        // menu fall back on the row's text.
        entries[static_cast<size_t>(at)]->buttonText.clear();
    }
    return !stream.hasFailed();
}

// The order must match readFromResource field by field. Check states, hints, button texts and
// sub-menus are not part of the record.
bool PopupMenu::writeToResource(GP::Stream& stream) {
    Control::writeToResource(stream);
    stream.writeUInt32(menuRecordVersion);
    stream.writeUInt32(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        stream.writeUInt8(e->separator ? 1 : 0);
        // For a separator the flag is the whole entry, so a caption comes back as a bare line.
        if (e->separator) continue;
        stream.writeString(e->text);
        stream.writeInt32(e->valueNotSaved ? 0 : static_cast<int32_t>(e->value));
    }
    return !stream.hasFailed();
}

} // namespace OV::ZGL
