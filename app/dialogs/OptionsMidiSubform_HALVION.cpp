// The MIDI page: its list of setups, the four switches, the current-setup label and the setup names that
// may become files.
// The instrument's headers name members "slots", which Qt's headers would take for their keyword macro.
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"

#include "app/dialogs/OptionsMidiSubform_HALVION.h"

#include "app/dialogs/EnterStringDialog_HALVION.h"
#include "framework/EventTarget_UIA.h"
#include "gp/MessageBox_GP.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace OV::HALVION {

namespace {

// Runs a page that lists MIDI setups, factory ones first and the user's below, and creates, saves,
// loads and deletes them through the controller map. The map comes from the instrument:
// setInstrument hands it to setControllerMap, which fills the list, the switches and the label, so
// open must have found the controls before. Each row carries its kind as user data, which decides
// what may be done with it and where the separator is drawn. Actions that write or delete a setup
// rebuild the list, and onControlEvent brings the label and switches up to date after every event.
constexpr uint32_t doubleClick = 3;

bool holdsControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        // Plain char may be signed. Without the cast a UTF-8 byte such as 0xC3 would be -61, fall
        // below 0x20 and make an accented name look like one with a control character.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

} // namespace

// Draws a line along the top edge of the first user row, which parts the user's setups from the
// factory ones. The base draws first, so the line lies on top of the cells.
void OptionsMidiSubform::MCAListControl::drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn,
                                                 int32_t lastColumn) {
    ZGL::ListControl2::drawRow(picture, row, firstColumn, lastColumn);
    if (reinterpret_cast<intptr_t>(getRowUserData(row)) != firstUserRow) return;
    GP::Rect r = cellRect(row, firstColumn);
    const GP::Rect last = cellRect(row, lastColumn);
    // Takes the span of both end cells, whichever of them lies further left.
    r.left = std::min(r.left, last.left);
    r.right = std::max(r.right, last.right);
    // Leaves 2 pixels free on each side: a row from 0 to 100 has length 96 and a line from x 2 to
    // x 97. Rows 4 pixels wide or less get none.
    const int32_t length = r.right - r.left - 4;
    if (length > 0) picture.drawLine(r.left + 2, r.top, r.left + 2 + length - 1, r.top, separatorColour);
}

void OptionsMidiSubform::open() {
    HalvionDialogFormBase::open();
    if (findControlOfType(saveSwitch, saveId) && saveSwitch != nullptr) saveSwitch->addListener(this);
    if (findControlOfType(loadSwitch, loadId) && loadSwitch != nullptr) loadSwitch->addListener(this);
    if (findControlOfType(deleteSwitch, deleteId) && deleteSwitch != nullptr) deleteSwitch->addListener(this);
    if (findControlOfType(newSwitch, newId) && newSwitch != nullptr) newSwitch->addListener(this);
    if (findControlOfType(currentLabel, currentLabelId) && currentLabel != nullptr) currentLabel->setText("");
    if (findControlOfType(list, listId) && list != nullptr) {
        list->headerShown = false;
        // The column is 10 narrower than the control: a list 200 wide gets a column of 190.
        list->setColumn(0, "", list->rect.right - list->rect.left - 10);
        list->addListener(this);
    }
}

void OptionsMidiSubform::close() {
    newSwitch = saveSwitch = loadSwitch = deleteSwitch = nullptr;
    currentLabel = nullptr;
    list = nullptr;
    HalvionDialogFormBase::close();
}

void OptionsMidiSubform::setInstrument(HalvionInstrument* value) {
    HalvionDialogFormBase::setInstrument(value);
    setControllerMap(value != nullptr ? value->midiControllerMap() : nullptr);
}

// The list is filled first because updateButtons reads its selection. A null map leaves the list
// empty, so all three selection switches go off; the label keeps its text.
void OptionsMidiSubform::setControllerMap(MidiControllerMap* value) {
    map = value;
    refreshSetupList(true);
    updateButtons();
    updateCurrentSetupLabel();
}

