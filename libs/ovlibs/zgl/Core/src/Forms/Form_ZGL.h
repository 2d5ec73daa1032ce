// A form: a rectangular panel that owns its controls, loads its layout from an FRM resource, routes the
// events its container hands it to those controls, collects the areas to repaint and paints its
// background and controls into a 32-bit picture. Requests of its controls that need the window (focus,
// popups, capture, cursor, coordinates) go to the host container. Main thread, no locks.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Region_GP.h"
#include "gp/Stream_GP.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/PanelItem_ZGL.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OV::ZGL {

class Frame;
class FormContainer;
class FontManager;
class FormManager;
class PictureManager;
class ResourceManager;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Reads the first and then the second 32-bit integer in the stream's byte order; the stream's state is
// the caller's to check.
void readInt32Pair(GP::Stream& stream, std::pair<int32_t, int32_t>& pair);

class Form : public UIA::EventTarget {
public:
    static constexpr uint32_t recordVersion = 6;
    // How a transparent form finds its opaque area: not at all, from the controls at each use, or cached
    // per layer.
    enum OpaqueMode : int32_t { OpaqueNone = 0, OpaqueComputed = 1, OpaqueCached = 2 };
    static inline int32_t defaultOpaqueMode = OpaqueCached;
    static constexpr int32_t layerCount = 7; // layer 7 (popups) never counts as opaque

