// The form manager: the top-level form container of one frame. It stacks its forms one below the other,
// sizes the frame to them or lets a single resizable form follow the frame, answers the frame's window
// events, keeps the keyboard focus and the popup control, owns the overlay form that floats above every
// form (popup menus), runs the timer ticks and the tooltip delay, and collects and paints the dirty area
// of all forms into the frame's picture. Main thread, no locks.
#pragma once

#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::UIA {
class Picture;
}

namespace OV::ZGL {

class FormManager : public FormContainer {
public:
    // Ticks from a found hint to the tooltip, and between two askings of a shown tooltip's text.
    static constexpr int32_t tooltipDelayTicks = 12;
    // Where the tooltip goes relative to the pointer.
    static constexpr Point tooltipOffset{10, -10};
    // paint's flags: the forms, the overlay.
    static constexpr uint32_t paintForms = 1;
    static constexpr uint32_t paintOverlay = 2;
    static inline bool hideTooltipOnClick = true;

    // Overlay opened and hidden, no frame, follow-frame on, a full repaint pending.
    FormManager();
    ~FormManager() override;

    // The overlay first while it is shown, then onEvent.
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    // Also empties the overlay (its controls are removed, not deleted) and forgets focus and popup.
    void clear() override;
    void onFormChanged(Form* form) override;
    void onControlEnabledChanged(Control* control) override;
    void onControlVisibilityChanged(Control* control) override;
    void setFocusControl(Control* control, Form* form, bool focused) override;
    void setPopupControl(Control* control, bool shown) override;
    void setPopupControlReleasingFocus(Control* control, bool shown) override;
    bool setCaptureForm(Form* form) override;
    // The cursor is an index of the framework's cursor table.
    void setCursorForm(Form* form, int32_t cursor) override;
    void restoreCursor() override;
    void closePopup() override;
    Control* popupControl() override { return popup; }
    void layoutForms(Form* from) override;
    void onTimerTick(UIA::EventData* data) override;
    void rectToContainer(Form* form, GP::Rect& r) override;
    void pointToContainer(Form* form, Point& p) override;
    void pointFromContainer(Form* form, Point& p) override;
    void rectToScreen(Form* form, GP::Rect& r) override;
    void rectToWindow(Form* form, GP::Rect& r) override;
    bool rectToFrame(Form* form, GP::Rect& r) override;
    void pointToScreen(Form* form, Point& p) override;
    void pointToWindow(Form* form, Point& p) override;
    bool pointToFrame(Form* form, Point& p) override;
    void pointToOverlay(Form* form, Point& p) override;
    void rectToOverlay(Form* form, GP::Rect& r) override;
    Frame* getFrame() override { return frame; }
    bool onEvent(uint32_t id, UIA::EventData* data) override;

    // A control shown before is removed from the overlay first.
    virtual bool showOverlayControl(Control* control);
    virtual bool hideOverlayControl();
    virtual void reserved() {}
    virtual void setTooltipsEnabled(bool enabled) { tooltipsEnabled = enabled; }
    // Subclasses translate hint keys.
    virtual std::string hintText(const std::string& text) { return text; }
    virtual void onFrameResized(int32_t width, int32_t height);
    // Subclasses show and hide the tooltip.
    virtual void showTooltip(Point position, const std::string& text, bool first) {
        (void)position, (void)text, (void)first;
    }
    virtual void hideTooltip() {}
    virtual bool reservedQuery() { return false; }

    // The largest right and bottom edge of the shown entries.
    Size getShownFormsSize() const;
    void releaseFocus();
    // The area to repaint in frame coordinates; empty while a layout runs.
    void collectDirtyRegion(GP::Region& out);
    // Paints the forms (paintForms) and the overlay (paintOverlay) inside the region.
    void paint(UIA::Picture& picture, const GP::Region& region, uint32_t flags);
    // Window event 1000003: a single resizable form follows the frame, else nothing changes.
    void onFrameSizeChanged();
    // The only shown form; null when none or more than one is shown.
    Form* singleShownForm() const;
    // The form is one of this manager's entries or its overlay.
    bool holdsForm(const Form* form) const;
    // Asks for the hint at the pointer; restarts the tooltip delay when one is found.
    void trackTooltip(Point pointer);

    bool followFrame = true;
    Frame* frame = nullptr;
    bool inLayout = false;
    bool fullRepaintPending = true;
    Form* focusForm = nullptr;
    Control* focusControl = nullptr;
    Control* popup = nullptr;
    Form overlay;
    int32_t overlayControlId = 0;
    Point overlayOrigin;
    bool tooltipsEnabled = false;
    bool overlayAnswersHints = true;
    Point lastPointer;
    Point tooltipPosition;
    int32_t tooltipShowCountdown = -1;
    int32_t tooltipRefreshCountdown = -1;
    // Set when the popup took the keyboard-captured flag that was clear before.
    bool popupCapturedKeyboard = false;

private:
    // The hint at a point of frame coordinates through handleEvent; false when nothing answered or only a
    // form's name did.
    bool askHint(Point at, std::string& text, bool& translate);
    // Delivers to the overlay with the point in overlay coordinates, restored afterwards.
    bool deliverToOverlay(uint32_t id, UIA::EventData* data, int32_t* x, int32_t* y);
    void emptyOverlay();
};

} // namespace OV::ZGL
