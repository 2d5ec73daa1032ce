// The library's text field: typing, the caret and the selection (keyboard, word selection), the frame's
// clipboard, dead-key composition, commit and cancel with their notifications, password mode and the
// record. Text from outside (paste, drop, setText) is repaired to strict UTF-8 first, so no conversion
// error can leave an event handler. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::ZGL {

// 100001 of a text edit: the record carries the committed text beside the causing event.
struct TextCommitData : ControlEventData {
    const char* text = nullptr;
};

class TextEditControl : public DETAIL::ScrollablePaneControl {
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

    static const char* typeName() { return "TextEdit"; }
    static Control* create() { return new TextEditControl; }

    TextEditControl();
    ~TextEditControl() override;

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void commitEdit() override;
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    void getContentSize(int32_t& width, int32_t& height) override;
    // One line in the view: background, text (asterisks in a password field), selection, caret.
    void draw(UIA::Picture& picture) override;

    virtual bool onMouse(uint32_t id, UIA::MouseEventData* mouse);
    virtual bool onKey(uint32_t id, UIA::EventData* data);
    virtual void notifyTextChanged();
    // Inserts at the index clamped to the text; the index behind the insertion.
    virtual int32_t insertText(std::string& target, std::string_view inserted, int32_t index);
    // The byte index a point stands for. Until the line layout exists: the end of the text.
    virtual int32_t indexAtPoint(int32_t x, int32_t y, bool& trailing);

    const std::string& text() const { return item.text; }
    TextPanelItem& panelItem() { return item; }
    void setText(std::string_view value);
    void setTextCString(const char* value) { setText(value != nullptr ? value : ""); }
    void setMultiLine(bool value);
    bool hasSelection() const { return anchor >= 0 && anchor != activeEnd; }
    void commit() { commitEditing(0, nullptr); }
    void selectAll();
    void selectWordAt(int32_t index);
    // Editing from code (the list cell editor): the keyboard goes to the field.
    void beginEditing();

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

private:
    void clearSelection() { anchor = activeEnd = -1; }
    int32_t selectionMin() const;
    int32_t selectionMax() const;
    void updateSelectionForMove(bool extend);
    void insertTypedText(std::string_view typed, bool composing);
    void cancelComposition() { compositionStart = compositionEnd = 0; }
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
};

} // namespace OV::ZGL
