// The settings dialog's "Audio" page: the host's current driver, device, state, sample rate, buffer size
// and latencies, and the menus and selector that change them on the running host at once. A
// device-change listener of the host while open; everything shown is read from the host at each refresh.
// Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class ButtonMenuControl;
class LabelControl;
class PopupMenu;
} // namespace OV::ZGL

namespace OV::AB {

class InterfaceZSA;

class ImpZSASoundCardForm : public ZGL::Form, public ZGL::ControlListener {
public:
    static constexpr int32_t driverButtonId = 1;
    static constexpr int32_t bufferSelectorId = 2;
    static constexpr int32_t sampleRateButtonId = 3;
    static constexpr int32_t deviceButtonId = 4;
    static constexpr int32_t statusLabelId = 8;
    static constexpr int32_t bufferSizeLabelId = 19;
    static constexpr int32_t controlPanelSwitchId = 103;
    // The latency row's names ("Input", "Processing", "Output", "Overall") and the condensed faces of their
    // fonts, taken by a name wider than the room it has.
    static constexpr int32_t overallLabelId = 23;
    static constexpr int32_t overallValueId = 24;
    static constexpr uint32_t condensedGreyFontId = 5005;
    static constexpr uint32_t condensedBlackFontId = 5006;
    // 100101: a button menu is about to open its menu.
    static constexpr uint32_t menuOpeningEvent = 100101;

    explicit ImpZSASoundCardForm(InterfaceZSA* host);
    ~ImpZSASoundCardForm() override;

    // 15708, 15709 and 15710 refresh the page.
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    // Finds the buttons and the status label (a missing or mistyped one ends the process), opens the
    // first working device when none is current, refreshes and listens to the host.
    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    void refresh();
    void fillSampleRateMenu();

    // A latency in milliseconds as the page writes it: no decimals from 100 on, one below.
    static std::string latencyText(float milliseconds);
    // samples / rate in milliseconds, to a tenth, in single precision as the page computes it.
    static float latencyMilliseconds(unsigned samples, unsigned rate);
    // The selector's value to a multiple of 32 inside its range.
    static unsigned snapBlockSize(float value, float minimum, float maximum);

    ZGL::ButtonMenuControl* driverButton = nullptr;
    ZGL::ButtonMenuControl* deviceButton = nullptr;
    ZGL::ButtonMenuControl* sampleRateButton = nullptr;
    ZGL::LabelControl* statusLabel = nullptr;
    InterfaceZSA* host;
    bool listening = false;

private:
    void showControl(int32_t id, bool shown);
    // Gives each latency name the condensed face of its font when its own is wider than the label (for
    // "Overall", than the room left of its value field), so every name shows whole.
    void fitLatencyNames();
    void setLabel(int32_t id, const std::string& text);
    static void styleMenu(ZGL::PopupMenu& menu, int32_t width);
};

} // namespace OV::AB
