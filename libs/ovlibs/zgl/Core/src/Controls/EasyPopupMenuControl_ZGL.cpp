// The small popup menu control: attachment, the press that closes, and levels that fit their margins.
#include "zgl/Core/src/Controls/EasyPopupMenuControl_ZGL.h"

#include "framework/EventTarget_UIA.h"
#include "zgl/Core/src/Controls/MenuControl_ZGL.h"

namespace OV::ZGL {

// Offers a left press to the cascade first and treats one that it declines as a press outside: the
// current entry is dropped, the cascade closes and the press counts as handled. This holds only
// between setOwner and clearOwner, which switch the attached flag; other events take the base
// class's path.
bool EasyPopupMenuControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    // The cast record is read only after the event id has shown it to be a mouse record.
    const bool leftPress = eventId == UIA::EventId::mouseButton && mouse != nullptr &&
                           mouse->actionOrVertical == 1 && mouse->buttonOrDelta == 1;
    if (!leftPress || !attached) return PopupMenuControl::handleEvent(eventId, data);
    if (PopupMenuControl::handleEvent(eventId, data)) return true;
    currentEntry = nullptr;
    closeAll();
    return true;
}

void EasyPopupMenuControl::setOwner(Form* form) {
    PopupMenuControl::setOwner(form);
    currentEntry = nullptr;
    attached = true;
}

void EasyPopupMenuControl::clearOwner() {
    attached = false;
    PopupMenuControl::clearOwner();
}

DETAIL::MenuList* EasyPopupMenuControl::createLevel(const DETAIL::IndexPath& path, int32_t rowOffset) {
    DETAIL::MenuList* list = PopupMenuControl::createLevel(path, rowOffset);
    if (list != nullptr) list->fitContentInsets = true;
    return list;
}

} // namespace OV::ZGL
