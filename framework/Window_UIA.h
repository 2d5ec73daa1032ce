// The framework's window objects: event targets that know nothing of the window system and own a
// platform implementation (DETAIL::WindowImpl) that holds the Qt surface. The GUI control library's
// frames and dialogs, the application's main window and the hosting of Qt Quick content derive from
// these classes. Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"

#include <cstdint>

class QCursor;

namespace OV::GP {
class Region;
}

namespace OV::UIA {

class Picture;
class TextInputBase;

class WindowBase;

namespace DETAIL {
class WindowImpl;
// A window has one native window: false, with a trace line, when it has one already; the implementation
// a failed creation left behind is deleted to make room for the new one.
bool readyForCreation(WindowBase& window);
} // namespace DETAIL

class WindowBase : public EventTarget {
public:
    WindowBase() = default;
    // Deletes the implementation when one is attached; the surface it shows goes with it.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    DETAIL::WindowImpl* implementation() const { return implementation_; }
    Window* owner() const { return owner_; }
    bool autoDeleteSet() const { return autoDelete_; }

    // The implementation's side of the ownership: it attaches itself when it is made and detaches when
    // its native window is destroyed.
    void attachImplementation(DETAIL::WindowImpl* impl) { implementation_ = impl; }
    void detachImplementation() { implementation_ = nullptr; }
    void setOwner(Window* owner) { owner_ = owner; }
    void setLayered(bool layered) { layered_ = layered; }

protected:
    DETAIL::WindowImpl* implementation_ = nullptr;
    Window* owner_ = nullptr;
    bool autoDelete_ = false;
    bool layered_ = false;
};

class Window : public WindowBase {
public:
    bool onEvent(uint32_t id, EventData* data) override { return defaultOnEvent(id, data); }
    virtual void setCursor(const QCursor* cursor);
    virtual void restoreCursor();
    // The target of the input method's questions and committed text while a text control of this window
    // edits; null when none (the input method is then off for the window).
    virtual TextInputBase* textInputTarget() { return nullptr; }
    // Asked before any key is handled; true leaves the key to Qt untouched.
    virtual bool filterKeyMessage(uint64_t wparam, int64_t lparam) {
        (void)wparam;
        (void)lparam;
        return false;
    }

    // A normal or pop-up window. False, with a trace line, when it cannot be made (its owner's window is
    // gone); the implementation then stays attached without a surface.
    bool createImpl(const WindowCreationInfo& info);

    // Showing a window that is not visible first sends 1000013 (about to show) to the window.
    void show(bool visible);
    void setFocus();
    bool focusTopLevel();
    void setPosition(Point point, bool client);
    // (-1, -1) without implementation.
    Point getPosition(bool client) const;
    // Calls the implementation only when the size differs from the current one.
    void setSize(Size size, bool client);
    Size getSize(bool client) const;
    void setSizePhysical(Size size, bool client);
    Size getSizePhysical(bool client) const;
    void update();
    void invalidateRect(const GP::Rect& rect);
    void invalidateRegion(const GP::Region& region);
    void setIcon(uint16_t resourceId);
    void setAutoDelete(bool autoDelete);
    bool isLayered() const { return layered_; }
    // Only for windows created layered.
    bool drawLayered(const Picture& picture);
    // Logical units; empty without implementation.
    GP::Rect getRect(bool client) const;
    bool isVisible() const;
    Point clientPointToScreen(Point point) const;
    void updateNow();
    bool isHiDpiScaled() const;
    bool isDpiAware() const;
    bool isMixedHosting() const;
    // Stores the option word (WindowOption bits) in the window and, when it has one, its implementation; an
    // implementation made later takes the window's word.
    void setWindowOption(int32_t option);
    int32_t windowOption() const { return windowOption_; }

protected:
    bool defaultOnEvent(uint32_t id, EventData* data) {
        (void)id;
        (void)data;
        return false;
    }

private:
    int32_t windowOption_ = WindowOption::initial;
};

class ChildWindow : public Window {
public:
    // A child inside the owner's client area; without position and size it covers the whole client area.
    bool createImpl(const WindowCreationInfo& info);
};

class PopupWindow : public Window {};

class MainWindow : public Window {
public:
    // The application forgets a main window that is deleted.
    ~MainWindow() override;
    // 1000001: ends the program unless it is already quitting; 1000012: asks the application (10002);
    // 1300..1399: passed to the application.
    bool onEvent(uint32_t id, EventData* data) override;
};

class StandaloneWindow : public MainWindow {
public:
    // The application's main frame: a top-level widget with the application's menu bar above the content
    // window. It becomes the application's main window.
    bool createImpl(const WindowCreationInfo& info);
    // The window shown in the frame's client area (not owned).
    void setContentWindow(Window* content);
};

} // namespace OV::UIA
