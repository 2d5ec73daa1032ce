// The "MIDI" page: the port list, the On/Off menu of a port's Status cell and the switching of ports.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSAMidiForm_AB.h"

#include "abFramework/host/InterfaceZSA_AB.h"
#include "abFramework/host/LockedMidiDevice_AB.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <vector>

namespace OV::AB {

namespace {

// Shows the host's MIDI ports of one direction and turns a port on or off from a popup menu.
// Opening the page looks up the controls, hooks up the listeners and fills the list; after that,
// device events, the direction switches and successful menu choices rebuild the rows from the
// host's port list. A press in a Status cell stores that row's port in menuPort, and the later
// menu event acts on the stored port, so the press has to come first. Closing ends the
// registration with the host and also runs on destruction.
constexpr const char* sourceName = "ImpZSAMidiForm_AB";

} // namespace

ImpZSAMidiForm::ImpZSAMidiForm(InterfaceZSA* host, int32_t flags, bool showsInputs)
    : host(host), direction(showsInputs ? inputs : outputs), flags(flags) {}

ImpZSAMidiForm::~ImpZSAMidiForm() {
    // Takes the page off the host's listener list before the object goes away. Inside a destructor
    // this call reaches this class's close, not an override in a derived class.
    close();
}

bool ImpZSAMidiForm::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == InterfaceZSA::eventMidiDeviceAdded || id == InterfaceZSA::eventMidiDeviceRemoved) {
        refresh();
        return true;
    }
    return Form::onEvent(id, data);
}

