// The library's own floating menu: rows of text with separators, captions, check marks, sub-menus and a
// scroll bar for lists taller than the host, painted into the form's picture and reporting the chosen row
// to its listeners. One menu tree is open in the process at a time; sub-menus draw in their root's form,
// with its font, and their choices reach the root's listeners. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {

class Font;
class FormManager;
class PopupMenu;

struct PopupMenuEntry {
    std::string text;
    std::string buttonText; // shown by a button menu after the choice; empty: the text
    std::string hint;
    int64_t value = -1;
    bool valueNotSaved = false; // given as a 64-bit number: written to records as 0
    bool separator = false;     // a line without text, a caption with text; never chosen
    int32_t check = 0;          // 0 no mark, 1 mark shown, 2 settable but not set
    std::unique_ptr<PopupMenu> subMenu;
};

// Event 100001 of a menu: code = the input event that chose, data = its record, row = index.
struct PopupMenuChoiceData : ControlEventData {
    int32_t index = -1;
    PopupMenu* menu = nullptr; // the menu that holds the chosen entry
};

// What new menus start with.
struct PopupMenuDefaults {
    int32_t fontId = 1;
    uint32_t background = 0xFFB0B0B0;
    uint32_t highlight = 0xFFFFFFFF;
    uint32_t shadow = 0xFF0F0F0F;
    uint32_t line = 0xFFF0F0F0;
    bool highlightTextStyle = false;
    // A menu opening in another window than the open tree's closes that tree first.
    bool closePopupsOfOtherWindows = false;
};

PopupMenuDefaults& popupMenuDefaults();
void setPopupMenuDefaults(int32_t fontId, uint32_t background, uint32_t highlight, uint32_t shadow,
                          uint32_t line, bool highlightTextStyle);
// The application's look of its menus, set once at start-up (also closes menus of other windows).
void applyApplicationPopupMenuDefaults();

class PopupMenu : public Control {
public:
    static constexpr uint32_t menuRecordVersion = 1;
    // Timer events during which the release of the opening click is swallowed.
    static constexpr int32_t releaseSuppressTicks = 7;
    static const char* typeName() { return "PopupMenu"; }

    // The root of the open tree, and the open menu last under the pointer (hints and the wheel go there).
    static inline PopupMenu* current = nullptr;
    static inline PopupMenu* hovered = nullptr;

    PopupMenu();
    ~PopupMenu() override;

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;
    // Version 1; a newer one ends the process. Keys are translated; entries read before a failure stay.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    const GP::Rect& savedRect() const { return savedControlRect; }
    // The rows' size without margins, shadow and scroll bar; returns the row height.
    virtual int32_t measure(int32_t& width, int32_t& height);
    virtual bool isPopupMenu() const { return true; }

    // ---- entries (an index out of range answers false and changes nothing)
    int32_t addItem(const char* text, const char* buttonText, int32_t value);
    int32_t addItemString(const std::string& text, const char* buttonText, int32_t value);
    int32_t addItem64(const std::string& text, const char* buttonText, int64_t value);
    void addSeparator();
    int32_t appendEntry();
    bool setItemText(int32_t index, const char* text, const char* buttonText);
    bool setItemCheck(int32_t index, int32_t state);
    bool setItemSeparator(int32_t index, bool separator);
    // The entry owns the sub-menu from now on; every sub-menu's parent is the root.
    bool attachSubMenu(int32_t index, PopupMenu* subMenu);
    void removeAllItems();
    int32_t indexOfValue(int64_t value) const;
    void setFontId(int32_t id);
    void setHighlightTextStyle(bool value) { highlightTextStyle = value; }
    int32_t itemCount() const { return static_cast<int32_t>(entries.size()); }
    PopupMenuEntry* item(int32_t index);
    const PopupMenuEntry* item(int32_t index) const;

    // ---- showing
    // At a point of `form` (null: the root's owner form), in its form manager's overlay when asked.
    void open(Point at, Form* form, bool useOverlay, bool captureMouse);
    // This menu only; with forgetCurrent the open tree is forgotten too.
    void close(bool forgetCurrent);
    void closeSubMenus();
    static void closeCurrentPopup();
    bool isOpen() const { return open_; }

    // ---- geometry, all in the root's owner form's coordinates
    int32_t entryAt(Point p) const;
    void placePopup(Point at, int32_t width, int32_t height, Size host);
    void scrollTo(int32_t y);
    int32_t rowHeight() const;
    int32_t entryHeight(int32_t index) const;
    // Height of the rows above the index.
    int32_t heightAbove(int32_t index) const;
    int32_t contentHeight() const;
    // On the root: the choice of entry `index` of menu `holder` by input event `eventId`.
    bool chooseEntry(PopupMenu* holder, int32_t index, uint32_t eventId, UIA::EventData* data);

    PopupMenu* root();
    const PopupMenu* root() const;
    Form* rootOwner() const;
    Font* rootFont() const;

    std::vector<std::unique_ptr<PopupMenuEntry>> entries;
    PopupMenu* parentMenu = nullptr;
    int32_t selectedIndex = -1;
    int32_t highlightedIndex = -1;
    bool open_ = false;
    int32_t openMode = 1; // 0 by code only, 1 right button, 2 left button, 3 either
    GP::Rect popupRect;
    GP::Rect contentRect;
    GP::Rect savedControlRect;
    int32_t rowSpacing = 2;
    int32_t margin = 4;
    int32_t textInset = 0;
    int32_t markSize = 3;
    int32_t shadowWidth = 1;
    int32_t fixedWidth = -1;
    int32_t minimumWidth = -1;
    int32_t maximumHeight = -1;
    int32_t scrollBarWidth = 12;
    int32_t scrollOffset = 0;
    bool scrollBarShown = false;
    bool dragging = false;
    int32_t dragStartY = 0;
    int32_t dragStartOffset = 0;
    GP::Rect trackRect;
    GP::Rect thumbRect;
    float wheelRemainder = 0.0f;
    int32_t releaseSuppressCount = -1;
    bool chosen = false;
    bool overlayFlag = false;
    FormManager* overlayManager = nullptr;
    uint32_t backgroundColour;
    uint32_t highlightColour;
    uint32_t shadowColour;
    uint32_t lineColour;
    int32_t fontId;
    DETAIL::FontRef font;
    bool highlightTextStyle;

private:
    int32_t addEntry(std::string text, const char* buttonText, int64_t value, bool notSaved);
    // The open menu of the tree under the point, or null.
    PopupMenu* openMenuAt(Point p);
    // The open menu under the point, else this menu.
    PopupMenu* menuAt(Point p) {
        PopupMenu* m = openMenuAt(p);
        return m != nullptr ? m : this;
    }
    PopupMenu* draggingMenu();
    // Invalidates the open tree's rectangles and the saved control rectangle in the root's form.
    void redrawPopupArea();
    void collectPopupRects(GP::Rect& area) const;
    void clearSelection();
    void drawOpen(UIA::Picture& picture);
    bool treeIsOpen() const;
};

} // namespace OV::ZGL