    struct WalkRecord {
        bool changed = false;
        Control* resume = nullptr;
    };
    struct TimerSubscription {
        Control* control = nullptr;
        int32_t timerId = 0;
        int32_t period = 0;
        int32_t countdown = 0;
    };

    Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form() override;

    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override;
    void handleNotification(uint32_t id, UIA::EventData* data, int64_t extra) override;
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    void onNotification(uint32_t id, UIA::EventData* data, int64_t extra) override;
    virtual bool loadFromResource(int32_t id);
    virtual void setSize(int32_t width, int32_t height);
    virtual void setShown(bool value);
    virtual Size getSize() const { return size; }
    virtual void requestSize(int32_t width, int32_t height) { setSize(width, height); }
    virtual Size getDefaultSize() const { return defaultSize; }
    virtual void setDefaultSize(int32_t width, int32_t height) { defaultSize = {width, height}; }
    virtual bool isTransparent() const { return transparent; }
    virtual bool getOpaqueRegion(GP::Region& out);
    virtual void setResourceManager(ResourceManager* manager) { resourceManager = manager; }
    virtual void setHost(FormContainer* container) { host = container; }
    virtual void open();
    virtual void close();
    virtual void invalidateAll() { allDirty = true; }
    virtual void invalidateRegion(const GP::Region& region);
    virtual void invalidateRect(const GP::Rect& r);
    virtual bool getDirtyRegion(GP::Region& out);
    virtual void clearDirty();
    virtual void addControl(Control* control);
    virtual void bringControlToFront(Control* control);
    virtual void removeControl(int32_t id);
    virtual void deleteControl(int32_t id);
    virtual void deleteAllControls();
    virtual void onControlLayerChanged(Control* control);
    virtual void onControlEnabledChanged(Control* control);
    virtual void onControlVisibilityChanged(Control* control);
    virtual void setControlFocus(Control* control, bool focused);
    virtual void setPopupControl(Control* control, bool shown);
    virtual void setPopupControlReleasingFocus(Control* control, bool shown);
    virtual void setCursor(Control* control, int32_t cursor);
    virtual void restoreCursor();
    virtual void onHostChanged();
    virtual bool paint(UIA::Picture& picture, const GP::Region& region);
    virtual bool readFromResource(GP::Stream& stream);
    virtual bool writeToResource(GP::Stream& stream);
    virtual void pointToScreen(Point& p);
    virtual void pointToWindow(Point& p);
    virtual void pointToFrame(Point& p);
    virtual void rectToScreen(GP::Rect& r);
    virtual void rectToWindow(GP::Rect& r);
    virtual void rectToFrame(GP::Rect& r);
    virtual void pointToOverlay(Point& p);
    virtual void rectToOverlay(GP::Rect& r);
    virtual void rectToContainer(GP::Rect& r);
    virtual void pointToContainer(Point& p);
    virtual Control* findFocusTargetAt(const Point& p, int32_t& part);
    virtual Control* findControlByTabIndex(int32_t n);
    virtual void reserved() {}
    virtual bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data);
    virtual void relayoutControls(int32_t oldWidth, int32_t oldHeight);
    virtual void paintBackgroundRect(UIA::Picture& picture, const GP::Rect& formRect, const GP::Rect& clip);
    virtual bool paintBackground(UIA::Picture& picture, const GP::Region& region);

    // The top-most control with the id.
    Control* findControl(int32_t id) const;
    template <typename T> bool findControlOfType(T*& out, int32_t id) const {
        Control* c = findControl(id);
        out = c != nullptr && c->typeName == T::typeName() ? static_cast<T*>(c) : nullptr;
        return out != nullptr;
    }
    Control* findControlAt(const Point& p, bool enabledOnly) const;
    static bool isPointInControl(const Control& control, const Point& p);
    void setMouseCapture(Control* control);
    void releaseMouseCapture();
    // The control becomes the form's modal control (a previous one is replaced); the container learns
    // the form with the value. Ending it forgets the control and tells the container; nothing without one.
    void setModalControl(Control* control, int32_t value);
    void endModalControl();
    void subscribeTimer(Control* control, int32_t timerId, int32_t period);
    void unsubscribeTimer(Control* control, int32_t timerId);
    Frame* frame() const;
    // The form manager of the frame this form is shown in, through any nested containers; null outside one.
    FormManager* formManager() const;
    PictureManager* pictureManager() const;
    FontManager* fontManager() const;
    void setBackgroundKind(uint32_t kind);
    void setBackgroundColour(uint32_t argb);
    void setOpaqueMode(int32_t mode);
    void setResizable(bool value, Size minimum);
    void moveControls(int32_t dx, int32_t dy);
    // Rebuilds the per-layer opaque cache from the visible controls.
    void refreshOpaqueCache();
    bool holdsControl(const Control* control) const;
    GP::Rect formRect() const;

    bool isOpen = false;
    int32_t formId = -1;
    std::string name;
    Size size{300, 200};
    Size minimumSize{300, 200};
    Size defaultSize{300, 200};
    DETAIL::PanelItem background;
    bool shown = false;
    bool resizable = false;
    bool transparent = false;
    bool backgroundLoadFlag = false;
    ResourceManager* resourceManager = nullptr;
    FormContainer* host = nullptr;
    std::vector<Control*> controls;
    bool pointerInside = false;
    Control* captureControl = nullptr;
    Control* hoverControl = nullptr;
    Control* hoverCandidate = nullptr;
    Control* cursorControl = nullptr;
    Control* modalControl = nullptr;
    int32_t opaqueMode = defaultOpaqueMode;
    GP::Region layerOpaque[layerCount];
    bool opaqueStale = true;
    bool allDirty = true;
    GP::Region dirtyRegion;
    std::vector<TimerSubscription> timerSubscriptions;
    std::vector<WalkRecord> walkRecords;

protected:
    void insertControlByLayer(Control* control);
    // Forgets capture, hover, cursor and modal ownership of a control that is hidden or disabled.
    void dropControlPointerState(Control* control);
    void closePopupIfOwned();
    void markWalkChanged();
    void opaqueChanged();
    // Takes a control out of the list with everything that points at it; the control is not deleted.
    Control* detachControl(int32_t id);
    int32_t indexOf(const Control* control) const;
    bool readControlRecord(GP::Stream& stream);

    // Delivers to one control inside a walk record; true when the record came back changed.
    bool deliver(Control* control, Control* resume, uint32_t id, UIA::EventData* data, bool& answer);
    bool broadcast(uint32_t id, UIA::EventData* data, bool enabledOnly, bool stopAtFirst);
    bool pointWalk(uint32_t id, UIA::EventData* data, int32_t x, int32_t y, bool enabledOnly);
};

} // namespace OV::ZGL
