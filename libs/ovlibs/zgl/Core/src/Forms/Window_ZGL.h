// The window frame: a framework child or pop-up window that shows a form manager. The window keeps a
// back-buffer picture of the forms; a framework timer (base period, priority -10) ticks the manager, whose
// dirty area is painted into the back buffer and invalidated, and a paint draws the back buffer. Every
// other window event goes to the manager. Main thread.
#pragma once

#include "framework/EventTimerManager_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/Window_UIA.h"
#include "zgl/Core/src/Forms/WindowingFrame_ZGL.h"

#include <type_traits>

namespace OV::ZGL {

template <typename T> class Window : public WindowingFrame, public T {
    static_assert(std::is_same_v<T, UIA::ChildWindow> || std::is_same_v<T, UIA::PopupWindow>);

public:
    static constexpr int32_t timerPriority = -10;

    explicit Window(ManagerContainer* ownerContainer = nullptr, FormManager* manager = nullptr,
                    bool create = false);
    // Hides the manager's overlay and destroys the window before the manager container goes.
    ~Window() override;

    // The frame's own window; null while it has no native window.
    UIA::WindowBase* window() override;
    UIA::WindowBase* ownerWindow() override { return window(); }
    bool hasNoSurface() override { return T::implementation() == nullptr; }
    void takeFocus() override { T::setFocus(); }
    void giveFocusBack() override { T::focusTopLevel(); }
    Size clientSize() override;
    void setClientSize(int32_t width, int32_t height) override;
    Point clientPointToWindow(Point p) override { return p; }
    Point clientPointToScreen(Point p) override;
    void invalidate() override { T::update(); }
    void invalidateRect(const GP::Rect& r) override { T::invalidateRect(r); }
    void setCursor(const QCursor* cursor) override { T::setCursor(cursor); }
    void restoreCursor() override { T::restoreCursor(); }
    void placeOverlay(GP::Rect& r) override { (void)r; }
    void removeOverlay() override {}

    bool onEvent(uint32_t id, UIA::EventData* data) override;

    // The text control that edits in this frame answers the input method; Qt is told when it changes.
    UIA::TextInputBase* textInputTarget() override { return textInput(); }
    void attachTextInput(UIA::TextInputBase* target) override;
    void detachTextInput(UIA::TextInputBase* target) override;
    void resetInputComposition() override;

    // Paints every shown form and the overlay into the back buffer (sized to the client area first when
    // resize) and invalidates the window.
    void repaintAll(bool resize);

    UIA::Picture backBuffer;
    UIA::EventTimerManager::Node* timer = nullptr;

private:
    void stopTimer();
};

extern template class Window<UIA::ChildWindow>;
extern template class Window<UIA::PopupWindow>;

} // namespace OV::ZGL
