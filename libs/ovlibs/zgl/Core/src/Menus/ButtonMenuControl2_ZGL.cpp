// The second button menu: opening the cascade, handing the mouse to it, the menu's events and the record.
#include "zgl/Core/src/Menus/ButtonMenuControl2_ZGL.h"

#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Detail/TextItem_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::ZGL {

// Turns a left press on a switch into an open cascade, and the cascade's choice into button text
// and listener events. After opening, moves and the release are handed over through
// activateSubForm, and the menu reports back to onControlEvent. The path in chosenPath links the
// two halves: emptied on opening and filled by a choice, it tells a closing level whether anything
// was chosen. The button must have an owner before it can open, and setOwner is also what makes it
// listen to its menu.
ButtonMenuControl2::ButtonMenuControl2() {
    Control::typeName = ButtonMenuControl2::typeName();
    silent = true;
    // Here the value is not an index: onControlEvent sets it to 1 when a level opens and to 0 when
    // the menu closes without a choice.
    value = 0;
    menu_.setFontId(0);
}

ButtonMenuControl2::~ButtonMenuControl2() {
    // Done while the members are still alive: the button has to leave the menu's listener list
    // before menu_ is destroyed.
    ButtonMenuControl2::clearOwner();
    closeMenu();
}

void ButtonMenuControl2::closeMenu() {
    if (menu_.isOpen()) menu_.closeAll();
}

void ButtonMenuControl2::openMenu(UIA::MouseEventData& mouse) {
    OpeningData opening;
    opening.code = static_cast<int32_t>(UIA::EventId::mouseButton);
    opening.data = &mouse;
    opening.menu = &menu_;
    // Listeners run before anything is placed, so they can still fill or change the menu through
    // opening.menu. The record lives on the stack and is valid only during this call.
    notifyListeners(100101, &opening, true);
    // Tested after the listeners, since a callback can take the button off its form; the position
    // and the manager below both need the owner.
    if (owner == nullptr) return;
    // An empty path means that nothing has been chosen yet, which the levelClosed case relies on.
    chosenPath.clear();
    // A placement of 2 defers to defaultPlacement. With placement 1, left 10, bottom 40 and
    // offsets 2 and 3, the menu starts at (12, 43) before conversion to the overlay; other
    // placements use the top left corner and ignore the offsets.
    const int32_t where = placement == 2 ? defaultPlacement : placement;
    Point at = where == 1 ? Point{rect.left + offsetX, rect.bottom + offsetY} : Point{rect.left, rect.top};
    // The cascade lies in the overlay, which covers the frame's forms.
    owner->pointToOverlay(at);
    menu_.open(at, owner->formManager());
}

bool ButtonMenuControl2::handleEvent(uint32_t eventId, UIA::EventData* data) {
    if (eventId == UIA::EventId::mouseButton && data != nullptr) {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        if (mouse->actionOrVertical == 1 && mouse->buttonOrDelta == 1) openMenu(*mouse);
        if (mouse->actionOrVertical == 2 && menu_.isOpen()) menu_.activateSubForm();
        // The switch's own handling may alter the value, so it is put back afterwards. It is read
        // after openMenu, so a value set while opening is kept.
        const uint32_t kept = value;
        const bool answer = SwitchControl::handleEvent(eventId, data);
        value = kept;
        return answer;
    }
    if (eventId == UIA::EventId::mouseMove && data != nullptr && menu_.isOpen()) {
        // The switch's press ends before the cascade takes over, so the two do not track the same
        // drag.
        endPress(0, nullptr);
        menu_.activateSubForm();
        return true;
    }
    if (eventId == UIA::EventId::keyDown && data != nullptr && menu_.isOpen() &&
        (static_cast<UIA::KeyEventData*>(data)->keyCode & UIA::KeyCode::keyPartMask) ==
            UIA::KeyCode::escape) {
        // Cleared before closing, so that an editEnded arriving meanwhile is answered with true.
        menu_.currentEntry = nullptr;
        closeMenu();
        return true;
    }
    return SwitchControl::handleEvent(eventId, data);
}

bool ButtonMenuControl2::onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) {
    // The menu carries the button's own id, given in setOwner; events under another id are not
    // from it.
    if (controlId != static_cast<uint32_t>(id)) return false;
    const auto* note = static_cast<MenuEventData*>(data);
    switch (eventId) {
    case PopupMenuEvent::chosen: {
        // The path is copied because the event's data belongs to the sender. Null data or a null
        // path gives an empty path.
        chosenPath = note != nullptr && note->path != nullptr ? *note->path : DETAIL::IndexPath{};
        // Only the first step counts for the button: path {2, 0} makes top-level entry 2 current.
        // An empty path falls back to entry 0.
        const int32_t top = chosenPath.empty() ? 0 : static_cast<int32_t>(chosenPath.front());
        const DETAIL::MenuEntry* entry = menu_.entryAt(chosenPath);
        const bool subMenu = entry != nullptr && entry->kind() == DETAIL::MenuEntry::SubMenu;
        // Above zero while the listeners are being told; a choice made from inside a listener
        // raises it further.
        ++nesting;
        selectTopLevelEntry(top);
        notifyListeners(ControlEvent::changed, data, false);
        --nesting;
        // An entry that leads to a submenu keeps the pressed look; for others it is released, and
        // only if one is counted.
        if (!subMenu && mode == Latch && pressedCount > 0) setPressed(false);
        endPress(0, nullptr);
        // The press's release went to the menu: the gesture the press began ends here.
        endAllEdits(static_cast<int32_t>(eventId), data);
        return true;
    }
    case ControlEvent::editEnded:
        return menu_.currentEntry == nullptr;
    case PopupMenuEvent::levelOpened:
        menu_.currentEntry = nullptr;
        setValue(1);
        notifyListeners(100102, data, false);
        return false;
    case PopupMenuEvent::levelClosed:
        // After a choice the chosen case has already ended the press and the edits, so this branch
        // serves a close without one.
        if (chosenPath.empty()) {
            setValue(0);
            endPress(0, nullptr);
            endAllEdits(static_cast<int32_t>(eventId), data);
            menu_.currentEntry = nullptr;
            notifyListeners(100103, data, false);
        }
        return false;
    default:
        return false;
    }
}

