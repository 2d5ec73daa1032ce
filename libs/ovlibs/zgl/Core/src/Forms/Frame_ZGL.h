// The frame: puts a form manager on a drawing surface (a framework window or a Qt Quick item) and connects
// it to the surface's events, size, focus, cursor, clipboard and coordinates. Only the operations are
// declared here; `WindowingFrame` holds what does not depend on the surface. Main thread.
#pragma once

#include "gp/Rect_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/ManagerContainer_ZGL.h"

#include <cstdint>
#include <optional>
#include <string>

class QCursor;

namespace OV::UIA {
struct EventData;
class TextInputBase;
} // namespace OV::UIA

namespace OV::ZGL {

class Frame : public ManagerContainer {
public:
    // What the frame's window-event handler made of an event: handled (the manager looks no further) and
    // the answer then.
    struct WindowEventResult {
        bool handled = false;
        bool answer = false;
    };

    using ManagerContainer::ManagerContainer;

    // True while there is nothing to draw on yet.
    virtual bool hasNoSurface() = 0;
    // The surface takes the keyboard focus; giveFocusBack hands it to the surface's top-level window.
    virtual void takeFocus() = 0;
    virtual void giveFocusBack() = 0;
    virtual Size clientSize() = 0;
    virtual void setClientSize(int32_t width, int32_t height) = 0;
    // Client coordinates to those of the native window that holds the surface.
    virtual Point clientPointToWindow(Point p) = 0;
    virtual Point clientPointToScreen(Point p) = 0;
    virtual void invalidate() = 0;
    virtual void invalidateRect(const GP::Rect& r) = 0;
    // Null restores the cursor.
    virtual void setCursor(const QCursor* cursor) = 0;
    virtual void restoreCursor() = 0;
    // The surface may move the overlay's rectangle (in place).
    virtual void placeOverlay(GP::Rect& r) = 0;
    virtual void removeOverlay() = 0;
    // Bits 1 left, 2 right, 4 middle.
    virtual uint32_t currentMouseButtons() = 0;
    virtual bool isKeyboardCaptured() = 0;
    virtual void setKeyboardCaptured(bool captured) = 0;
    // The framework's cursor of that index; null outside the table.
    virtual const QCursor* standardCursor(int32_t index) = 0;
    // The frame's window with the frame's attached object set, cleared, or left as it is.
    virtual UIA::WindowBase* windowAttaching(void* object) = 0;
    virtual UIA::WindowBase* windowDetaching() = 0;
    virtual UIA::WindowBase* windowAsAttached() = 0;
    // Empty when the clipboard holds no text.
    virtual std::optional<std::string> clipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    // 1000007 (capture lost) → 100001, 1000009 (keyboard focus lost) → 100002; nothing for other ids.
    virtual std::optional<uint32_t> translateWindowEvent(uint32_t id) = 0;
    // Window events 1000000..1000999 for the form manager; other ids are not handled.
    virtual WindowEventResult handleWindowEvent(uint32_t id, UIA::EventData* data) = 0;

    // The target of text input while a text control edits. Detaching names the target, so a control that
    // lost the registration to another one cannot end the other's.
    virtual void attachTextInput(UIA::TextInputBase* target) { textInputTarget = target; }
    virtual void detachTextInput(UIA::TextInputBase* target) {
        if (textInputTarget == target) textInputTarget = nullptr;
    }
    // Drops the input method's pending composition; the windowing frame has none of its own to drop.
    virtual void resetInputComposition() {}
    UIA::TextInputBase* textInput() const { return textInputTarget; }

private:
    UIA::TextInputBase* textInputTarget = nullptr;
};

} // namespace OV::ZGL
