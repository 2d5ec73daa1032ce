// Window frames: the timer-driven repaint into the back buffer and the window events of the manager.
#include "zgl/Core/src/Forms/Window_ZGL.h"

#include "framework/DeviceContext_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/TextInputBase_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::ZGL {

// Drives a form manager inside a framework window through a back buffer. The timer lets the forms
// tick, paints their dirty area into the buffer and invalidates the same area of the window; the
// paint event then just copies the buffer. Creation and size changes rebuild the buffer whole. The
// timer starts with the window and stops with it, and other events pass to the manager after the
// framework has seen them.
template <typename T>
Window<T>::Window(ManagerContainer* ownerContainer, FormManager* manager, bool create)
    : WindowingFrame(ownerContainer, manager, create) {
    backBuffer.setOpaque(true);
}

template <typename T> Window<T>::~Window() {
    if (formManager != nullptr) formManager->hideOverlayControl();
    // Its 1000001 still reaches this frame: the popup closes and the timer stops.
    if (UIA::DETAIL::WindowImpl* impl = T::implementation()) impl->destroyWindow();
    // Needed although the destroy event stops the timer: without a form manager, onEvent returns
    // before it gets that far.
    stopTimer();
    // A manager that is not owned can outlive this frame, so its link back is cut, unless it
    // already belongs to another frame.
    if (formManager != nullptr && formManager->frame == this) formManager->frame = nullptr;
}

template <typename T> UIA::WindowBase* Window<T>::window() {
    return T::implementation() != nullptr ? static_cast<UIA::WindowBase*>(this) : nullptr;
}

template <typename T> Size Window<T>::clientSize() {
    const UIA::Size s = T::getSize(true);
    return {s.width, s.height};
}

template <typename T> void Window<T>::setClientSize(int32_t width, int32_t height) {
    T::setSize(UIA::Size{width, height}, true);
}

template <typename T> Point Window<T>::clientPointToScreen(Point p) {
    const UIA::Point s = T::clientPointToScreen(UIA::Point{p.x, p.y});
    return {s.x, s.y};
}

template <typename T> void Window<T>::attachTextInput(UIA::TextInputBase* target) {
    WindowingFrame::attachTextInput(target);
    UIA::textInputChanged();
}

template <typename T> void Window<T>::detachTextInput(UIA::TextInputBase* target) {
    // Asked before the base detaches, so that the change is announced just for the control that
    // was attached.
    const bool was = textInput() == target;
    WindowingFrame::detachTextInput(target);
    if (was) UIA::textInputChanged();
}

template <typename T> void Window<T>::resetInputComposition() {
    UIA::resetTextInputComposition();
}

template <typename T> void Window<T>::stopTimer() {
    if (timer == nullptr) return;
    UIA::EventTimerManager::removeTimer(this, timer);
    timer = nullptr;
}

template <typename T> void Window<T>::repaintAll(bool resize) {
    // Nothing to draw on yet.
    if (hasNoSurface()) return;
    const Size client = clientSize();
    if (resize) {
        backBuffer.resize(client.width, client.height, false);
        backBuffer.setOpaque(true);
        // The fill gives defined pixels to the parts that no form covers.
        if (backBuffer.pixels != nullptr) backBuffer.fill(0xFF000000u);
    }
    if (formManager != nullptr) {
        GP::Region all;
        setRegionToRect(all, {0, 0, backBuffer.width, backBuffer.height});
        formManager->paint(backBuffer, all, FormManager::paintForms | FormManager::paintOverlay);
    }
    // Also requested without a manager, so that the new buffer reaches the screen.
    T::update();
}

template <typename T> bool Window<T>::onEvent(uint32_t id, UIA::EventData* data) {
    const bool framework = T::onEvent(id, data);
    FormManager* manager = formManager;
    // The framework's handling has already run; without a manager its answer is the whole answer.
    if (manager == nullptr) return framework;
    bool answer = false;
    switch (id) {
    case UIA::EventId::windowCreated:
        T::update();
        // A repeated creation event must not add a second timer, since stopTimer removes one.
        if (timer == nullptr)
            if (UIA::EventTimerManager* timers = UIA::EventTimerManager::current())
                timer = timers->add(this, timers->basePeriod(), timerPriority);
        answer = manager->handleEvent(id, data);
        repaintAll(true);
        break;
    case UIA::EventId::timer: {
        answer = manager->handleEvent(id, data);
        // The manager may have gone from this frame while its forms ticked.
        if (formManager != manager || hasNoSurface()) break;
        GP::Region dirty;
        manager->collectDirtyRegion(dirty);
        // A tick without changes paints nothing and asks for no window update.
        if (!dirty.isEmpty()) {
            manager->paint(backBuffer, dirty, FormManager::paintForms | FormManager::paintOverlay);
            T::invalidateRegion(dirty);
        }
        break;
    }
    case UIA::EventId::paint: {
        auto* paint = static_cast<UIA::PaintEventData*>(data);
        if (paint == nullptr || paint->deviceContext == nullptr || backBuffer.pixels == nullptr) break;
        // Raised during the copy and lowered by the same amount afterwards, so the count is
        // balanced.
        ++manager->layoutDepth;
        paint->deviceContext->drawPicture(backBuffer);
        --manager->layoutDepth;
        answer = true;
        break;
    }
    case UIA::EventId::sizeState:
        answer = manager->handleEvent(id, data);
        // Skipped if the manager was exchanged or taken away while it handled the event.
        if (formManager == manager) repaintAll(true);
        break;
    case UIA::EventId::mouseCaptureMove:
        // Moves under mouse capture reach the forms as ordinary moves.
        answer = manager->handleEvent(UIA::EventId::mouseMove, data);
        break;
    case UIA::EventId::windowDestroyed:
        // This event is not passed on to the manager; its popup is closed instead.
        manager->closePopup();
        stopTimer();
        break;
    default:
        answer = manager->handleEvent(id, data);
        break;
    }
    return framework || answer;
}

// The member definitions live in this source file, so a further window base needs its own line
// here to link.
template class Window<UIA::ChildWindow>;
template class Window<UIA::PopupWindow>;

} // namespace OV::ZGL
