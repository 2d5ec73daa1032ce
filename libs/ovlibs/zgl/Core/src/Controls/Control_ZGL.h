// The base of every control: a rectangle of a form that paints itself into the form's picture, takes the
// form's events, keeps its own dirty state and tells listener objects what happened. The form that holds
// a control owns it. Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Region_GP.h"
#include "gp/Stream_GP.h"
#include "zgl/Core/src/Detail/TextItem_ZGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::ZGL {

class Control;
class Form;
class FormContainer;
struct Point;

namespace DETAIL {
class TextPanelItem;
}

// The record a control passes with a notification.
struct ControlEventData {
    ControlEventData() = default;
    ControlEventData(int32_t c, void* d) : code(c), data(d) {}
    int32_t code = 0;
    void* data = nullptr; // the record of the causing event, or a value
    int32_t row = -1;
    int32_t column = -1;
};

class ControlListener {
public:
    virtual ~ControlListener() = default;
    // True: the listener handled the event.
    virtual bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) = 0;
};

// The control library's events.
namespace ControlEvent {
// To listeners: the value changed or the control was clicked. To a control: the mouse capture ended.
inline constexpr uint32_t changed = 100001;
// To listeners: the focus was gained or lost. To a control: commit a pending edit. To a form: the frame
// lost the keyboard focus.
inline constexpr uint32_t focus = 100002;
// To listeners: a value from notifyListenersWithValue. To a control or form: the hint-text query.
inline constexpr uint32_t hintQuery = 100003;
// To listeners: an edit gesture began. To a control: the keyboard focus moved.
inline constexpr uint32_t focusMoved = 100004;
// To listeners: an edit gesture ended.
inline constexpr uint32_t editEnded = 100005;
} // namespace ControlEvent

// Event 100003: the point in the receiver's form coordinates, answered with a text.
struct HintQueryEventData : UIA::EventData {
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    bool answered = false; // also marks the text for the form manager's hint conversion
    // The text is only a form's name (no control over the point had a hint): a resource name, which a
    // sub-form control's own hint replaces and the form manager never shows.
    bool formName = false;
};

// Event 100004: the control that now has the keyboard focus, or null.
struct FocusEventData : UIA::EventData {
    Control* control = nullptr;
};

class Control : public UIA::EventTarget {
public:
    static constexpr uint32_t recordVersion = 7;
    // The flags `invalidate` takes for 0.
    static inline uint32_t defaultDirtyFlags = 0xFFFF;
    using FocusMarkPainter = void (*)(UIA::Picture&, Control&);
    // Empty unless a program installs one.
    static inline FocusMarkPainter focusMarkPainter = nullptr;

    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control() override = default;

    // The event target's entry reaches handleEvent.
    bool onEvent(uint32_t id, UIA::EventData* data) override { return handleEvent(id, data); }
    using UIA::EventTarget::handleEvent;

    virtual bool handleEvent(uint32_t id, UIA::EventData* data);
    virtual void onTimer() {}
    virtual void setId(int32_t value) { id = value; }
    virtual void setLayer(uint32_t value);
    virtual void bringToFront();
    virtual void setRect(const GP::Rect& r);
    virtual bool isTransparent() const { return transparent; }
    virtual bool getOpaqueRegion(GP::Region& out) const;
    virtual void setEnabled(bool value);
    virtual void setVisible(bool value);
    virtual bool isFocusable() const { return tabIndex(0) >= 0; }
    virtual int32_t tabIndex(int32_t part) const { return part == 0 ? tabIndex_ : -1; }
    virtual int32_t tabIndexAt(int32_t x, int32_t y) const;
    virtual bool hasTabIndex(int32_t index) const { return tabIndex(0) >= 0 && tabIndex(0) == index; }
    virtual void setTabIndex(int32_t index);
    virtual void setFocusMark(int32_t part, int32_t state);
    virtual int32_t focusMark() const { return focusMark_; }
    virtual void invalidate(uint32_t flags);
    virtual bool getDirtyRegion(GP::Region& out, uint32_t flags) const;
    virtual void clearDirty() { dirtyFlags = 0; }
    virtual void setOwner(Form* form) { owner = form; }
    virtual void clearOwner() { owner = nullptr; }
    virtual void onHostChanged() {}
    virtual void draw(UIA::Picture& picture) { (void)picture; }
    virtual bool paint(UIA::Picture& picture, const GP::Region& region);
    virtual void commitEdit() {}
    virtual void addListener(ControlListener* listener) { listeners.push_back(listener); }
    virtual void removeListener(ControlListener* listener);
    virtual bool readFromResource(GP::Stream& stream);
    virtual bool writeToResource(GP::Stream& stream);
    virtual void reserved() {}
    virtual FormContainer* asFormContainer() { return nullptr; }
    virtual bool notifyListeners(uint32_t eventId, ControlEventData* record, bool stopAtFirst);
    virtual bool notifyListenersWithValue(int32_t code, void* value);
    virtual void drawFocusMark(UIA::Picture& picture, const GP::Region& region);

    void captureMouse();
    bool releaseMouse();
    bool hasMouseCapture() const;
    void setFocus(bool focused);
    uint32_t takeDirtyFlags() {
        const uint32_t f = dirtyFlags;
        dirtyFlags = 0;
        return f;
    }
    void subscribeTimer(int32_t timerId, int32_t skip);
    void unsubscribeTimer(int32_t timerId);
    // Edit gestures nest: listeners hear 100004 when the outermost begins and 100005 when it ends.
    void beginEdit(int32_t code, void* data);
    void endEdit(int32_t code, void* data);
    // Ends every open gesture at once; false (and nothing sent) when none is open.
    bool endAllEdits(int32_t code, void* data);
    // Points a font reference at another font of the owner form's font manager; true when the caller
    // should redraw.
    bool setFontId(DETAIL::FontRef& font, int32_t fontId);
    // The item's picture and font from the owner form's managers; true when both could be had.
    bool loadItemResources(DETAIL::TextPanelItem& item);
    void releasePicture(int32_t pictureId);
    // Owner-form coordinates to screen coordinates, in place; nothing without an owner.
    void mapPointToScreen(Point& p);

    std::string typeName;
    std::string className;
    GP::Rect rect;
    int32_t id = 0;
    std::string hintText;
    uint32_t layer = 3;
    bool transparent = true;
    uint32_t sizingFlags = 0;
    bool acceptsFocus = false;
    bool hasFocus = false;
    uint32_t dirtyFlags = 0;
    bool enabled = false;
    bool visible = false;
    int32_t tabIndex_ = -1;
    int32_t focusMark_ = 0;
    int32_t editDepth = 0;
    Form* owner = nullptr;
    std::vector<ControlListener*> listeners;
};

// A control with no behaviour of its own.
class GenericControl : public Control {
public:
    static const char* typeName() { return "Generic"; }
    static Control* create() { return new GenericControl; }
};

// Calls `f` with every rectangle of the region: its list, or its bounds when it holds no list.
template <typename F> void forEachRect(const GP::Region& region, F&& f) {
    if (const GP::Region::Node* n = region.getHead()) {
        for (; n != nullptr; n = n->next)
            f(n->rect);
    } else if (!region.getBounds().isEmpty()) {
        f(region.getBounds());
    }
}

} // namespace OV::ZGL
