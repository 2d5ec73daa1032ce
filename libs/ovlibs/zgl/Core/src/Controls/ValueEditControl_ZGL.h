// The control library's numeric field: a typed value (float, integer, note number, MIDI channel or double)
// shown as text, changed by vertical drags (linear or logarithmic), by typing after a double click, by key
// steps and by a double click that resets a range across zero; each change told to the listeners with the
// new value and whether the gesture is complete. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"
#include "zgl/Core/src/Value_ZGL.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::ZGL {

// Event 100001 of a value edit: the causing event and record, the new value and whether the gesture is
// complete (false for the steps of a drag).
struct ValueEditEventData : ControlEventData {
    ValueEditEventData(int32_t c, void* d, const Value& v, bool f)
        : ControlEventData(c, d), value(v), final(f) {}
    Value value;
    bool final = true;
};

class ValueEditControl : public Control {
public:
    static constexpr uint32_t valueEditRecordVersion = 5;
    enum ValueType : uint32_t {
        FloatValue = 0,
        IntValue = 1,
        NoteValue = 2,
        ChannelValue = 3,
        DoubleValue = 4
    };
    enum EditState : uint32_t { Idle = 0, EditingText = 1, SelectingText = 2, DraggingValue = 3 };

    static const char* typeName() { return "ValueEdit"; }
    static Control* create() { return new ValueEditControl; }

    ValueEditControl();
    ~ValueEditControl() override;

    // The shown text of a value.
    virtual std::string valueText(const Value& v);
    // Whether `format` is a number format of the form the controls use, the only ones handed to
    // Boost.Format: text with exactly one printf conversion "%[flags][width][.precision][length]type" (flags
    // of "-+ #0", width and precision of at most two digits, length "h", "hh", "l" or "ll", type one of
    // "diouxXeEfFgG"), and "%%" for a percent sign. Boost.Format's own forms ("%1%", "%|1$5|", "%1$d"), and
    // widths no number needs, are not; a value edit shows its number without a format then.
    static bool isNumberFormat(std::string_view format);
    virtual bool onMouse(uint32_t eventId, UIA::MouseEventData* mouse);
    virtual bool onKey(uint32_t eventId, UIA::EventData* data);
    // Typed text into the value; false (the shown text restored, the value kept) when it is refused.
    virtual bool applyText(const std::string& text, int32_t code, UIA::EventData* record);

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    bool isTransparent() const override;
    void setEnabled(bool value) override;
    // Hidden (or disabled) while dragging or selecting: the form drops the capture without telling, so
    // the gesture ends here.
    void setVisible(bool value) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;
    void commitEdit() override;
    // Versions 1 to 5 after the base record; 0 answers false, a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    void setValue(const Value& v, bool notify, int32_t code, UIA::EventData* record, bool final);
    void setMinimum(const Value& v);
    void setMaximum(const Value& v);
    void setText(std::string_view text);
    void setTextCString(const char* text);
    void setFontId(uint32_t fontId);
    void setBackgroundColour(uint32_t argb);
    // Typing begins at once: the whole shown text is selected first.
    void beginTextEdit(int32_t code, UIA::EventData* record);
    const std::string& text() const { return item.text; }

    DETAIL::TextPanelItem item;
    std::string numberFormat = "%g";
    std::string savedText;
    uint32_t editState = Idle;
    int32_t caret = -1;
    int32_t scrollOffset = 0;
    int32_t selectionAnchor = -1;
    int32_t selectionEnd = -1;
    bool caretVisible = false;
    bool timerOn = false;
    bool keyboardEnabled = false;
    bool textEditable = false;
    bool disabledFrame = false;
    uint32_t valueType = FloatValue;
    Value value = Value::fromFloat(0.0f);
    Value minimum = Value::fromFloat(0.0f);
    Value maximum = Value::fromFloat(1.0f);
    bool fineDrag = false;
    int32_t dragAnchorX = 0;
    int32_t dragAnchorY = 0;
    Value dragAnchorValue;
    int32_t dragScaling = 1;
    bool blankWhenZero = false;
    float dragSensitivity = 0.2f;
    float fineFactor = 0.2f;

protected:
    bool hasSelection() const { return selectionAnchor >= 0 && selectionAnchor != selectionEnd; }
    void selectAll();
    void clearSelection() { selectionAnchor = selectionEnd = -1; }
    void beginTextEditing(int32_t code, UIA::EventData* record);
    void commitText(int32_t code, UIA::EventData* record);
    void cancelTextEdit(UIA::EventData* record);
    // The caret from a pointer x while editing or selecting.
    int32_t hitTest(int32_t x);
    void startMouseSelection(const UIA::MouseEventData& mouse);
    void deleteSelection();
    // Replaces the selection by (or inserts at the caret) the text; the caret behind it.
    void insertText(std::string_view text);
    void dragValue(const UIA::MouseEventData& mouse);
    Font* font() { return item.fontRef().get(); }

private:
    bool onEditingKey(const UIA::KeyEventData& key);
    bool onStepKey(const UIA::KeyEventData& key);
    // Left of the text box and its width while editing; the alignment offset applies at scroll 0.
    int32_t textBoxLeft();
    void fitAndRedraw();
    void endAbandonedGesture(bool wasCapturing);
};

// Byte steps over one UTF-8 character of the text; malformed text raises the conversion error.
int32_t nextCharacter(const std::string& text, int32_t index);
int32_t previousCharacter(const std::string& text, int32_t index);
// The text with every malformed UTF-8 sequence replaced by U+FFFD, one for each byte of it. Overlong
// forms, surrogates and values above U+10FFFF count as malformed.
std::string repairedUtf8(std::string_view text);
// True when repairedUtf8 would leave the text as it is.
bool isWellFormedUtf8(std::string_view text);

} // namespace OV::ZGL
