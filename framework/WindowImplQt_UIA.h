// The Qt implementation of framework windows: one QWindow painted in software through a QBackingStore,
// made from the creation record (window kind, flags, logical or physical geometry with the creation
// scale, fitted onto the screens). It turns Qt's events into framework events: expose and update
// requests paint through the device context (1000002), a close request asks the window (1000012), the
// end of the surface tells it (1000001). Main thread.
#pragma once

#include "framework/DeviceContext_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/WindowImpl_UIA.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>

class QBackingStore;
class QInputMethodEvent;
class QInputMethodQueryEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QWheelEvent;

namespace OV::UIA::DETAIL {

class WindowImplQt;

// The QWindow of a framework window; every event goes to its implementation first.
class SurfaceWindow : public QWindow {
public:
    explicit SurfaceWindow(WindowImplQt* impl) : impl_(impl) {}
    ~SurfaceWindow() override;
    void detach() { impl_ = nullptr; }

protected:
    bool event(QEvent* event) override;

private:
    WindowImplQt* impl_;
};

class WindowImplQt : public WindowImpl {
public:
    // The window kinds, as the creation operations choose them.
    enum class Kind { normal = 0, frameless = 1, child = 2, plugInChild = 3, overlay = 4 };

    explicit WindowImplQt(Window* window);
    // Closes the surface without telling the window object.
    ~WindowImplQt() override;

    // Makes the surface. False, with a trace line, when the owner's window is gone or a surface exists.
    bool create(const WindowCreationInfo& info, Kind kind);

    bool drawLayered(const Picture& picture) override;
    bool isVisible() const override;
    void setTitle(const char* title) override;
    void setIcon(uint16_t resourceId) override;
    void show(bool visible) override;
    void bringToTop() override;
    void destroyWindow() override;
    void maximize() override;
    void minimize() override;
    void restore() override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void invalidate() override;
    void invalidateRect(const GP::Rect& rect) override;
    void updateNow() override;
    void setParent(Window* parent) override;
    void getRect(GP::Rect& out, bool client, bool physical) const override;
    void setRect(const GP::Rect& rect, bool client, bool physical) override;
    void setPosition(Point point, bool client) override;
    void setPositionPhysical(Point point, bool client) override;
    void setSize(Size size, bool client) override;
    void setSizePhysical(Size size, bool client) override;
    void getRestoredRect(GP::Rect& out, bool client) const override;
    void getRestoredRectPhysical(GP::Rect& out, bool client) const override;
    void setRestoredRect(const GP::Rect& rect, bool client) override;
    void setRestoredRectPhysical(const GP::Rect& rect, bool client) override;
    // In Qt's device-independent units (96 per inch): the frame's top-left corner and the client size of
    // the restored geometry, and the place the window had when it was last minimised. The layer count
    // comes from the stacking order the window manager publishes (0 where none does).
    void getPlacement(WindowPlacement& out) const override;
    // Brings a position that lies on no screen to the nearest work area and drops a size that cannot fit
    // the desktop before it applies the placement.
    void setPlacement(const WindowPlacement& placement) override;
    float wholeScaleFactor() const override;
    float scaleFactor() const override;
    GP::Rect clientRectToScreen(const GP::Rect& rect) const override;
    Point clientPointToScreen(Point point) const override;
    Point screenPointToClient(Point point) const override;
    void setFocus() override;
    bool focusTopLevel() override;
    void setReportNonClientClicks(bool report) override {
        setOption(WindowOption::reportNonClientClicks, report);
    }
    void setAltKeyAccelerators(bool enable) override { setOption(WindowOption::altKeyAccelerators, enable); }
    bool isHiDpiScaled() const override { return hiDpiScaled_; }
    bool isDpiAware() const override { return isHiDpiScalingContext(context_); }
    bool isMixedHosting() const override { return mixedHosting_; }
    uint32_t getDpi() const override;
    DpiAwarenessContext dpiAwarenessContext() const override { return context_; }
    void setModified(bool modified) override;
    QWindow* nativeHandle() const override;