void ButtonMenuControl2::selectTopLevelEntry(int32_t index) {
    // With three entries 0 to 2 are valid; in an empty menu even 0 is not.
    if (index < 0 || static_cast<uint32_t>(index) >= menu_.childCount({})) {
        menu_.currentEntry = nullptr;
        return;
    }
    menu_.currentEntry = menu_.children[static_cast<size_t>(index)]->entry.get();
    if (menu_.currentEntry != nullptr) updateText();
}

void ButtonMenuControl2::updateText() {
    if (!showChosenText) return;
    const DETAIL::MenuEntry* e = menu_.currentEntry;
    // The kind test is what makes the cast below valid. Separators and submenus leave the old text
    // standing.
    if (e == nullptr || e->kind() != DETAIL::MenuEntry::Common) return;
    setText(static_cast<const DETAIL::CommonMenuEntry*>(e)->text);
}

void ButtonMenuControl2::setOwner(Form* form) {
    SwitchControl::setOwner(form);
    menu_.setId(id);
    // The flag keeps a repeated setOwner from adding the button twice, which would deliver each
    // menu event twice.
    if (!listenerAdded) {
        menu_.addListener(this);
        listenerAdded = true;
    }
    updateText();
}

void ButtonMenuControl2::clearOwner() {
    // Closed while the button still listens, so that events from the closing can still end the
    // press.
    closeMenu();
    menu_.currentEntry = nullptr;
    if (listenerAdded) {
        menu_.removeListener(this);
        listenerAdded = false;
    }
    SwitchControl::clearOwner();
}

void ButtonMenuControl2::onHostChanged() {
    closeMenu();
}

bool ButtonMenuControl2::readFromResource(GP::Stream& stream) {
    if (!SwitchControl::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // Version 1 has no such byte, and showChosenText then keeps its present value.
    if (version >= 2) showChosenText = stream.readUInt8() != 0;
    // The qualified call reads only the plain control part of the menu; its version and entries
    // are read by hand below, in the order writeToResource puts them.
    if (stream.hasFailed() || !menu_.Control::readFromResource(stream)) return false;
    const uint32_t menuVersion = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (menuVersion > menuRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid PopupMenu control resource version!");
    menu_.closeAll();
    menu_.removeAllMenuEntries();
    // It may point at an entry just removed, so it must not outlive the removal.
    menu_.currentEntry = nullptr;
    const uint32_t count = stream.readUInt32();
    // The failure test ends the loop when the stream runs out, however large the stored count is.
    for (uint32_t i = 0; i < count && !stream.hasFailed(); ++i) {
        const bool separator = stream.readUInt8() != 0;
        if (stream.hasFailed()) break;
        if (separator) {
            menu_.addMenuEntry({}, new DETAIL::SeparatorMenuEntry);
            continue;
        }
        const std::string key = stream.readString();
        const int32_t commandValue = stream.readInt32();
        if (stream.hasFailed()) break;
        // Widening through int64_t keeps the sign: a stored -1 becomes all one bits, and the
        // narrowing cast on writing gives -1 again.
        menu_.addMenuEntry(
            {}, new DETAIL::CommonMenuEntry(DETAIL::recordText(key, 2),
                                            static_cast<uint64_t>(static_cast<int64_t>(commandValue))));
    }
    value = 0;
    // The first entry becomes current, so with showChosenText its text replaces the caption just
    // loaded.
    selectTopLevelEntry(0);
    return !stream.hasFailed();
}

bool ButtonMenuControl2::writeToResource(GP::Stream& stream) {
    SwitchControl::writeToResource(stream);
    stream.writeUInt32(buttonMenuRecordVersion);
    stream.writeUInt8(showChosenText ? 1 : 0);
    menu_.Control::writeToResource(stream);
    stream.writeUInt32(menuRecordVersion);
    stream.writeUInt32(menu_.childCount({}));
    for (const auto& node : menu_.children) {
        const DETAIL::MenuEntry* e = node->entry.get();
        // A node without an entry is written as a separator rather than skipped, so the number of
        // records matches the count already written.
        const bool separator = e == nullptr || e->kind() == DETAIL::MenuEntry::Separator;
        stream.writeUInt8(separator ? 1 : 0);
        if (separator) continue;
        const auto* common = static_cast<const DETAIL::CommonMenuEntry*>(e);
        stream.writeString(common->text);
        stream.writeInt32(static_cast<int32_t>(common->value));
    }
    return !stream.hasFailed();
}

} // namespace OV::ZGL
