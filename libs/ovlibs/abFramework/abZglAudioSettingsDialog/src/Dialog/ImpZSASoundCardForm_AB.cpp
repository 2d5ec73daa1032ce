// The "Audio" page: its refresh from the host's state, the menus of drivers, devices and rates, and the
// buffer-size selector.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASoundCardForm_AB.h"

#include "abFramework/host/InterfaceZSA_AB.h"
#include "drivers/LockedAudioDevice_ZSA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace OV::AB {

namespace {

constexpr const char* sourceName = "ImpZSASetupSoundCardForm_AB";
// The controls of the latency row.
constexpr int32_t latencyRow[] = {12, 13, 14, 15, 16, 17, 20, 22, 23, 24};

} // namespace

ImpZSASoundCardForm::ImpZSASoundCardForm(InterfaceZSA* host) : host(host) {}

ImpZSASoundCardForm::~ImpZSASoundCardForm() {
    close();
}

// One decimal below 100 ms, none from 100 up: 5.8 gives "5.8 ms", 128.4 gives "128 ms".
std::string ImpZSASoundCardForm::latencyText(float milliseconds) {
    char text[64];
    std::snprintf(text, sizeof text, milliseconds >= 100.0f ? "%0.0f ms" : "%0.1f ms", double(milliseconds));
    return text;
}

// Rounds to a tenth of a millisecond by computing in tenths first: 256 samples at 44100 Hz are
// 58.05 tenths, rounded to 58, so 5.8 ms. The rate must not be 0; refresh() checks that before
// calling.
float ImpZSASoundCardForm::latencyMilliseconds(unsigned samples, unsigned rate) {
    return std::nearbyint(float(samples) * 10000.0f / float(rate)) * 0.1f;
}

// Rounds to a multiple of 32 (0.03125 is 1/32, the shift multiplies back), then clamps: 100 gives
// 3.125, so 3 and 96 samples. Halves go to the even step in the default rounding mode, so 80 (2.5)
// gives 64 and 112 (3.5) gives 128. Because the clamp comes last, a limit that is no multiple of
// 32 is returned as it stands: 40 with a minimum of 48 gives 48.
unsigned ImpZSASoundCardForm::snapBlockSize(float value, float minimum, float maximum) {
    unsigned size = unsigned(std::lrint(value * 0.03125f)) << 5;
    size = std::max(size, unsigned(minimum));
    return std::min(size, unsigned(maximum));
}

// Also empties the menu, so the callers can fill it afresh at each opening without doubling
// entries. The order matters: style first, then add items.
void ImpZSASoundCardForm::styleMenu(ZGL::PopupMenu& menu, int32_t width) {
    menu.removeAllItems();
    menu.fixedWidth = width;
    menu.maximumHeight = 140;
    menu.setFontId(5003);
    menu.backgroundColour = 0xFFE6E6E6;
    menu.highlightColour = 0xFFFFFFFF;
    menu.lineColour = 0xFF505050;
    menu.shadowColour = 0xFF505050;
}

// Sets visibility and enabling together and ignores an id the form lacks. A caller that wants a
// control visible but disabled must call setEnabled() afterwards, as refresh() does for the sample
// rate button.
void ImpZSASoundCardForm::showControl(int32_t id, bool shown) {
    if (ZGL::Control* c = findControl(id)) {
        c->setVisible(shown);
        c->setEnabled(shown);
    }
}

// Switches a label to its condensed font when its text is wider than the space between its
// margins. The overall label must also end where its value begins: from 10 to 110 with margins of
// 2 it has 96 units, but with the value starting at 90 it has 90 - 10 - 2 = 78, so a text 85 wide
// is condensed.
void ImpZSASoundCardForm::fitLatencyNames() {
    const std::pair<int32_t, uint32_t> names[] = {{12, condensedGreyFontId},
                                                  {15, condensedGreyFontId},
                                                  {17, condensedGreyFontId},
                                                  {overallLabelId, condensedBlackFontId}};
    for (const auto& [id, condensed] : names) {
        ZGL::LabelControl* label = nullptr;
        if (!findControlOfType(label, id) || !label->textFont()) continue;
        int32_t room =
            label->rect.right - label->rect.left - label->item.leftMargin() - label->item.rightMargin();
        if (ZGL::Control* value = findControl(overallValueId); id == overallLabelId && value)
            room = std::min(room, value->rect.left - label->rect.left - label->item.leftMargin());
        const std::string& text = label->item.text;
        if (label->textFont()->textWidth(text.c_str(), int32_t(text.size())) > room)
            label->setFontId(condensed);
    }
}

void ImpZSASoundCardForm::setLabel(int32_t id, const std::string& text) {
    ZGL::LabelControl* label = nullptr;
    if (findControlOfType(label, id)) label->setText(text);
}