    // The implementation that shows itself in the QWindow, or null.
    static WindowImplQt* of(const QWindow* surface);
    // The surface was deleted by Qt (with its parent); nothing is sent.
    void surfaceDeleted();
    // The system menu's two commands: 30301 fits a window that is neither maximised nor minimised to its
    // preferred size, 30311 goes to the window alone as command 1200. False for any other command.
    bool runSystemCommand(int32_t command);
    // The entries style flags 0x40000 ("Show &Toolbar") and 0x20000 ("&Zoom Window") add to the system menu,
    // after a separator. The window manager's own window menu cannot take entries, so they are a menu of the
    // window's, opened by Alt+Space when the window manager leaves that key to the window; its choices are
    // system commands. Null without those flags.
    QMenu* systemMenu() const;
    // Opens the system menu at the window's top-left corner; false without one.
    bool showSystemMenu();
    // A window that scales itself and finds a new pixel ratio (moved to another screen) tells its window
    // object the new whole-number scale (1000015) and repaints everything.
    void checkScaleChange();
    // What Qt's events do; true when the event is taken.
    virtual bool handleQtEvent(QEvent* event);
    // A device's relative motion (raw counts): event 1006 to the window that holds the capture, else to
    // the one the pointer is in, scaled as the system's mouse speed scales it. False when no window took it.
    static bool deliverRawMotion(double dx, double dy);
    // The factor of raw counts: 0.019 times the mouse speed setting (1 to 20) to the power 1.747. X has no
    // such setting: the speed is that setting's default, 10.
    static double rawMotionFactor();

    QBackingStore* backingStore() const { return backingStore_.get(); }
    DeviceContextImpl* deviceContext() const { return deviceContext_.get(); }
    bool acceptsDrops() const { return acceptsDrops_; }
    Kind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    // The margins the window system adds around the client area, physical.
    QMargins frameMarginsPhysical() const;

protected:
    // The QWindow whose geometry the operations read and change; the standalone frame's is its widget's.
    virtual QWindow* geometryWindow() const { return surface_; }
    // Qt's units at the top of the geometry window that are not client area (the standalone frame's menu
    // bar); client sizes and positions leave them out.
    virtual int32_t clientTop() const { return 0; }
    QSize clientSizeOf(const QWindow* w) const { return w->size() - QSize(0, clientTop()); }
    // Shows the window's title (with "*" while modified) on the surface.
    virtual void applyTitle(const QString& text);
    virtual void applyIcon(const QIcon& icon);
    // Resizes the client area to a size in Qt's device-independent units.
    virtual void resizeClient(const QSize& size);
    virtual void applyVisible(bool visible);
    // Moves the outer top-left corner, in Qt's units.
    virtual void moveFrame(const QPoint& position);
    // Qt's flags for the kind and style flags.
    Qt::WindowFlags windowFlags(const WindowCreationInfo& info, Kind kind) const;
    // Physical pixels of the window per device-independent unit: Qt's ratio when the window scales itself,
    // else 1 (Qt stretches it).
    qreal pixelRatio() const;
    // Sends the event to the window and ends the surface when it allows it.
    void closeRequested(QEvent* event);
    // The part of the window system's destruction that follows the surface: 1000001, then the clean-up.
    void surfaceDestroyed();
    // After the surface exists: geometry, the creation event and the report of its context.
    bool makeSurface(const WindowCreationInfo& info, Kind kind, QWindow* surface);
    // Makes the QWindow the window is shown in (not yet created); ownerSurface is the parent of a child.
    virtual QWindow* newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface);
    // Gives up the surface when the window ends.
    virtual void releaseSurface();
    void sizeStateChanged();

    QWindow* surface_ = nullptr;
    bool ownsSurface_ = true;
    // A window told of its deactivation (1000006); a dialog is told only of its activation.
    bool reportsDeactivation_ = true;
    // A new client size is reported as 1000003 with the unchanged size state (dialogs report their own).
    bool reportsResize_ = true;
    // Style flags 0x20000 and 0x40000 add system-menu entries (a dialog's template has none).
    bool takesSystemMenuEntries_ = true;

