// The settings dialog's "Routing" page: the instrument's channels of one direction (outputs or inputs),
// named from its port descriptions with speaker suffixes, and the device channel each is routed to; a
// click in a row's second column opens a menu of the device's channels, and the choice is routed on the
// host at once. A device-change listener of the host while open. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::ZGL {
class ListControl2;
}

namespace OV::AB {

class InterfaceZSA;

class ImpZSARoutingForm : public ZGL::Form, public ZGL::ControlListener {
public:
    static constexpr int32_t listId = 1;
    static constexpr int32_t inputsSwitchId = 116;
    static constexpr int32_t outputsSwitchId = 117;
    static constexpr int32_t channelMenuId = 5556;
    static constexpr uint32_t disabledFontId = 5004;
    static constexpr const char* notConnected = "- not connected -";

    // The page starts on the output direction unless told otherwise.
    explicit ImpZSARoutingForm(InterfaceZSA* host, bool showsInputs = false);
    ~ImpZSARoutingForm() override;

    // 15708, 15709 and 15710 rebuild the list.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    // Sets the list up (a missing one ends the process), the direction switches and the channel menu,
    // rebuilds the list on the outputs and listens to the host.
    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // One row per instrument channel of the direction, then the routed channels.
    void refresh();
    void fillRoutedChannels();
    // "- not connected -", then "k: <device channel name>" for each device channel of the direction.
    std::vector<std::string> buildChannelMenuTexts();
    void openChannelMenu(int32_t row);
    // 117 shows the outputs, any other id the inputs; the list is not rebuilt.
    void selectDirection(int32_t switchId);

    bool showsInputs;
    InterfaceZSA* host;
    ZGL::PopupMenu channelMenu;
    int32_t menuRow = -1;
    ZGL::ListControl2* list = nullptr;
    bool listening = false;
};

} // namespace OV::AB
