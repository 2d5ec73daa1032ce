// The control library's button: one frame of a picture strip (or a colour) with an optional text, pressed,
// toggled, repeated or opening a web link by the mouse, reporting presses and values to its listeners. On
// and off buttons, momentary buttons, tabs, multi-state pictures set by program code, auto-repeat arrows and
// link texts are all switches; the button menus derive from it. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::ZGL {

// The look of a panel item lets what lies below show through: no panel, a colour that is not fully
// opaque, or a picture with alpha (or none held). Switches, labels, scopes and value edits share it.
bool isPanelTransparent(const DETAIL::PanelItem& item);

class SwitchControl : public Control {
public:
    static constexpr uint32_t switchRecordVersion = 11;
    // What a press does (`mode`).
    enum Mode : uint32_t {
        Latch = 0,
        Momentary = 1,
        AutoRepeat = 2,
        NotifyOnly = 3,
        ClickOnRelease = 4,
        Link = 5
    };

    static const char* typeName() { return "Switch"; }
    static Control* create() { return new SwitchControl; }

    SwitchControl();
    ~SwitchControl() override;

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    bool isTransparent() const override { return isPanelTransparent(item); }
    void setEnabled(bool value) override;
    void setVisible(bool value) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;
    // Versions 5 to 11 after the base record; 0 to 4 answer false, a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    // A tracked press that could not capture the mouse (no owner form) ends at once.
    virtual bool endsPressWithoutCapture() { return true; }

    // Program settings: none of them notifies.
    void setValue(uint32_t newValue);
    void setToggle(bool value) { toggle = value; }
    void setMode(uint32_t value) { mode = value; }
    void setDoubleClickAsPress(bool value) { doubleClickAsPress = value; }
    void setPushFrames(bool value);
    void setDisabledFrame(bool value);
    // Program code's pressed look (tabs, menus); presses nest.
    void setPressed(bool pressed);
    void setBackgroundKind(uint32_t kind);
    void setPictureId(uint32_t pictureId);
    void setFontId(uint32_t fontId);
    void setText(std::string_view value);
    void setTextCString(const char* value);
    const std::string& text() const { return item.text; }
    // The other item's panel, text and margin settings.
    void copyItemSettings(DETAIL::TextPanelItem& other);
    // The font the text is measured and drawn with; null when none is held.
    Font* textFont() { return item.fontRef().get(); }
    int32_t leftTextMargin() const { return item.marginLeft; }
    int32_t rightTextMargin() const { return item.marginRight; }

    DETAIL::TextPanelItem item;
    bool hoverFrames = false;
    bool pushFrames = false;
    bool disabledFrame = false;
    bool toggle = true;
    bool leftButtonOnly = true;
    bool doubleClickAsPress = true;
    bool silent = false;
    std::string link;
    uint32_t mode = Latch;
    uint32_t repeatDelay = 1;
    uint32_t repeatPeriod = 0;
    int32_t pressedTextOffsetX = 1;
    int32_t pressedTextOffsetY = 1;
    uint32_t value = 0;
    uint32_t stateCount = 1;
    int32_t pressedCount = 0;
    int32_t hoverCount = 0;
    int32_t repeatCountdown = 0;
    bool mousePressed = false;

protected:
    // Sizes the switch to its picture (kinds 2 and 3) and counts the states its strip holds.
    void recompute();
    // The end of a press by release (1000, the mouse record) or by loss of capture (0, no record); false
    // when no press was in progress.
    bool endPress(uint32_t eventId, UIA::EventData* record);
    // 100001 with the value; true when a listener handled it.
    bool notifyValue(int32_t code, UIA::EventData* record);

private:
    bool press(UIA::MouseEventData& mouse);
    void dropPressState();
    void openLink();
};

} // namespace OV::ZGL
