// The library's text field, one scrolling line or wrapped lines under a vertical bar: typing, the caret and
// the selection (keyboard, word selection, moves between lines), the frame's clipboard, dead-key
// composition, the selection dragged out, the frame's text-input target, commit and cancel with their
// notifications, password mode and the record. Text from outside (paste, drop, setText) is repaired to strict
// UTF-8 first, so no conversion error can leave an event handler. Main thread.
#pragma once

#include "framework/DropSource_UIA.h"
#include "framework/TextInputBase_UIA.h"
#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::ZGL {

// 100001 of a text edit: the record carries the committed text beside the causing event.
struct TextCommitData : ControlEventData {
    const char* text = nullptr;
};

class TextEditControl : public DETAIL::ScrollablePaneControl,
                        public UIA::TextInputBase,
                        public UIA::DropSource {
public:
    // The item the control shows and edits; it knows its control.
    class TextPanelItem : public DETAIL::TextPanelItem {
    public:
        explicit TextPanelItem(TextEditControl* c) : control(c) {}
        TextEditControl* control;
    };

    enum State : uint32_t { Idle = 0, Editing = 1, Selecting = 2 };
    // The caret blink's timer entry; the pane's auto-repeat holds an entry of its own.
    static constexpr int32_t caretTimerId = 0;
    static inline bool defaultDragEnabled = true;
    static inline bool defaultCommitOnlyWhileEditing = true;
    // How long a press inside the selection waits before a move drags the selection out.
    static constexpr uint32_t dragDelayMilliseconds = 200;

    static const char* typeName() { return "TextEdit"; }
    static Control* create() { return new TextEditControl; }

    TextEditControl();
    ~TextEditControl() override;

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void commitEdit() override;
    // Enabling or disabling redraws a field whose background shows a disabled frame.
    void setEnabled(bool value) override;
    // The drag gesture starts only on a press inside the selection of an editing field that may give it.
    bool canStartDrag(const UIA::MouseEventData* press) override;

    // The text-input target's answers (byte ranges of the text).
    void setSelectedRange(UIA::TextRange range) override;
    UIA::TextRange selectedRange() const override;
    void selectAll() override;
    // The owner form's screen rectangle moved by the field's left and bottom edges: its top-left corner is
    // the field's bottom-left corner on screen. Empty without an owner.
    GP::Rect inputRect() override;
    void setCompositionRange(UIA::TextRange range) override;
    UIA::TextRange compositionRange() const override;
    // Drags the selection (without its line breaks) out as a copy; false when there is nothing to drag.
    virtual bool startDrag();
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    // Width 1 (wrapped text never scrolls sideways); the lines' height when there is more than one line.
    void getContentSize(int32_t& width, int32_t& height) override;
    // The line pitch: max(h * 12 / 10, h + 2) for a font line height h, 8 without a font.
    int32_t verticalLineStep() const override;
    // Background, the bars of a multi-line field, then its lines or the one scrolling line (asterisks in a
    // password field), the selection in up to three runs per line, and the caret while editing.
    void draw(UIA::Picture& picture) override;

    virtual bool onMouse(uint32_t id, UIA::MouseEventData* mouse);
    virtual bool onKey(uint32_t id, UIA::EventData* data);
    virtual void notifyTextChanged();
    // Inserts at the index clamped to the text; the index behind the insertion.
    virtual int32_t insertText(std::string& target, std::string_view inserted, int32_t index);
    // The byte index a point stands for, in nearest mode; trailing is set when the point lies past the end
    // of a wrapped line (the caret is then shown at that line's end).
    virtual int32_t indexAtPoint(int32_t x, int32_t y, bool& trailing);

    // A line of the wrapped text: its length holds the line feed or space that ended it, its width does not.
    struct Line {
        int32_t start = 0;
        int32_t length = 0;
        int32_t width = 0;
        int32_t end() const { return start + length; }
    };
    // One step of line breaking from a line start: length and width out; the next line's start, or -1
    // after the last line. The available width defaults to the view's (less the text part's margins).
    int32_t nextLine(int32_t start, int32_t& length, int32_t& width,
                     std::optional<int32_t> availableWidth = std::nullopt) const;
    // The lines of the text for the current view width (at least one). A text that ends in a line feed
    // has an empty last line after it, where the caret stands after that line feed.
    const std::vector<Line>& lines() const;
    int32_t lineCount() const { return static_cast<int32_t>(lines().size()); }
    // The line an index lies on; with trailing, an index at a wrapped line's end belongs to that line.
    int32_t lineOfIndex(int32_t index, bool trailing) const;
    void scrollLineIntoView(int32_t line);
    void scrollCaretIntoView();

    const std::string& text() const { return item.text; }
    TextPanelItem& panelItem() { return item; }
    void setText(std::string_view value);
    void setTextCString(const char* value) { setText(value != nullptr ? value : ""); }
    void setMultiLine(bool value);
    using Control::setFontId;
    // Points the text at another font; when that loaded one, the field fits its background and redraws.
    bool setFontId(int32_t fontId);
    void setBackgroundColour(uint32_t argb);
    // A picture background gives the field its frame's size (a stretched one in the axes it keeps).
    void fitToBackground();
    bool hasSelection() const { return anchor >= 0 && anchor != activeEnd; }
    void commit() { commitEditing(0, nullptr); }
    void selectWordAt(int32_t index);
    // Editing from code (the list cell editor): the keyboard goes to the field.
    void beginEditing();

    // Control's flag, not the drag gesture's.
    using Control::enabled;

    // The font overrides of an old record, applied to the font once it is loaded.
    struct PendingFontSettings {
        bool pending = false;
        uint32_t highlightGlyphPictureId = 0;
        uint32_t colour = 0;
        uint32_t caretPictureId = 0;
    };

    TextPanelItem item{this};
    uint32_t readOnly = 0;
    bool multiLine = false;
    bool password = false;
    bool dragEnabled = defaultDragEnabled;
    bool disabledFrame = false;
    std::string snapshot;
    uint32_t state = Idle;
    int32_t caret = -1;
    int32_t firstVisible = 0;
    int32_t anchor = -1, activeEnd = -1;
    int32_t compositionStart = 0, compositionEnd = 0;
    bool caretOn = false;
    bool caretTrailing = false;
    bool blinkTimerOn = false;
    bool swallowRelease = false;
    bool trimWrappedSpaces = false;
    bool commitOnlyWhileEditing = defaultCommitOnlyWhileEditing;
    PendingFontSettings pendingFontSettings;

private:
    struct LayoutCache {
        std::string text;
        int32_t width = -1;
        const Font* font = nullptr;
        int32_t fontLineHeight = 0;
        bool trim = false;
        int32_t margins = 0;
        std::vector<Line> lines;
    };
    Font* textFont() const { return const_cast<TextPanelItem&>(item).fontRef().get(); }
    int32_t availableWidth() const;
    // Offset of a line of the given width for the horizontal alignment, inside the view.
    int32_t alignmentOffset(int32_t lineWidth) const;
    int32_t lineWidth(int32_t start, int32_t end) const;
    // How far the vertical alignment moves the lines down in the view (0 once they overflow it).
    int32_t blockOffset() const;
    void drawMultiLine(UIA::Picture& picture, Font& font);
    void drawSingleLine(UIA::Picture& picture, Font& font);
    int32_t multiLineIndexAtPoint(int32_t x, int32_t y, bool& trailing);
    // Multi-line caret moves: false when the key is not one of them.
    bool moveCaretOnLines(uint32_t code, bool shift, bool ctrl);
    // A move key at the text's limit: without Shift it only clears the selection.
    void stopAtLimit(bool shift);
    void clearSelection() { anchor = activeEnd = -1; }
    int32_t selectionMin() const;
    int32_t selectionMax() const;
    void updateSelectionForMove(bool extend);
    void insertTypedText(std::string_view typed, bool composing);
    // Drops a pending composition, and the frame's.
    void cancelComposition();
    void detachTextInput();
    void copySelection();
    void paste();
    void deleteSelection();
    void commitEditing(int32_t code, UIA::EventData* record);
    void cancelEditing(int32_t code, UIA::EventData* record);
    bool onKeyDown(UIA::KeyEventData& key);
    void zeroMargins();
    // The character boundaries of the text, and the shown text (asterisks for a password).
    std::string shownText(std::vector<int32_t>& bounds) const;
    // Shown byte offset of a text byte index on a boundary.
    static int32_t shownOffset(const std::vector<int32_t>& bounds, int32_t index, bool asterisks);

    void applyPendingFontSettings();

    // Two layouts: the pane measures the content at the width without the bar before it places the view
    // at the width with it, so a field with a bar asks for both on every layout pass.
    mutable LayoutCache layoutCache[2];
    mutable size_t lastLayout = 0;
    // The drag image's picture lives until the next drag.
    std::unique_ptr<UIA::Picture> dragPicture;
};

} // namespace OV::ZGL