bool ImpZSASoundCardForm::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == InterfaceZSA::eventAudioDeviceAdded || id == InterfaceZSA::eventAudioDeviceRemoved ||
        id == InterfaceZSA::eventDeviceChanged) {
        refresh();
        return true;
    }
    return Form::onEvent(id, data);
}

void ImpZSASoundCardForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    // These three buttons and the status label are required, since refresh() uses them unchecked.
    // The buffer selector and the control panel switch further down may be missing.
    for (const auto& [button, id] : {std::pair{&driverButton, driverButtonId},
                                     {&deviceButton, deviceButtonId},
                                     {&sampleRateButton, sampleRateButtonId}}) {
        if (!findControlOfType(*button, id)) GP::reportFatalError(sourceName, __LINE__, nullptr);
        (*button)->addListener(this);
        (*button)->setPlacement(ZGL::ButtonMenuControl::BottomLeft);
    }
    sampleRateButton->setDisabledFrame(true);
    if (!findControlOfType(statusLabel, statusLabelId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    fitLatencyNames();
    for (int32_t id : {bufferSelectorId, controlPanelSwitchId})
        if (ZGL::Control* c = findControl(id)) c->addListener(this);
    // Probing comes before the first refresh, which then shows its outcome; the page starts
    // listening only after that.
    if (host != nullptr && host->hasNoDevice()) host->probeDevices("");
    refresh();
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void ImpZSASoundCardForm::close() {
    // Tested apart from isOpen. The flag is set only with a non-null host, so host needs no check
    // here, but the host must still exist when a listening page closes or is destroyed.
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    if (isOpen) Form::close();
}

// Rereads everything from the host and keeps no copy, so it can run after any change. Before
// open() has found the buttons it does nothing.
void ImpZSASoundCardForm::refresh() {
    if (host == nullptr || driverButton == nullptr) return;
    ZSA::LockedAudioDevice& device = *host->currentDevice;
    const bool present = !host->hasNoDevice();
    driverButton->setText(host->getDriverName());
    deviceButton->setText(host->getDeviceName());
    showControl(controlPanelSwitchId, present && host->hasControlPanel());
    statusLabel->setText(!present ? "Not present" : host->isDeviceRunning() ? "Running" : "Stopped");
    showControl(21, present);
    showControl(sampleRateButtonId, present);
    unsigned rate = 0;
    if (!host->getSampleRate(rate)) rate = 0;
    sampleRateButton->setText(std::to_string(rate));
    std::vector<unsigned> rates;
    // Must follow showControl(), which has just enabled the button along with showing it. With
    // exactly one supported rate there is nothing to choose and it is disabled; if the device
    // cannot list its rates it stays enabled.
    sampleRateButton->setEnabled(present && (!device.getSupportedSampleRates(rates) || rates.size() >= 2));
    showControl(27, present);
    showControl(bufferSizeLabelId, present);
    unsigned blockSize = 0;
    if (!host->getBlockSize(blockSize)) blockSize = 0;
    setLabel(bufferSizeLabelId, std::to_string(blockSize) + " Samples");

    unsigned inputLatency = 0, outputLatency = 0;
    if (rate != 0 && device.getLatencies(inputLatency, outputLatency)) {
        // Without input channels the input latency counts as 0, whatever the device reports, so it
        // adds nothing to the total.
        const float input = host->getNumChannels(true) > 0 ? latencyMilliseconds(inputLatency, rate) : 0.0f;
        const float processing = latencyMilliseconds(blockSize, rate);
        const float output = std::nearbyint(float(outputLatency) * 1000.0f / float(rate) * 10.0f) * 0.1f;
        setLabel(13, latencyText(input));
        setLabel(16, latencyText(processing));
        setLabel(22, latencyText(output));
        // Adds the parts as already rounded, so the total matches the figures shown. At 48000 Hz,
        // a block of 256, input 480 and output 528 samples give 5.3 + 10.0 + 11.0 = 26.3 ms.
        setLabel(24, latencyText(processing + input + output));
    } else {
        for (int32_t id : {13, 16, 22, 24})
            setLabel(id, "??? ms");
    }

    // A prefix test: every driver name beginning with "WASAPI" counts, and a shorter name simply
    // compares unequal.
    const bool wasapi = host->getDriverName().compare(0, 6, "WASAPI") == 0;
    ZGL::SelectorControl* selector = nullptr;
    findControlOfType(selector, bufferSelectorId);
    bool selectorShown = false, rowShown = !wasapi;
    if (present && device.isBlockSizeAdjustable()) {
        unsigned minimum = 32, maximum = 2048;
        // For other drivers the device is not asked and the range stays 32 to 2048, where 63 is
        // the number of 32-sample steps, (2048 - 32) / 32. For WASAPI the device's own range
        // applies with one step per sample, and the selector stays hidden if the range cannot be
        // read.
        if (!wasapi || device.getBlockSizeRange(minimum, maximum)) {
            selectorShown = true;
            if (selector != nullptr) {
                selector->setMinimum(float(minimum));
                selector->setMaximum(float(maximum));
                selector->setFrameCount(wasapi ? maximum - minimum : 63);
                selector->setValue(float(blockSize));
            }
        }
    }
    showControl(bufferSelectorId, selectorShown);
    for (int32_t id : latencyRow)
        showControl(id, rowShown);
}

void ImpZSASoundCardForm::fillSampleRateMenu() {
    ZGL::PopupMenu& menu = sampleRateButton->menu();
    styleMenu(menu, sampleRateButton->rect.right - sampleRateButton->rect.left - 16);
    std::vector<unsigned> rates;
    host->getSupportedSampleRates(rates);
    // The rate travels in the entry's value, and onControlEvent() reads it from there, not from
    // the text.
    for (unsigned rate : rates)
        menu.addItem64(std::to_string(rate), nullptr, int64_t(rate));
}

bool ImpZSASoundCardForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (host == nullptr) return false;
    const int32_t id = static_cast<int32_t>(controlId);
    // The menus are filled when they are about to open, so they list what the host offers at that
    // moment. The choice arrives later as a changed event and is read back from the same menu.
    if (eventId == menuOpeningEvent) {
        if (id == driverButtonId) {
            ZGL::PopupMenu& menu = driverButton->menu();
            styleMenu(menu, driverButton->rect.right - driverButton->rect.left - 16);
            std::vector<std::string> names;
            host->getDriverNames(names);
            // Driver entries carry no value; the choice is recognised by its text.
            for (const std::string& name : names)
                menu.addItem64(name, nullptr, 0);
            return true;
        }
        if (id == sampleRateButtonId) {
            fillSampleRateMenu();
            return true;
        }
        if (id == deviceButtonId) {
            ZGL::PopupMenu& menu = deviceButton->menu();
            styleMenu(menu, deviceButton->rect.right - deviceButton->rect.left - 16);
            InterfaceZSA::DeviceNameList devices;
            // Lists the devices of the driver named on the driver button, which refresh() keeps
            // equal to the host's driver.
            host->getDeviceNames(devices, driverButton->text());
            // The entry's value holds the device pointer itself, cast back when the entry is
            // chosen.
            for (const auto& [device, name] : devices)
                menu.addItem64(name, nullptr, int64_t(reinterpret_cast<intptr_t>(device)));
            return true;
        }
        return false;
    }
    if (eventId != ZGL::ControlEvent::changed) return false;
    // The button's value is the index of the chosen entry in its menu. The cases below check the
    // result for null before using it.
    auto chosen = [](ZGL::ButtonMenuControl* button) -> const ZGL::PopupMenuEntry* {
        return button->menu().item(static_cast<int32_t>(button->value));
    };
    switch (id) {
    case driverButtonId:
        // Choosing the driver already in use does nothing, which spares a running device a new
        // probe.
        if (const ZGL::PopupMenuEntry* entry = chosen(driverButton);
            entry != nullptr && entry->text != host->getDriverName())
            host->probeDevices(entry->text); // the host's 15710 for the new device refreshes the page
        break;
    case bufferSelectorId:
        if (ZGL::SelectorControl* selector = nullptr; findControlOfType(selector, bufferSelectorId)) {
            // The limits are those refresh() last set on the selector. The refresh after it shows
            // the block size the host really has, which may differ from the one asked for.
            host->setBlockSize(snapBlockSize(selector->value(), selector->minimum, selector->maximum));
            refresh();
        }
        break;
    case sampleRateButtonId:
        if (const ZGL::PopupMenuEntry* entry = chosen(sampleRateButton);
            entry != nullptr && entry->value >= 0)
            host->setSampleRate(unsigned(entry->value));
        // Runs even when nothing was set, so the button shows the host's actual rate again.
        refresh();
        break;
    case deviceButtonId:
        // A value of 0 would be a null device pointer and is skipped.
        if (const ZGL::PopupMenuEntry* entry = chosen(deviceButton); entry != nullptr && entry->value != 0)
            host->selectDevice(reinterpret_cast<ZSA::AudioDevice*>(static_cast<intptr_t>(entry->value)),
                               true);
        refresh();
        break;
    case controlPanelSwitchId:
        if (ZGL::SwitchControl* panel = nullptr; findControlOfType(panel, controlPanelSwitchId)) {
            // The switch looks pressed while the host's call runs and is released afterwards; the
            // refresh then picks up settings changed in the panel.
            panel->setValue(1);
            host->showControlPanel();
            panel->setValue(0);
        }
        refresh();
        break;
    default:
        break;
    }
    // Once the host is set, a changed event counts as handled for any control id, including those
    // the switch does not list.
    return true;
}

} // namespace OV::AB
