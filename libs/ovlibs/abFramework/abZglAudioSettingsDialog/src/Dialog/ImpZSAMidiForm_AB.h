// The settings dialog's "MIDI" page: the host's MIDI ports of one direction with their state, switched on
// (opened and started) or off (stopped and closed) from a menu in their Status cell, with the host's
// processing suspended around each change. A device-change listener of the host while open. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <cstdint>

namespace OV::ZGL {
class ListControl2;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::AB {

class InterfaceZSA;
class LockedMidiDevice;

class ImpZSAMidiForm : public ZGL::Form, public ZGL::ControlListener {
public:
    // Option flags of the dialog that concern this page: its Inputs and Outputs switches disabled.
    static constexpr int32_t inputsDisabled = 2;
    static constexpr int32_t outputsDisabled = 4;
    static constexpr int32_t listId = 1;
    static constexpr int32_t inputsSwitchId = 116;
    static constexpr int32_t outputsSwitchId = 117;
    static constexpr int32_t portMenuId = 5557;
    static constexpr uint32_t disabledFontId = 5004;
    enum Direction : int32_t { inputs = 0, outputs = 1 };

    // The page starts on the input direction unless told otherwise.
    ImpZSAMidiForm(InterfaceZSA* host, int32_t flags, bool showsInputs = true);
    ~ImpZSAMidiForm() override;

    // 15711 and 15712 rebuild the list.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    // Finds its controls (a missing or mistyped one ends the process), disables the switches the flags
    // name, sets the list and the port menu up, rebuilds and listens to the host.
    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // The switches' values, then one row per driver port of the direction: its name and "On" or "Off".
    void refresh();

    InterfaceZSA* host;
    ZGL::ListControl2* list = nullptr;
    ZGL::SwitchControl* inputsSwitch = nullptr;
    ZGL::SwitchControl* outputsSwitch = nullptr;
    ZGL::Control* offsetLabel = nullptr;
    ZGL::Control* offsetField = nullptr;
    int32_t direction;
    ZGL::PopupMenu portMenu;
    LockedMidiDevice* menuPort = nullptr;
    int32_t flags;
    bool listening = false;
};

} // namespace OV::AB
