// Button menus: opening the menu, handing the mouse to it, taking the choice, and the button menu record.
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/FatalError_GP.h"

namespace OV::ZGL {

// Turns a click on a switch into an open popup menu, and the menu's choice into the button's value
// and text. Depending on the mode, handleEvent opens the menu on the press or on the release, then
// passes the mouse to it by moving the capture. The menu reports to onControlEvent, for which
// setOwner must have added the button as listener. Opening begins an edit and may set the pressed
// look, so each way of ending the gesture has to finish the press, the look and the edits.
ButtonMenuControl::ButtonMenuControl() {
    Control::typeName = ButtonMenuControl::typeName();
    menu_.openMode = 0;
    // The value is the chosen index: a press neither changes nor reports it.
    silent = true;
    value = 0;
}

ButtonMenuControl::~ButtonMenuControl() {
    ButtonMenuControl::clearOwner();
    closeMenu();
}

void ButtonMenuControl::closeMenu() {
    // When this menu is the process-wide current popup it is closed through that route; otherwise
    // an open menu is closed directly.
    if (PopupMenu::current == &menu_)
        PopupMenu::closeCurrentPopup();
    else if (menu_.isOpen())
        menu_.close(false);
}

void ButtonMenuControl::releasePressedLook() {
    // Mirrors openMenu, which sets the pressed look in Latch mode only. The count test avoids
    // releasing a look that is not held.
    if (mode == Latch && pressedCount > 0) setPressed(false);
}

void ButtonMenuControl::openMenu(UIA::MouseEventData& mouse) {
    OpeningData opening;
    opening.code = static_cast<int32_t>(UIA::EventId::mouseButton);
    opening.data = &mouse;
    opening.menu = &menu_;
    notifyListeners(100101, &opening, true);
    // Matched by endAllEdits, either in onControlEvent or in the Escape branch of handleEvent.
    beginEdit(static_cast<int32_t>(UIA::EventId::mouseButton), &mouse);
    if (mode == Latch) setPressed(true);
    const int32_t where = placement == ProcessDefault ? defaultPlacement : placement;
    // For a button with left 10, top 20 and bottom 44, BottomLeft gives (10, 44) and the other
    // placement (10, 20), in the owner form's coordinates.
    const Point at{rect.left, where == BottomLeft ? rect.bottom : rect.top};
    menu_.open(at, owner, true, false);
    // When the release did the opening, no held button leads the mouse to the menu, so it takes
    // the capture at once to get the next click.
    if (mouse.actionOrVertical == 2 && menu_.isOpen() && menu_.owner != nullptr)
        menu_.owner->setMouseCapture(&menu_);
}

bool ButtonMenuControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    if (eventId == UIA::EventId::mouseButton && data != nullptr) {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        // The button still holds the mouse from the press that opened the menu (its release went to the
        // menu): a click elsewhere belongs to the menu, which closes on it.
        if (menu_.isOpen() && menu_.owner != nullptr && menu_.owner != owner) {
            forwardToMenu(eventId, *mouse);
            return true;
        }
        const bool counts = !leftButtonOnly || mouse->buttonOrDelta == 1;
        // Latch opens on the press (action 1), ClickOnRelease on the release (action 2). With
        // leftButtonOnly set, a button other than 1 opens nothing in either mode.
        const bool opens = counts && ((mouse->actionOrVertical == 1 && mode == Latch) ||
                                      (mouse->actionOrVertical == 2 && mode == ClickOnRelease));
        if (opens) openMenu(*mouse);
        // Saved after openMenu and restored after the switch has run, so the chosen index survives
        // the click but a value set during opening is not lost.
        const uint32_t kept = value;
        const bool answer = SwitchControl::handleEvent(eventId, data);
        value = kept;
        // The release of a quick click leaves the menu open: it takes the mouse, so that the next click,
        // on an entry or outside, reaches it.
        if (mouse->actionOrVertical == 2 && menu_.isOpen() && menu_.owner != nullptr &&
            menu_.owner->captureControl != &menu_)
            menu_.owner->setMouseCapture(&menu_);
        // A click that opened the menu counts as handled even when the switch itself answers
        // false.
        return answer || opens;
    }
    if (eventId == UIA::EventId::mouseMove && data != nullptr && menu_.isOpen()) {
        forwardToMenu(eventId, *static_cast<UIA::MouseEventData*>(data));
        return true;
    }
    if (eventId == UIA::EventId::keyDown && data != nullptr && menu_.isOpen() &&
        (static_cast<UIA::KeyEventData*>(data)->keyCode & UIA::KeyCode::keyPartMask) ==
            UIA::KeyCode::escape) {
        // Ends the gesture as a choice would, but leaves the value and the text as they were.
        endPress(0, nullptr);
        closeMenu();
        releasePressedLook();
        endAllEdits(static_cast<int32_t>(eventId), data);
        return true;
    }
    return SwitchControl::handleEvent(eventId, data);
}

