// Surface-independent frame services and the window events of the form manager.
#include "zgl/Core/src/Forms/WindowingFrame_ZGL.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/Init_UIA.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QGuiApplication>

namespace OV::ZGL {

// Ties a frame to the form manager it shows and answers the requests that need no drawing surface.
// The manager's back pointer to its frame is set on construction, moved by setFormManager and
// cleared on destruction, so both ends agree. Window events come in through handleWindowEvent,
// which answers size questions from the single shown form and passes other events to the form of a
// lone entry. Button, cursor, keyboard and clipboard calls ask Qt or the framework afresh; only
// attachedObject is stored here.
WindowingFrame::WindowingFrame(ManagerContainer* ownerContainer, FormManager* manager, bool create)
    : Frame(ownerContainer, manager, create) {
    if (formManager != nullptr) formManager->frame = this;
}

WindowingFrame::~WindowingFrame() {
    // Another frame may have taken the manager over since; clearing the pointer without this test
    // would cut that frame off.
    if (formManager != nullptr && formManager->frame == this) formManager->frame = nullptr;
}

void WindowingFrame::setFormManager(FormManager* manager, bool owns) {
    // The old manager is released before the base call, while formManager still points to it.
    // Passing the same manager again skips this step.
    if (formManager != nullptr && formManager != manager && formManager->frame == this)
        formManager->frame = nullptr;
    Frame::setFormManager(manager, owns);
    if (formManager != nullptr) formManager->frame = this;
}

uint32_t WindowingFrame::currentMouseButtons() {
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    // Bits add up: left and middle held together give 1 | 4 = 5. Other buttons leave no trace.
    uint32_t bits = 0;
    if (held & Qt::LeftButton) bits |= 1;
    if (held & Qt::RightButton) bits |= 2;
    if (held & Qt::MiddleButton) bits |= 4;
    return bits;
}

bool WindowingFrame::isKeyboardCaptured() {
    return UIA::isKeyboardCaptured();
}

void WindowingFrame::setKeyboardCaptured(bool captured) {
    UIA::setKeyboardCaptured(captured);
}

const QCursor* WindowingFrame::standardCursor(int32_t index) {
    return UIA::cursor(index);
}

UIA::WindowBase* WindowingFrame::windowAttaching(void* object) {
    attachedObject = object;
    return window();
}

UIA::WindowBase* WindowingFrame::windowDetaching() {
    attachedObject = nullptr;
    return window();
}

std::optional<std::string> WindowingFrame::clipboardText() {
    UIA::TextClipBoardFormat format;
    // A failed read gives nullopt, which a caller can tell apart from text that is merely empty.
    if (!format.readFromClipBoard()) return std::nullopt;
    return format.text();
}

void WindowingFrame::setClipboardText(const std::string& text) {
    UIA::TextClipBoardFormat(text).writeToClipBoard();
}

std::optional<uint32_t> WindowingFrame::translateWindowEvent(uint32_t id) {
    if (id == UIA::EventId::captureLost) return ControlEvent::changed;
    if (id == UIA::EventId::focusLost) return ControlEvent::focus;
    return std::nullopt;
}

Frame::WindowEventResult WindowingFrame::handleWindowEvent(uint32_t id, UIA::EventData* data) {
    // Ids outside 1000000 to 1000999 get the default result. Within the range the first value is
    // true on every return, and the second carries the answer.
    if (id < 1000000 || id > 1000999) return {};
    FormManager* manager = formManager;
    if (manager == nullptr) return {true, false};
    if (id == UIA::EventId::sizeState) {
        manager->onFrameSizeChanged();
        return {true, false};
    }
    if (id == UIA::EventId::sizeLimits || id == UIA::EventId::preferredSize) {
        Form* single = manager->singleShownForm();
        // Without exactly one shown, resizable form the record stays untouched and the answer is
        // false.
        if (single == nullptr || !single->resizable || data == nullptr) return {true, false};
        if (id == UIA::EventId::sizeLimits) {
            auto* limits = static_cast<UIA::SizeLimitsEventData*>(data);
            // The flag is added with |= so that flags already in the record survive; only the
            // minimum is filled in.
            limits->flags |= UIA::SizeLimitsEventData::hasMinimum;
            limits->minWidth = single->minimumSize.width;
            limits->minHeight = single->minimumSize.height;
        } else {
            auto* preferred = static_cast<UIA::SizeEventData*>(data);
            const Size s = single->getDefaultSize();
            preferred->width = s.width;
            preferred->height = s.height;
        }
        return {true, true};
    }
    // The manager's single entry, shown or not.
    if (manager->count == 1) return {true, manager->entries[0].form->handleEvent(id, data, 0)};
    return {true, false};
}

} // namespace OV::ZGL
