// Button menus: a switch that opens a popup menu below or over itself and, after a choice, takes the
// chosen index as its value and shows the chosen entry's text. A press, a drag onto an entry and the
// release choose in one gesture; Escape closes the menu without a choice. Main thread.
#pragma once

#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <cstdint>

namespace OV::ZGL {

// What the switches that open a menu share: the embedded menu and where it opens.
template <typename Menu> class ButtonMenuControlBase : public SwitchControl, public ControlListener {
public:
    // Event 100101 to the listeners just before the menu opens: code 1000, data the mouse record.
    struct OpeningData : ControlEventData {
        Menu* menu = nullptr;
    };
    enum Placement : int32_t { TopLeft = 0, BottomLeft = 1, ProcessDefault = 2 };

    Menu& menu() { return menu_; }
    void setPlacement(int32_t value) { placement = value; }
    void setShowChosenText(bool value) { showChosenText = value; }

    int32_t placement = ProcessDefault;
    bool showChosenText = true;
    bool listenerAdded = false;
    int32_t nesting = 0;

protected:
    Menu menu_;
};

class ButtonMenuControl : public ButtonMenuControlBase<PopupMenu> {
public:
    static constexpr uint32_t buttonMenuRecordVersion = 2;
    // The placement of button menus whose own is ProcessDefault.
    static inline int32_t defaultPlacement = TopLeft;
    static const char* typeName() { return "ButtonMenu"; }
    static Control* create() { return new ButtonMenuControl; }

    ButtonMenuControl();
    ~ButtonMenuControl() override;

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void onHostChanged() override;
    // Version 2 (1 has no show-chosen-text byte); a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    bool endsPressWithoutCapture() override { return false; }
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) override;

    // An index out of range changes nothing.
    void setSelectedValue(int32_t index);
    void updateText();

private:
    void openMenu(UIA::MouseEventData& mouse);
    void closeMenu();
    // The switch's press ends; the menu takes the mouse and the event, in its own form's coordinates.
    void forwardToMenu(uint32_t eventId, const UIA::MouseEventData& mouse);
    // Switch mode 0 shows the pressed look while the menu is open.
    void releasePressedLook();
};

} // namespace OV::ZGL
