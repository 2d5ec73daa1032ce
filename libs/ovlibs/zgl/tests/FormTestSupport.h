// Fixtures of the form tests: a control class registered in the factory that records what reaches it
// and runs a hook, a container that records what its forms ask of it, and a frame that holds a resource
// manager.
#pragma once

#include "ZglTestSupport.h"
#include "framework/PictureCombiner_UIA.h"
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Core/src/Forms/WindowingFrame_ZGL.h"

#include <functional>
#include <string>
#include <vector>

namespace OV::ZGL::TESTS {

// Draws its rectangle in one colour; opaque unless transparent, as the form expects of opaque controls.
class TestControl : public Control {
public:
    // Hides the string member of the same name in Control. Code that wants the member has to write
    // Control::typeName, as the constructor below does.
    static const char* typeName() { return "TestControl"; }
    static Control* create() { return new TestControl; }
    static void registerOnce() {
        // The initialiser of a local static runs once per process, so tests may call this as often
        // as they like without registering the names twice.
        static const bool done = [] {
            registerControlClass(&TestControl::typeName, &TestControl::create);
            // A second name for the same creator, so a control can be made under a type name that
            // differs from what typeName() returns.
            registerControlType("OtherControl", &TestControl::create);
            return true;
        }();
        (void)done;
    }

    TestControl() = default;
    // The layer defaults to 3, so controls made without one are stacked in the order in which they
    // are added.
    TestControl(int32_t controlId, GP::Rect r, uint32_t layerValue = 3) {
        Control::typeName = typeName();
        id = controlId;
        rect = r;
        layer = layerValue;
    }

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        // Recorded before anything else, so an event is counted even if the hook refuses it.
        // Nothing in this class is touched after the hook returns, which matters when the hook
        // deletes the control.
        received.push_back(eventId);
        if (hook) return hook(eventId, data);
        // A hook replaces all of this. Without one, answer makes the control take every event
        // except enter and leave; those two, and everything when answer is false, go to the base
        // class.
        return answer && eventId != UIA::EventId::mouseEnter && eventId != UIA::EventId::mouseLeave
                   ? true
                   : Control::handleEvent(eventId, data);
    }
    void draw(UIA::Picture& picture) override {
        // The picture wants a width and a height, not a right and bottom edge.
        picture.fillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, colour);
    }
    void setOwner(Form* form) override {
        ++ownerCalls;
        Control::setOwner(form);
    }
    size_t count(uint32_t eventId) const {
        return static_cast<size_t>(std::count(received.begin(), received.end(), eventId));
    }

    // Ids in order of arrival, never cleared here; tests that need a difference take a count
    // before and after.
    std::vector<uint32_t> received;
    std::function<bool(uint32_t, UIA::EventData*)> hook;
    bool answer = false;
    uint32_t colour = 0xFF336699;
    int32_t ownerCalls = 0;
};

// A plain container without window: coordinates stay as they are and every request is recorded.
class TestHost : public FormContainer {
public:
    void onControlEnabledChanged(Control*) override { ++enabledChanges; }
    void onControlVisibilityChanged(Control*) override { ++visibilityChanges; }
    // Only notes the request; the focus is not moved.
    void setFocusControl(Control* control, Form*, bool focused) override {
        focusRequests.push_back({control, focused});
    }
    void setPopupControl(Control*, bool) override {}
    void setPopupControlReleasingFocus(Control*, bool) override { ++popupReleases; }
    void onFormOpaqueChanged(Form*) override { ++opaqueChanges; }
    // Screen, window, frame and overlay positions all equal container positions here, so the only
    // shift left is that of the form within its container.
    void rectToScreen(Form* f, GP::Rect& r) override { rectToContainer(f, r); }
    void rectToWindow(Form* f, GP::Rect& r) override { rectToContainer(f, r); }
    bool rectToFrame(Form* f, GP::Rect& r) override {
        rectToContainer(f, r);
        return true;
    }
    void pointToScreen(Form* f, Point& p) override { pointToContainer(f, p); }
    void pointToWindow(Form* f, Point& p) override { pointToContainer(f, p); }
    bool pointToFrame(Form* f, Point& p) override {
        pointToContainer(f, p);
        return true;
    }
    void pointToOverlay(Form* f, Point& p) override { pointToContainer(f, p); }
    void rectToOverlay(Form* f, GP::Rect& r) override { rectToContainer(f, r); }
    // Without a frame set by the test, the base class answers.
    Frame* getFrame() override { return frame != nullptr ? frame : FormContainer::getFrame(); }