// The rows are removed before the map is tested, so a page without a map shows no stale setups.
// Factory names must be added before user names, as the selection below counts on that order.
void OptionsMidiSubform::refreshSetupList(bool selectCurrent) {
    if (list == nullptr) return;
    list->removeAllRows();
    if (map == nullptr) return;
    std::vector<std::string> factory, user;
    const int32_t f = map->listMidiControllerFiles(factory, false);
    addSetupRows(factory, false);
    const int32_t u = map->listMidiControllerFiles(user, true);
    addSetupRows(user, true);
    if (!selectCurrent) return;
    // Each result is a position in its own list of names, or -1. User rows follow the factory
    // rows, so with 5 factory setups a user result of 2 selects row 7. A user match wins over a
    // factory match.
    if (u != -1)
        list->selectRow(static_cast<int32_t>(factory.size()) + u, true, false);
    else if (f != -1)
        list->selectRow(f, true, false);
}

void OptionsMidiSubform::addSetupRows(const std::vector<std::string>& names, bool user) {
    if (list == nullptr) return;
    bool first = true;
    for (const std::string& name : names) {
        const int32_t row = list->addRow();
        list->setCellText(row, 0, name);
        // The first mark is given once per call, so all user names have to come in a single call:
        // "A" and "B" become firstUserRow and userRow. The number is stored in the pointer itself
        // and is never an address to follow.
        const intptr_t kind = !user ? factoryRow : (first ? firstUserRow : userRow);
        list->setRowUserData(row, reinterpret_cast<void*>(kind));
        first = false;
    }
}

// The topmost selected row, or -1. A result of 0 or more also proves that the list exists, which
// is why the callers use it without another test.
int32_t OptionsMidiSubform::selectedRow() const {
    if (list == nullptr) return -1;
    for (int32_t row = 0; row < list->rowCount(); ++row)
        if (list->isRowSelected(row)) return row;
    return -1;
}

// Any non-null user data counts as a user row, so factoryRow has to be 0 and the two user kinds
// must not be.
bool OptionsMidiSubform::rowIsUser(int32_t row) const {
    return list != nullptr && row >= 0 && list->getRowUserData(row) != nullptr;
}

// Decides whether a setup may be written under this name, telling or asking the user where needed.
// False means that nothing should be written.
bool OptionsMidiSubform::mayWriteSetup(const std::string& name) {
    if (map == nullptr) return false;
    // Normalising works on the text of the path alone and resolves "..", so the comparison shows
    // whether the file would lie directly in the user folder. A name such as "sub/x" has another
    // parent and is refused.
    const std::filesystem::path path = map->mapPath(name, true).lexically_normal();
    const bool inside = path.parent_path() == map->userFolder.lexically_normal();
    if (!MidiControllerMap::isValidMapName(name) || holdsControlCharacter(name) ||
        name.find('.') != std::string::npos || !inside) {
        GP::showMessageBox("\"" + name +
                               "\" cannot be the name of a MIDI setup: a name may not hold \"/\", \"\\\", "
                               "a dot or a control character.",
                           0, GP::kAnswerOk, 1, nullptr);
        return false;
    }
    std::error_code ec;
    // With the error code this call does not throw; a check that fails counts as no such file.
    if (!std::filesystem::exists(path, ec)) return true;
    // Only Yes lets the write go ahead; every other answer keeps the existing setup.
    return GP::showMessageBox("A MIDI setup named \"" + name +
                                  "\" already exists. Do you want to replace it?",
                              2, GP::kAnswerNo, 3, nullptr) == GP::kAnswerYes;
}

// Asks for a name, offering one from the map, and writes the setup under it. A cancelled dialog or
// an empty name ends it before mayWriteSetup, so neither brings up a message.
void OptionsMidiSubform::newSetup() {
    if (map == nullptr) return;
    EnterStringDialog ask(dialog, getInstrument(), "Enter a name for this new midi setup.",
                          map->newMidiControllerFileName());
    ZGL::Point corner{0, 0};
    pointToScreen(corner);
    UIA::WindowCreationInfo record;
    // Only the corner is meaningful: the form's origin on the screen, as a rectangle without width
    // or height.
    record.rect = {corner.x, corner.y, corner.x, corner.y};
    record.contentFlags |= UIA::ContentFlag::position;
    record.setTitle("Setup Name");
    ask.runModal(record);
    if (ask.cancelled || ask.text.empty()) return;
    if (!mayWriteSetup(ask.text)) return;
    map->writeMidiControllerFile(ask.text);
    // The map decides where the new name stands among the others, so the list is read again
    // instead of a row being appended.
    refreshSetupList(true);
}