void ImpZSAMidiForm::open() {
    // Read before the base class opens the form, so that the setup below runs only when a closed
    // page opens, not on a repeated call.
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    ZGL::LabelControl* label = nullptr;
    ZGL::ValueEditControl* field = nullptr;
    if (!findControlOfType(list, listId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    if (!findControlOfType(outputsSwitch, outputsSwitchId))
        GP::reportFatalError(sourceName, __LINE__, nullptr);
    if (!findControlOfType(inputsSwitch, inputsSwitchId)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    // The typed locals make the lookup check the control's type; the members keep only base class
    // pointers.
    if (!findControlOfType(label, 27)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    if (!findControlOfType(field, 5)) GP::reportFatalError(sourceName, __LINE__, nullptr);
    offsetLabel = label;
    offsetField = field;
    // Inside this loop `direction` is a switch and hides the member of that name. A disabled
    // switch gets no listener: with flags 6 both are disabled, and the page keeps the direction
    // given to the constructor.
    for (const auto& [direction, flag] :
         {std::pair{outputsSwitch, outputsDisabled}, {inputsSwitch, inputsDisabled}}) {
        if ((flags & flag) != 0) {
            direction->setEnabled(false);
            direction->setFontId(disabledFontId);
        } else {
            direction->addListener(this);
        }
    }
    list->addListener(this);
    list->setColumn(0, "Device name", 365);
    list->setColumn(1, "Status", 90);
    refresh();
    portMenu.id = portMenuId;
    portMenu.setFontId(5003);
    portMenu.minimumWidth = list->defaultColumnWidth;
    portMenu.maximumHeight = 200;
    portMenu.backgroundColour = 0xFFE6E6E6;
    portMenu.highlightColour = 0xFFFFFFFF;
    portMenu.lineColour = 0xFF505050;
    portMenu.shadowColour = 0xFF505050;
    portMenu.addListener(this);
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void ImpZSAMidiForm::close() {
    // The flag is set only with a host present, so the pointer needs no null test here. Clearing
    // it lets close run again, as it does when the destructor follows an explicit close.
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    if (portMenu.isOpen()) portMenu.close(true);
    if (isOpen) Form::close();
}

void ImpZSAMidiForm::refresh() {
    // A device event can arrive before the page was ever opened. Once open has found its controls,
    // the pointers used below are all set.
    if (list == nullptr) return;
    inputsSwitch->setValue(direction == inputs ? 1 : 0);
    outputsSwitch->setValue(direction == outputs ? 1 : 0);
    offsetLabel->setVisible(false);
    offsetField->setVisible(false);
    offsetField->setEnabled(false);
    // Removing the rows can move the scroll position, so both values are saved first.
    const int32_t rowsBefore = list->rowCount();
    const int32_t scrollBefore = list->scrollY;
    list->removeAllRows();
    if (host != nullptr) {
        std::vector<LockedMidiDevice*> ports;
        host->getMidiDevices(ports);
        const int32_t type = direction == inputs ? LockedMidiDevice::typeInput : LockedMidiDevice::typeOutput;
        for (LockedMidiDevice* port : ports) {
            if (port->getType() != type || port->getDevice() == nullptr) continue;
            const int32_t row = list->addRow();
            // Ports are filtered, so a row number is no index into the host's list; the row
            // carries its port for the press handler.
            list->setRowUserData(row, port);
            list->setCellText(row, 0, port->getName());
            list->setCellText(row, 1, port->isStarted() ? "On" : "Off");
        }
    }
    // The old scroll position is restored only when the row count is unchanged, for example 12
    // rows before and after; with 11 rows it might lie beyond the end.
    if (list->rowCount() == rowsBefore && list->scrollY != scrollBefore)
        list->scrollTo(list->scrollX, scrollBefore, false);
}

bool ImpZSAMidiForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const int32_t id = static_cast<int32_t>(controlId);
    if (id == listId) {
        if (eventId != ZGL::DETAIL::ListEvent::cellPressed || data == nullptr || data->column != 1 ||
            data->code != 1000 || data->row < 0)
            return false;
        auto* mouse = static_cast<UIA::MouseEventData*>(data->data);
        if (mouse != nullptr && mouse->actionOrVertical == 2) return false;
        menuPort = static_cast<LockedMidiDevice*>(list->getRowUserData(data->row));
        portMenu.removeAllItems();
        // The order matters: the menu handler goes by index, 0 for Off and above 0 for On, and not
        // by the item values.
        portMenu.addItemString("Off", nullptr, -2);
        // The value carries the port's id through the menu; the handler gives it back to the port
        // after a successful start.
        portMenu.addItemString("On", nullptr, menuPort != nullptr ? menuPort->getPortId() : -1);
        const GP::Rect cell = list->cellRect(data->row, 1);
        // Cell coordinates are relative to the list, so the list's own origin is added. The menu
        // opens at the cell's lower right corner.
        portMenu.open({list->rect.left + cell.right, list->rect.top + cell.bottom}, this, true, true);
        return true;
    }
    if (id == inputsSwitchId || id == outputsSwitchId) {
        // Must precede the refresh, which filters the ports by this member and sets both switches
        // from it, so that one is on and the other off.
        direction = id == inputsSwitchId ? inputs : outputs;
        refresh();
        return true;
    }
    if (id == portMenuId && eventId == ZGL::ControlEvent::changed) {
        const int32_t index = portMenu.selectedIndex;
        if (index < 0 || menuPort == nullptr || host == nullptr) return false;
        // No path returns before the matching call below, so processing resumes even when opening
        // or starting the port fails.
        host->setProcessingSuspended(true);
        if (index == 0) {
            // Stopped before it is closed, each only if needed, so choosing Off for a port that is
            // already off just rebuilds the list.
            if (menuPort->isStarted()) menuPort->stop();
            if (menuPort->isOpen()) menuPort->close();
            refresh();
        } else if (menuPort->isOpen() || menuPort->open()) {
            // Steps already done are skipped: a port that is open but not started is only started.
            if (menuPort->isStarted() || menuPort->start()) {
                if (const ZGL::PopupMenuEntry* entry = portMenu.item(index))
                    menuPort->setPortId(int32_t(entry->value));
                refresh();
            } else {
                // A port that would not start is closed again rather than left open and idle. The
                // list is not rebuilt, so the row keeps its text.
                menuPort->close();
            }
        }
        host->setProcessingSuspended(false);
        return true;
    }
    return false;
}

} // namespace OV::AB
