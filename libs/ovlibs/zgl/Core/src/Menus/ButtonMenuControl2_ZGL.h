// The second button menu: a switch that opens a cascade of menu lists held by an embedded popup menu
// control in the form manager's overlay, shows the chosen top-level entry's text and forwards the menu's
// events. Main thread.
#pragma once

#include "zgl/Core/src/Controls/EasyPopupMenuControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <cstdint>

namespace OV::ZGL {

class ButtonMenuControl2 : public SwitchControl, public ControlListener {
public:
    static constexpr uint32_t buttonMenuRecordVersion = 2;
    static constexpr uint32_t menuRecordVersion = 1;
    // The placement of these buttons whose own is 2.
    static inline int32_t defaultPlacement = 1;
    static const char* typeName() { return "ButtonMenuControl2"; }
    static Control* create() { return new ButtonMenuControl2; }

    // Event 100101 to the listeners before the menu opens: code 1000, data the mouse record.
    struct OpeningData : ControlEventData {
        EasyPopupMenuControl* menu = nullptr;
    };

    ButtonMenuControl2();
    ~ButtonMenuControl2() override;

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void onHostChanged() override;
    // Only the top level of the menu is stored; the menu version is at most 1.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;
    bool endsPressWithoutCapture() override { return false; }
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) override;

    EasyPopupMenuControl& menuControl() { return menu_; }
    // A top-level index that does not exist leaves no current entry and the text unchanged.
    void selectTopLevelEntry(int32_t index);
    void updateText();

    int32_t placement = 2; // 0 top-left, 1 bottom-left moved by the offset, 2 the process default
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool listenerAdded = false;
    bool showChosenText = false;
    DETAIL::IndexPath chosenPath;
    int32_t nesting = 0;

private:
    void openMenu(UIA::MouseEventData& mouse);
    void closeMenu();

    EasyPopupMenuControl menu_;
};

} // namespace OV::ZGL