    // Keys as framework events (1100, 1101, the typed text, accelerators) to the window object, then
    // to the application when the window leaves them.
    bool handleKey(QKeyEvent* event);
    bool handleKeyRelease(QKeyEvent* event);
    // Qt's drag events for a window that accepts drops (style 0x400), as framework drag events to the
    // window object, or to the innermost child window under the pointer that accepts drops.
    bool handleDragEvent(QEvent* event);
    // Hands a drag event to the visible child window under the pointer (this window's coordinates), as
    // Qt would hand it to a window of its own: enter, moves, leave when the pointer leaves it, drop. False
    // when no child is under the pointer and none had the drag.
    bool forwardDragToChild(QEvent* event);

private:
    void paint(const QRegion& region);
    // Input: mouse, wheel, keys, typed text, focus and activation, as framework events.
    bool handleMouseButton(QMouseEvent* event);
    bool handleMouseMove(QMouseEvent* event);
    bool handleWheel(QWheelEvent* event);
    // While a button is held and the cursor hidden: a cursor at the desktop's edge goes back to the
    // primary screen's centre, and the jump joins the drag offset.
    void continueEndlessDrag();
    // The input method's questions about the window's text-input target, and the text it commits (1102).
    bool answerInputMethodQuery(QInputMethodQueryEvent* event);
    bool handleInputMethod(QInputMethodEvent* event);
    void handleFocus(bool gained);
    // Asks the window for its size limits (1000010) and gives them to Qt as minimum and maximum sizes.
    void applySizeLimits();
    // Sends 1103 when the modifiers differ from the last ones reported.
    void checkModifiers(uint32_t modifiers);
    // The accelerator map's command for the key code: 30301 fits the window, others go out as 1200.
    // True when the key was used.
    bool runAccelerator(uint32_t keyCode);
    MouseEventData mouseData(const QPointF& position, Qt::KeyboardModifiers modifiers) const;
    // The geometry a maximised or minimised top-level window returns to, in Qt's units. Qt keeps none for
    // a QWindow, so the last normal geometry is remembered as it changes.
    struct NormalGeometry {
        QPoint framePosition;
        QSize clientSize;
        bool valid = false;
    };
    bool isNormalTopLevel() const;
    void rememberNormalGeometry();
    // The live geometry while the window is normal, else the remembered one.
    NormalGeometry normalGeometry() const;
    // Makes it the geometry of a normal window now, or the one it returns to.
    void setNormalGeometry(const NormalGeometry& geometry);
    // A restored geometry set while the window was not normal, applied once it is normal again.
    void applyPendingNormalGeometry();
    int32_t layerKind() const;
    void buildSystemMenu(uint32_t styleFlags);
    // What opening the system menu tells the window: 1202, then 1201 for each item; the zoom entry nobody
    // prepares is enabled only while the window is normal.
    void prepareSystemMenu();
    // The windows directly above this top-level one in the window manager's stacking list that have the
    // same layer kind; 0 for kind 0.
    int32_t layerCount(int32_t kind) const;
    void setOption(uint32_t bit, bool on) { options_ = on ? (options_ | bit) : (options_ & ~bit); }

    // Shared with a paint in progress, which a paint handler that destroys the window must not pull away.
    std::shared_ptr<QBackingStore> backingStore_;
    std::shared_ptr<DeviceContextImpl> deviceContext_;
    QRegion dirty_;
    QImage layeredImage_;
    QColor background_;
    std::string title_;
    Kind kind_ = Kind::normal;
    DpiAwarenessContext context_ = DpiAwarenessContext::none;
    // As chosen, before a window without context of its own takes the thread's.
    DpiAwarenessContext chosenContext_ = DpiAwarenessContext::none;
    float creationScale_ = 1.0f;
    qreal lastRatio_ = 1.0;
    // The client size in Qt's units at the last ratio: a window that scales itself keeps its logical size
    // on a screen of another density.
    QSize lastDipSize_;
    int32_t sizeState_ = 0;
    bool modified_ = false;
    bool deferErase_ = false;
    bool hasParentHandle_ = false;
    bool wholeScale_ = false;
    bool hiDpiScaled_ = false;
    bool ownerHiDpiScaled_ = false;
    bool mixedHosting_ = false;
    bool acceptsDrops_ = false;
    // The child window the drag in progress was handed to.
    QPointer<QWindow> dragChild_;
    QPointer<QMenu> systemMenu_;
    bool layered_ = false;
    // Input state.
    bool tracking_ = false;
    bool captured_ = false;
    uint32_t pendingKeyCode_ = 0;
    // The X keycode whose release was a repeat's although Qt did not mark it so; 0 when none.
    uint32_t repeatingKey_ = 0;
    uint32_t lastModifiers_ = 0;
    // Added to reported positions during an endless drag; reset at every press and release.
    QPoint dragOffset_;
    // The last pointer position reported (logical, without the drag offset).
    QPoint lastMouse_;
    NormalGeometry normal_;
    bool normalPending_ = false;
    // The frame's corner while minimised (Qt's units), once the window was minimised or a placement gave it.
    std::optional<QPoint> minimizedPosition_;
    bool minimizedPositionGiven_ = false;
};

class MainWindowImplQt : public WindowImplQt {
public:
    using WindowImplQt::WindowImplQt;
};

// The application's program icon (resource id 1): the GUI art's 256 x 256 icon in the share folder.
std::string programIconPath();

} // namespace OV::UIA::DETAIL
