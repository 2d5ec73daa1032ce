// The platform side of a framework window: the interface a window object talks to, with default bodies
// for everything a window without native surface answers (position and size in terms of getRect and
// setRect, scale factors 1.0), the nesting count that keeps an implementation alive while one of its
// handlers runs, and the override cursor through Qt. Main thread.
#pragma once

#include "framework/DpiAwareness_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "framework/WindowPlacement_UIA.h"
#include "gp/Rect_GP.h"

#include <cstdint>
#include <memory>

class QCursor;
class QWindow;

namespace OV::GP {
class Region;
}

namespace OV::UIA {

struct EventData;
class HMenuBar;
class Picture;
class Window;

namespace DETAIL {

class WindowImpl {
public:
    explicit WindowImpl(Window* owner);
    virtual ~WindowImpl();
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    virtual bool drawLayered(const Picture& picture);
    virtual bool isVisible() const { return false; }
    virtual void setTitle(const char* title);
    virtual void setMenu(const HMenuBar& bar);
    virtual void setIcon(uint16_t resourceId);
    // The cursor becomes the application's override cursor (null removes the current one).
    virtual void setCursor(const QCursor* cursor);
    // Removes the override cursor when one was set through setCursor.
    virtual void restoreCursor();
    virtual void show(bool visible);
    virtual void bringToTop() {}
    virtual void destroyWindow() {}
    virtual void maximize() {}
    virtual void minimize() {}
    virtual void restore() {}
    // When normal: asks the window for its preferred client size (1000011) and takes it.
    virtual void fitToPreferredSize();
    virtual bool isMaximized() const { return false; }
    virtual bool isMinimized() const { return false; }
    virtual bool isNormal() const { return !isMaximized() && !isMinimized(); }
    virtual bool isAtPreferredSize();
    virtual void invalidate() {}
    virtual void invalidateRect(const GP::Rect& rect);
    // invalidateRect for every rectangle of the region; a region without list, its bounds.
    virtual void invalidateRegion(const GP::Region& region);
    virtual void updateNow() {}
    virtual void setParent(Window* parent);

    virtual void getRect(GP::Rect& out, bool client, bool physical) const;
    virtual void setRect(const GP::Rect& rect, bool client, bool physical);
    virtual Point getPosition(bool client) const;
    virtual Point getPositionPhysical(bool client) const;
    virtual void setPosition(Point point, bool client);
    virtual void setPositionPhysical(Point point, bool client);
    virtual Size getSize(bool client) const;
    virtual Size getSizePhysical(bool client) const;
    virtual void setSize(Size size, bool client);
    virtual void setSizePhysical(Size size, bool client);
    virtual void getRestoredRect(GP::Rect& out, bool client) const { getRect(out, client, false); }
    virtual void getRestoredRectPhysical(GP::Rect& out, bool client) const { getRect(out, client, true); }
    virtual void setRestoredRect(const GP::Rect& rect, bool client) { setRect(rect, client, false); }
    virtual void setRestoredRectPhysical(const GP::Rect& rect, bool client) { setRect(rect, client, true); }
    virtual float wholeScaleFactor() const { return 1.0f; }
    virtual float scaleFactor() const { return 1.0f; }
    virtual void getPlacement(WindowPlacement& out) const { out = WindowPlacement{}; }
    virtual void setPlacement(const WindowPlacement& placement) { (void)placement; }
    virtual void enterFullScreen() {}
    virtual bool isFullScreen() const { return false; }
    virtual void leaveFullScreen() {}
    virtual GP::Rect clientRectToScreen(const GP::Rect& rect) const { return rect; }
    virtual Point clientPointToScreen(Point point) const { return point; }
    virtual Point screenPointToClient(Point point) const { return point; }
    virtual void setFocus() {}
    virtual bool focusTopLevel() { return false; }
    virtual void setReportNonClientClicks(bool report) { (void)report; }
    virtual void setAltKeyAccelerators(bool enable) { (void)enable; }
    // The option word (WindowOption bits); a window without these choices keeps it and ignores it.
    virtual void setWindowOptions(uint32_t options) { options_ = options; }
    uint32_t windowOptions() const { return options_; }
    virtual bool isHiDpiScaled() const { return false; }
    virtual bool isDpiAware() const { return false; }
    virtual bool isMixedHosting() const { return false; }
    virtual uint32_t getDpi() const { return 96; }
    // The awareness context the window was created in; none without a native window.
    virtual DpiAwarenessContext dpiAwarenessContext() const { return DpiAwarenessContext::none; }
    virtual void setModified(bool modified);
    // The window's own handleEvent first; when it does not take the event and toApplication is set,
    // the application's.
    virtual bool sendEvent(uint32_t id, EventData* data, bool toApplication);
    // The Qt window that shows this window, or null.
    virtual QWindow* nativeHandle() const { return nullptr; }
    // Standalone frame only.
    virtual bool resizeContent(int32_t width) {
        (void)width;
        return false;
    }

    Window* window() const { return window_; }
    // The window object is gone (deleted, or left to its own end): the implementation no longer reaches it.
    void detachWindow() { window_ = nullptr; }
    bool autoDelete = false;
    int32_t nesting = 0;

    // Raised while a handler of this implementation runs. When the native window was destroyed meanwhile,
    // the outermost guard deletes the window object (autoDelete) and the implementation.
    class NestingGuard {
    public:
        explicit NestingGuard(WindowImpl* impl);
        ~NestingGuard();
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        WindowImpl* impl_;
        std::weak_ptr<void> alive_;
    };

protected:
    // The native window has been destroyed: the window object loses its implementation, and, outside
    // every handler, the implementation ends (deleting the window object first when autoDelete).
    void nativeWindowDestroyed();
    // Expires when the implementation is deleted (a handler may delete its window object).
    std::weak_ptr<void> aliveToken() const { return alive_; }
    bool destroyed_ = false;
    uint32_t options_ = WindowOption::initial;
    const QCursor* cursor_ = nullptr;
    bool cursorSet_ = false;

private:
    // Runs when destroyed is set and no handler runs; may delete this.
    void finishDestroyed();

    Window* window_ = nullptr;
    std::shared_ptr<void> alive_ = std::make_shared<int>(0);
};

} // namespace DETAIL
} // namespace OV::UIA
