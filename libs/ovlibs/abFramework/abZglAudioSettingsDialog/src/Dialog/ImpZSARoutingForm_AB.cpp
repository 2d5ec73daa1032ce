// The "Routing" page: rows from the instrument's ports, the routed device channels and the channel menu.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSARoutingForm_AB.h"

#include "abFramework/AudioBlock_AB.h"
#include "abFramework/IInstrument_AB.h"
#include "abFramework/host/InterfaceZSA_AB.h"
#include "drivers/LockedAudioDevice_ZSA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::AB {

namespace {

// Connects the channels of the instrument's ports to channels of the audio device. A refresh walks
// the ports to make one row per channel, then fills the second column from the host's channel map.
// A press in that column opens a menu for the row, and the choice goes to the host before the rows
// are rebuilt. Two numberings meet here: the map counts device channels from 0, while the menu
// texts put the unconnected entry at 0 and so sit one higher.
constexpr const char* sourceName = "ImpZSARoutingForm_AB";

} // namespace

ImpZSARoutingForm::ImpZSARoutingForm(InterfaceZSA* host, bool showsInputs)
    : showsInputs(showsInputs), host(host) {}

ImpZSARoutingForm::~ImpZSARoutingForm() {
    // Ends the host registration and closes an open menu even if the page was never closed
    // explicitly.
    close();
}

bool ImpZSARoutingForm::onEvent(uint32_t id, UIA::EventData* data) {
    // A changed device matters as well as an added or removed one, because the second column shows
    // channel names of the current device.
    if (id == InterfaceZSA::eventAudioDeviceAdded || id == InterfaceZSA::eventAudioDeviceRemoved ||
        id == InterfaceZSA::eventDeviceChanged) {
        refresh();
        return true;
    }
    return Form::onEvent(id, data);
}

void ImpZSARoutingForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    // These two controls are optional and are hidden when present; a missing list, by contrast, is
    // fatal below.
    if (ZGL::Control* label = findControl(27)) label->setVisible(false);
    if (ZGL::Control* offset = findControl(5)) {
        offset->setVisible(false);
        offset->setEnabled(false);
    }
    if (!findControlOfType(list, listId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    list->addListener(this);
    list->setColumn(0, "", 200);
    list->setColumn(1, "", 235);
    list->setHeaderHidden(true);
    for (int32_t id : {outputsSwitchId, inputsSwitchId})
        if (ZGL::Control* direction = findControl(id)) direction->addListener(this);

    channelMenu.addListener(this);
    channelMenu.id = channelMenuId;
    channelMenu.setFontId(5003);
    channelMenu.backgroundColour = 0xFFE6E6E6;
    channelMenu.highlightColour = 0xFFFFFFFF;
    channelMenu.lineColour = 0xFF505050;
    channelMenu.shadowColour = 0xFF505050;

    if (host != nullptr) {
        ZGL::SwitchControl* direction = nullptr;
        // A direction without channels would show an empty list, so its switch is disabled.
        if (host->getNumChannels(true) == 0 && findControlOfType(direction, inputsSwitchId)) {
            direction->setEnabled(false);
            direction->setFontId(disabledFontId);
        }
        if (host->getNumChannels(false) == 0 && findControlOfType(direction, outputsSwitchId))
            direction->setEnabled(false);
    }
    refresh();
    selectDirection(outputsSwitchId);
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void ImpZSARoutingForm::close() {
    // Set only after registering with a non-null host, so the pointer can be used without a test.
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    if (channelMenu.isOpen()) channelMenu.close(true);
    if (isOpen) Form::close();
}

// Sets the state and the switches but leaves the rows alone; the switch handler calls refresh
// afterwards. An id other than the outputs switch selects the inputs, and a missing switch is
// skipped.
void ImpZSARoutingForm::selectDirection(int32_t switchId) {
    ZGL::SwitchControl* outputs = nullptr;
    ZGL::SwitchControl* inputs = nullptr;
    findControlOfType(outputs, outputsSwitchId);
    findControlOfType(inputs, inputsSwitchId);
    showsInputs = switchId != outputsSwitchId;
    if (outputs != nullptr) outputs->setValue(showsInputs ? 0 : 1);
    if (inputs != nullptr) inputs->setValue(showsInputs ? 1 : 0);
}

void ImpZSARoutingForm::refresh() {
    // The helpers called from here use the host without testing it, so this check covers them too.
    if (list == nullptr || host == nullptr) return;
    const int32_t rowsBefore = list->rowCount();
    const int32_t scrollBefore = list->scrollY;
    list->removeAllRows();
    IInstrument* instrument = host->instrument;
    const int32_t channels = host->getNumChannels(showsInputs);
    // Never more ports than the direction has channels, and none after a port without channels: an
    // instrument whose ports report no channels cannot keep the walk going.
    int32_t total = 0;
    for (int32_t port = 0; instrument != nullptr && total < channels && port < channels; ++port) {
        PortInfo info;
        info.maxNameLength = 64;
        const bool known = showsInputs ? instrument->getInputPortInfo(uint32_t(port), info)
                                       : instrument->getOutputPortInfo(uint32_t(port), info);
        const int32_t count = known ? int32_t(channelCountForLayout(info.channelLayout)) : 0;
        if (count == 0) break;
        // A port is listed whole even if that passes the channel count: with 3 channels and two
        // ports of 2, the walk makes 4 rows, and the fourth gets no routing text.
        for (int32_t j = 0; j < count; ++j) {
            const int32_t row = list->addRow();
            // Layout 1 shows the bare port name; other layouts add a speaker label for channel j,
            // so that the rows of one port can be told apart.
            list->setCellText(row, 0,
                              info.channelLayout == 1
                                  ? info.name
                                  : info.name + " " +
                                        InterfaceZSA::speakerLabel(info.channelLayout, uint32_t(j)));
        }
        total += count;
    }
    // Needs the rows to exist already, since it writes only into rows that the list has.
    fillRoutedChannels();
    if (list->rowCount() == rowsBefore && list->scrollY != scrollBefore)
        list->scrollTo(list->scrollX, scrollBefore, false);
}

std::vector<std::string> ImpZSARoutingForm::buildChannelMenuTexts() {
    // The unconnected entry comes first, so device channel c has its text at index c + 1.
    std::vector<std::string> texts{notConnected};
    // The host's count includes the unconnected entry: 3 choices mean 2 device channels. With 1
    // choice the loop does not run and the current device is not touched.
    const int32_t n = host->getNumDeviceChannelChoices(showsInputs) - 1;
    for (int32_t c = 0; c < n; ++c) {
        std::string name;
        const bool named = showsInputs ? host->currentDevice->getInputChannelName(unsigned(c), name)
                                       : host->currentDevice->getOutputChannelName(unsigned(c), name);
        // Numbers are shown from 1. A channel whose name is missing or empty keeps its number and
        // gets the unconnected text after it.
        texts.push_back(std::to_string(c + 1) + ": " + (named && !name.empty() ? name : notConnected));
    }
    return texts;
}

void ImpZSARoutingForm::fillRoutedChannels() {
    const std::vector<std::string> texts = buildChannelMenuTexts();
    const std::vector<int>& map = showsInputs ? host->inputChannelMap : host->outputChannelMap;
    const int32_t channels = host->getNumChannels(showsInputs);
    for (int32_t i = 0; i < channels && i < list->rowCount(); ++i) {
        // Turns a map entry into a text index: device channel 2 becomes 3, the text starting with
        // "3: ", and -1 becomes 0, unconnected. Rows beyond the map's end also give 0. The wider
        // type keeps the addition from overflowing.
        const int64_t k = i < int32_t(map.size()) ? int64_t(map[size_t(i)]) + 1 : 0;
        // An entry for a channel that the device does not have, such as 7 on a device with 2
        // channels, falls outside the texts and shows as unconnected.
        list->setCellText(i, 1,
                          " " + (k >= 0 && k < int64_t(texts.size()) ? texts[size_t(k)] : notConnected));
    }
}

void ImpZSARoutingForm::openChannelMenu(int32_t row) {
    // The menu's event does not say which row it belongs to, so the row is remembered here for the
    // handler.
    menuRow = row;
    // The only choice would be the unconnected entry, so no menu opens.
    if (host->getNumDeviceChannelChoices(showsInputs) == 1) return;
    channelMenu.removeAllItems();
    const std::vector<std::string> texts = buildChannelMenuTexts();
    // Item values are device channels, with -1 for unconnected, but the handler passes on the
    // item's index, not this value.
    for (size_t i = 0; i < texts.size(); ++i)
        channelMenu.addItemString(texts[i], nullptr, int32_t(i) - 1);
    const GP::Rect cell = list->cellRect(row, 1);
    channelMenu.minimumWidth = list->columnWidth(1);
    channelMenu.maximumHeight = 200;
    // The left edge is where the second column starts: a list at 20 with a first column of 200
    // opens the menu at 220, just below the cell.
    channelMenu.open({list->rect.left + list->columnWidth(0), list->rect.top + cell.bottom}, this, true,
                     true);
}

bool ImpZSARoutingForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const int32_t id = static_cast<int32_t>(controlId);
    if (id == listId && eventId == ZGL::DETAIL::ListEvent::cellPressed) {
        if (data != nullptr && data->code == 1000 && data->column != 0 && data->row >= 0) {
            auto* mouse = static_cast<UIA::MouseEventData*>(data->data);
            if (mouse == nullptr || mouse->actionOrVertical != 2) openChannelMenu(data->row);
        }
        // Returned even when the press has just opened the menu.
        return false;
    }
    if (id == inputsSwitchId || id == outputsSwitchId) {
        // The direction has to change first, because refresh reads it to choose ports, channel
        // count and map.
        selectDirection(id);
        refresh();
        return eventId == ZGL::ControlEvent::changed;
    }
    if (id == channelMenuId) {
        if (eventId != ZGL::ControlEvent::changed) return false;
        const int32_t choice = channelMenu.selectedIndex;
        // Rows follow port order, so the row number is also the channel's index in the map. The
        // choice counts the unconnected entry as 0: picking the text "3: ..." passes 3.
        if (host != nullptr && menuRow >= 0) host->setChannelMappingFromList(menuRow, choice, showsInputs);
        // Reads the map back from the host, so the row shows what the host now holds rather than
        // what was clicked.
        refresh();
        return true;
    }
    return eventId == ZGL::ControlEvent::changed;
}

} // namespace OV::AB