void ButtonMenuControl::forwardToMenu(uint32_t eventId, const UIA::MouseEventData& mouse) {
    endPress(0, nullptr);
    if (menu_.owner != nullptr) menu_.owner->setMouseCapture(&menu_);
    // A copy is shifted, so the caller's record keeps the coordinates it came with.
    UIA::MouseEventData moved = mouse;
    Point p{moved.x, moved.y};
    // Conversion is needed only when the menu lies on another form; on the button's own form the
    // coordinates already agree.
    if (owner != nullptr && menu_.owner != owner) owner->pointToOverlay(p);
    moved.x = p.x;
    moved.y = p.y;
    menu_.handleEvent(eventId, &moved);
}

bool ButtonMenuControl::onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) {
    if (controlId != static_cast<uint32_t>(id)) return false;
    if (eventId == ControlEvent::changed) {
        const auto* choice = static_cast<PopupMenuChoiceData*>(data);
        // A missing record or a negative index changes no value, yet the gesture still ends below.
        if (choice != nullptr && choice->index >= 0) {
            ++nesting;
            setValue(static_cast<uint32_t>(choice->index));
            // Listeners get a record of the button's own that wraps the menu's: for index 3 the
            // value and row are both 3. It lives on the stack, so it must not be kept.
            ControlEventData note(static_cast<int32_t>(ControlEvent::changed), data);
            note.row = static_cast<int32_t>(value);
            notifyListeners(ControlEvent::changed, &note, false);
            // Runs after the listeners, so the text reflects a selection they may have changed.
            updateText();
            --nesting;
        }
        releasePressedLook();
        endPress(0, nullptr);
        endAllEdits(static_cast<int32_t>(ControlEvent::changed), data);
        return true;
    }
    // Ends the gesture in the same way without touching the value or the text.
    if (eventId == 100101) {
        releasePressedLook();
        endPress(0, nullptr);
        endAllEdits(100101, data);
        return true;
    }
    return false;
}

void ButtonMenuControl::setSelectedValue(int32_t index) {
    if (menu_.item(index) == nullptr) return;
    setValue(static_cast<uint32_t>(index));
    // Both places are set because updateText looks for the choice in the menus, not in the value.
    menu_.selectedIndex = index;
    updateText();
}

void ButtonMenuControl::updateText() {
    if (!showChosenText) return;
    // The first menu of the tree, depth first, that holds the choice.
    const PopupMenu* holder = nullptr;
    std::vector<const PopupMenu*> stack{&menu_};
    while (!stack.empty() && holder == nullptr) {
        const PopupMenu* m = stack.back();
        stack.pop_back();
        if (m->selectedIndex != -1) {
            holder = m;
            break;
        }
        // Pushed in reverse so that the first entry's submenu is popped first: with submenus A and
        // B, B goes on before A and A is searched first.
        for (auto it = m->entries.rbegin(); it != m->entries.rend(); ++it)
            if ((*it)->subMenu != nullptr) stack.push_back((*it)->subMenu.get());
    }
    // With no choice in the tree the root stands in with index -1, and the null test below leaves
    // the text alone if that yields no entry.
    if (holder == nullptr) holder = &menu_;
    const PopupMenuEntry* e = holder->item(holder->selectedIndex);
    if (e == nullptr) return;
    // An entry may carry a separate text for the button; its menu text is used only when that is
    // empty.
    setText(e->buttonText.empty() ? e->text : e->buttonText);
}

void ButtonMenuControl::setOwner(Form* form) {
    SwitchControl::setOwner(form);
    // Must match the button's id, because onControlEvent drops events that come under another one.
    menu_.setId(id);
    if (!listenerAdded) {
        menu_.addListener(this);
        listenerAdded = true;
    }
    updateText();
}

void ButtonMenuControl::clearOwner() {
    // Comes before the listener is removed, so that events from the closing still reach
    // onControlEvent.
    closeMenu();
    if (listenerAdded) {
        menu_.removeListener(this);
        listenerAdded = false;
    }
    SwitchControl::clearOwner();
}

void ButtonMenuControl::onHostChanged() {
    closeMenu();
}

bool ButtonMenuControl::readFromResource(GP::Stream& stream) {
    if (!SwitchControl::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > buttonMenuRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid ButtonMenu control resource version!");
    // A version 1 record leaves showChosenText at its present value, which is true for a new
    // button.
    if (version >= 2) showChosenText = stream.readUInt8() != 0;
    if (stream.hasFailed()) return false;
    menu_.readFromResource(stream);
    return !stream.hasFailed();
}

bool ButtonMenuControl::writeToResource(GP::Stream& stream) {
    SwitchControl::writeToResource(stream);
    // Written in the current version whatever was loaded, so the flag byte always follows; the
    // order has to stay that of readFromResource.
    stream.writeUInt32(buttonMenuRecordVersion);
    stream.writeUInt8(showChosenText ? 1 : 0);
    menu_.writeToResource(stream);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