    struct FocusRequest {
        Control* control;
        bool focused;
    };
    std::vector<FocusRequest> focusRequests;
    int32_t enabledChanges = 0;
    int32_t visibilityChanges = 0;
    int32_t popupReleases = 0;
    int32_t opaqueChanges = 0;
    Frame* frame = nullptr;
};

// A frame without window: its client size is a field, and what the manager asks of it is recorded.
// Without `surface` it has nothing to draw on, as a window frame before its window is made.
class TestFrame : public WindowingFrame {
public:
    explicit TestFrame(FormManager* manager = nullptr, bool create = false)
        : WindowingFrame(nullptr, manager, create) {}

    UIA::WindowBase* window() override { return nullptr; }
    UIA::WindowBase* ownerWindow() override { return nullptr; }
    bool hasNoSurface() override { return !surface; }
    void takeFocus() override { ++focusTaken; }
    void giveFocusBack() override { ++focusGivenBack; }
    Size clientSize() override { return client; }
    // Keeps the current size and also a history, so a test can tell how often and in which order
    // sizes were set.
    void setClientSize(int32_t width, int32_t height) override {
        client = {width, height};
        sizesSet.push_back(client);
    }
    Point clientPointToWindow(Point p) override { return {p.x + windowOffset.x, p.y + windowOffset.y}; }
    Point clientPointToScreen(Point p) override { return {p.x + screenOffset.x, p.y + screenOffset.y}; }
    // Whole and partial invalidations share one counter.
    void invalidate() override { ++invalidations; }
    void invalidateRect(const GP::Rect&) override { ++invalidations; }
    void setCursor(const QCursor* c) override { cursor = c; }
    void restoreCursor() override {
        // A null cursor and the raised counter together tell a restored cursor from one that was
        // never set.
        cursor = nullptr;
        ++cursorRestores;
    }
    // Changes the rectangle in place, so the caller sees where the overlay ended up. The shift is
    // zero unless a test sets it.
    void placeOverlay(GP::Rect& r) override {
        r.left += overlayShift.x, r.right += overlayShift.x;
        r.top += overlayShift.y, r.bottom += overlayShift.y;
        ++overlaysPlaced;
    }
    void removeOverlay() override { ++overlaysRemoved; }

    bool surface = false;
    Size client;
    std::vector<Size> sizesSet;
    Point windowOffset, screenOffset, overlayShift;
    int32_t focusTaken = 0, focusGivenBack = 0, invalidations = 0, cursorRestores = 0;
    int32_t overlaysPlaced = 0, overlaysRemoved = 0;
    const QCursor* cursor = nullptr;
};

inline UIA::MouseEventData mouseAt(int32_t x, int32_t y, int32_t button = 1, int32_t action = 1) {
    UIA::MouseEventData m;
    m.x = x;
    m.y = y;
    m.buttonOrDelta = button;
    m.actionOrVertical = action;
    return m;
}

// A stream over owned memory for writing, and the bytes written.
struct WriteStream : GP::MemoryStream {
    WriteStream() { memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256); }
    std::string bytes() const {
        // Takes the bytes up to the current position, not the whole storage, so this holds what
        // was written as long as nothing moved the position back.
        return std::string(reinterpret_cast<const char*>(memoryStorage.data()), memoryStorage.getPosition());
    }
};

struct ReadStream : GP::MemoryStream {
    // The stream is opened on the member, not on the argument, so a temporary string may be
    // passed.
    explicit ReadStream(const std::string& bytes) : kept(bytes) {
        memoryStorage.openBuffer(GP::IStorage::ModeRead, reinterpret_cast<const uint8_t*>(kept.data()),
                                 kept.size());
    }
    std::string kept;
};

// The pixels of a region as a mask of the form's size.
inline std::vector<bool> rasterize(const GP::Region& region, int32_t w, int32_t h) {
    // The cast comes before the multiplication, which is then done in size_t.
    std::vector<bool> mask(static_cast<size_t>(w) * h, false);
    forEachRect(region, [&](const GP::Rect& r) {
        // Clipping to the mask lets regions reach outside the form; pixels beyond it are dropped,
        // as in the model they are compared with.
        for (int32_t y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int32_t x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                mask[static_cast<size_t>(y) * w + x] = true;
    });
    return mask;
}

} // namespace OV::ZGL::TESTS