// Works on user rows only; a factory setup can be loaded but not saved over from here.
void OptionsMidiSubform::saveSetup() {
    const int32_t row = selectedRow();
    if (row < 0 || map == nullptr) return;
    const std::string name = list->cellText(row, 0);
    // The selected user setup is overwritten on purpose: no question, but the name is still checked.
    if (!rowIsUser(row) || name.find('.') != std::string::npos) return;
    map->writeMidiControllerFile(name);
    refreshSetupList(true);
}

void OptionsMidiSubform::loadSetup() {
    const int32_t row = selectedRow();
    if (row < 0 || map == nullptr) return;
    // The second argument tells the map which of the two groups the name belongs to, since a
    // factory and a user setup may share one name.
    map->readMidiControllerFile(list->cellText(row, 0), rowIsUser(row));
}

void OptionsMidiSubform::deleteSetup() {
    const int32_t row = selectedRow();
    if (row < 0 || map == nullptr || !rowIsUser(row)) return;
    map->deleteMidiControllerFile(list->cellText(row, 0));
    refreshSetupList(true);
}

// With no row selected all three switches are disabled. A factory row allows loading only; a user
// row allows saving and loading too, and deleting unless it bears the default setup's name.
void OptionsMidiSubform::updateButtons() {
    const int32_t row = selectedRow();
    const bool selected = row >= 0;
    const bool user = selected && rowIsUser(row);
    const bool deletable = user && list->cellText(row, 0) != MidiControllerMap::defaultMapName;
    if (deleteSwitch != nullptr) {
        deleteSwitch->setEnabled(deletable);
        deleteSwitch->setFontId(deletable ? enabledFontId : disabledFontId);
    }
    if (saveSwitch != nullptr) {
        saveSwitch->setEnabled(user);
        saveSwitch->setFontId(selected ? enabledFontId : disabledFontId);
    }
    if (loadSwitch != nullptr) {
        loadSwitch->setEnabled(selected);
        loadSwitch->setFontId(selected ? enabledFontId : disabledFontId);
    }
}

// Without a map the label keeps what it shows, which after open is an empty text.
void OptionsMidiSubform::updateCurrentSetupLabel() {
    if (map == nullptr || currentLabel == nullptr) return;
    // The map falls back to the default setup itself when its current name is empty.
    currentLabel->setText(map->currentName());
}

bool OptionsMidiSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    bool handled = false;
    const auto id = static_cast<int32_t>(controlId);
    if (eventId == ZGL::ControlEvent::changed) {
        handled = true;
        switch (id) {
        case newId:
            newSetup();
            break;
        case deleteId:
            deleteSetup();
            break;
        case loadId:
            loadSetup();
            break;
        case saveId:
            saveSetup();
            break;
        default:
            handled = false;
            break;
        }
    } else if (eventId == ZGL::DETAIL::ListEvent::cellPressed && id == listId) {
        // The payload is cast to a mouse event only once its code says that it is one; for
        // anything else mouse stays null and the press loads nothing.
        const auto* mouse = data != nullptr && data->code == static_cast<int32_t>(UIA::EventId::mouseButton)
                                ? static_cast<const UIA::MouseEventData*>(data->data)
                                : nullptr;
        // A double click on a row does the same as the Load switch; other presses only bring the
        // page up to date below.
        if (selectedRow() >= 0 && mouse != nullptr && mouse->buttonOrDelta == 1 &&
            mouse->actionOrVertical == doubleClick)
            loadSetup();
        handled = true;
    }
    // This runs for unhandled events too. The list reports a press before it changes the
    // selection, so the switches get their right state from the selection event that follows.
    updateCurrentSetupLabel();
    updateButtons();
    return handled;
}

void registerOptionsMidiSubform() {
    ZGL::registerFormType("OptionsMidiSubform", []() -> ZGL::Form* { return new OptionsMidiSubform; });
    // The list class is registered along with the page, because the separator is drawn only when
    // the list is created as this class.
    ZGL::registerControlClass(&OptionsMidiSubform::MCAListControl::typeName,
                              &OptionsMidiSubform::MCAListControl::create);
}

} // namespace OV::HALVION
