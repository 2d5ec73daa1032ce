// The library's dialog: its child-window frame, its events and its modal run.
#include "zgl/Core/src/Forms/Dialog_ZGL.h"

#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::ZGL {

// Puts a child window inside a framework dialog and lets the form manager's forms live in that
// child. The dialog's events reach the framework first; creation, sizing and activation are then
// passed on to the child window, and a few window questions go to the form manager. Both windows
// refer to one manager, which the frame never owns, so a change of manager has to go through the
// dialog. runModal completes the creation record from the manager's forms before the window is
// made.
DialogFrame::DialogFrame(Dialog& dialog, FormManager* manager)
    : ZGL::Window<UIA::ChildWindow>(&dialog, manager, false), dialog_(dialog) {}

// The forms see Escape before the dialog does, so an open popup or an edit can use it up. An
// Escape nobody takes is still answered true, on release as well as on press, and a repeat from a
// held key does not cancel a second time.
bool DialogFrame::onEvent(uint32_t id, UIA::EventData* data) {
    const auto* key = static_cast<const UIA::KeyEventData*>(data);
    const bool escape = (id == UIA::EventId::keyDown || id == UIA::EventId::keyUp) && key != nullptr &&
                        (key->keyCode & UIA::KeyCode::keyPartMask) == UIA::KeyCode::escape;
    if (!escape) return ZGL::Window<UIA::ChildWindow>::onEvent(id, data);
    if (ZGL::Window<UIA::ChildWindow>::onEvent(id, data)) return true;
    if (id == UIA::EventId::keyDown && key->firstPress) dialog_.cancel();
    return true;
}

// The frame is given the container's formManager, not the parameter. Bases are built before
// members, so the field is already set when it is read here.
Dialog::Dialog(ManagerContainer* ownerContainer, FormManager* manager, bool create)
    : ManagerContainer(ownerContainer, manager, create), frame(*this, formManager) {
    backBuffer.setOpaque(true);
}

Dialog::~Dialog() = default;

void Dialog::setFormManager(FormManager* manager, bool owns) {
    // The frame lets go first: an owned manager is deleted below.
    frame.setFormManager(manager, false);
    ManagerContainer::setFormManager(manager, owns);
}

void Dialog::setResourceManager(ResourceManager* manager) {
    ManagerContainer::setResourceManager(manager);
    frame.setResourceManager(manager);
}

bool Dialog::onEvent(uint32_t id, UIA::EventData* data) {
    const bool framework = UIA::Dialog::onEvent(id, data);
    switch (id) {
    case UIA::EventId::windowCreated: {
        UIA::WindowCreationInfo child;
        child.contentFlags = UIA::ContentFlag::size | UIA::ContentFlag::owner;
        child.styleFlags = UIA::StyleFlag::acceptsDrops;
        child.mixedHosting = true;
        // The child starts at the extent of the shown forms, or at 0 by 0 without a manager;
        // sizeState adjusts it later.
        const Size shown = formManager != nullptr ? formManager->getShownFormsSize() : Size{};
        child.rect = {0, 0, shown.width, shown.height};
        child.owner = this;
        frame.createImpl(child);
        frame.show(true);
        break;
    }
    case UIA::EventId::sizeState: {
        const UIA::Size size = getSize(true);
        // A frame without a surface cannot be sized yet, and an equal size is skipped to avoid a
        // needless resize.
        if (!frame.hasNoSurface() && frame.getSize(true) != size) frame.setSize(size, true);
        break;
    }
    case UIA::EventId::windowActivated:
        // Keys go to the child window, where the forms are.
        frame.takeFocus();
        break;
    case UIA::EventId::captureLost:
    case UIA::EventId::sizeLimits:
    case UIA::EventId::preferredSize:
    case UIA::EventId::mayClose:
    case UIA::EventId::mayCancel:
        // The manager is asked first in the expression, so it hears the event even when the
        // framework has already said yes; one yes from either is enough.
        if (formManager != nullptr) return formManager->handleEvent(id, data) || framework;
        break;
    default:
        break;
    }
    return framework;
}

int32_t Dialog::runModal(const UIA::WindowCreationInfo& record) {
    UIA::WindowCreationInfo info = record;
    if ((info.contentFlags & UIA::ContentFlag::owner) == 0 && ManagerContainer::owner != nullptr) {
        UIA::WindowBase* ownerWindow = ManagerContainer::owner->window();
        // An owner window that is not a UIA::Window is left out, and the dialog then runs with the
        // record as given.
        if (auto* w = dynamic_cast<UIA::Window*>(ownerWindow)) {
            info.owner = w;
            info.contentFlags |= UIA::ContentFlag::owner;
        }
    }
    if ((info.contentFlags & UIA::ContentFlag::size) == 0) {
        const Size shown = formManager != nullptr ? formManager->getShownFormsSize() : Size{};
        // The record's position is kept: left 10, top 20 and forms of 300 by 200 give the
        // rectangle 10, 20, 310, 220.
        info.rect.right = info.rect.left + shown.width;
        info.rect.bottom = info.rect.top + shown.height;
        info.contentFlags |= UIA::ContentFlag::size | UIA::ContentFlag::clientSize;
    }
    if ((info.styleFlags & UIA::StyleFlag::fixedSize) == 0 && formManager != nullptr &&
        formManager->followFrame) {
        const Form* single = formManager->singleShownForm();
        if (single != nullptr && single->resizable) info.styleFlags |= UIA::StyleFlag::resizable;
    }
    if (!createImpl(info)) return -1;
    // The mask keeps real results within 0 to 255, apart from the -1 of a failed creation: a
    // result of -1 comes back as 255.
    return result() & 0xFF;
}

} // namespace OV::ZGL
