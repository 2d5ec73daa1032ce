// The control library's knob and fader: a value in a float range quantised to a number of steps, shown as
// one frame of a picture strip (a knob) or as a handle moved along a track (a slider), changed by relative,
// absolute or circular drags, the wheel, keys and a reset gesture, each change told to the listeners with
// its step index. The panels' knobs, faders and shape selectors are selectors. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/PanelItem_ZGL.h"

#include <cstdint>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::ZGL {

class SelectorControl : public Control {
public:
    static constexpr uint32_t selectorRecordVersion = 12;
    // How a left-button drag moves the position (`dragMode`).
    enum DragMode : uint32_t { RelativeDrag = 0, TrackDrag = 1, CircularDrag = 2 };
    // Which gesture sets the default value (`resetGesture`).
    enum ResetGesture : uint32_t {
        DoubleClickToZero = 0,
        NoReset = 1,
        DoubleClickToDefault = 2,
        CtrlPressToDefault = 3,
        RightButtonToDefault = 4
    };

    static const char* typeName() { return "Selector"; }
    static Control* create() { return new SelectorControl; }

    SelectorControl();
    ~SelectorControl() override;

    virtual float defaultValue() const { return defaultValue_; }
    // The position quantised to its step, in the range.
    virtual float value() const;
    virtual uint32_t stepIndex() const;
    // Program code: no notification.
    virtual void setStepIndex(uint32_t index);
    // One step of a relative drag (begin: the press that anchors it); the new position.
    virtual float dragRelative(int32_t x, int32_t y, bool begin, float scale);
    // The position a pointer on the track stands for.
    virtual float positionFromTrack(int32_t x, int32_t y, bool begin);
    // The position a pointer around the knob's centre stands for (clockwise from the bottom).
    virtual float positionFromAngle(int32_t x, int32_t y);
    // One wheel notch (or part of one): a gesture that ends 25 timer events after its last notch.
    virtual bool onWheel(UIA::MouseEventData& wheel);

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(GP::Region& out) const override;
    // Disabled or hidden while dragging: the form drops the capture without telling, so the drag ends here.
    void setEnabled(bool value) override;
    void setVisible(bool value) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;
    // Versions 7 to 12 after the base record; 0 to 6 answer false, a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // Program settings: none of them notifies.
    void setValue(float v);
    // A complete edit gesture: 100004, 100001 with the new value, 100005.
    void changeValue(float v, int32_t code, UIA::EventData* record);
    void setMinimum(float v);
    void setMaximum(float v);
    void setDefaultValue(float v);
    void setOption(uint32_t gesture) { resetGesture = gesture; }
    void setDragMode(uint32_t mode) { dragMode = mode; }
    void setSensitivity(float v) { sensitivity = v; }
    void setFineFactor(float v) { fineFactor = v; }
    void setFrameCount(uint32_t count);
    void setStripKnob(bool v);
    void setDisabledFrame(bool v);
    void setPictureId(uint32_t pictureId);
    // Steps as the quantisation uses them: a count of 0 counts as 1.
    uint32_t stepCount() const { return steps == 0 ? 1 : steps; }
    // Top-left of the slider's handle at the current position.
    void handlePosition(int32_t& x, int32_t& y) const;

    DETAIL::PanelItem background;
    DETAIL::ResourceRef<UIA::Picture, PictureManager> knobPicture;
    float position = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    uint32_t steps = 1;
    bool stripKnob = false;
    bool vertical = true;
    bool keyboardEnabled = false;
    bool disabledFrame = false;
    int32_t lastHandleX = 0;
    int32_t lastHandleY = 0;
    GP::Rect handleDirtyRect{0, 0, 0, 0};
    bool wheelTimerOn = false;
    int32_t wheelCountdown = -1;
    uint32_t dragMode = RelativeDrag;
    float sensitivity = 1.0f;
    uint32_t endMargin = 8;
    int32_t centreOffsetX = 2;
    int32_t centreOffsetY = 2;
    bool wrapAround = false;
    float fineFactor = 0.2f;
    uint32_t resetGesture = DoubleClickToZero;
    float defaultValue_ = 0.0f;
    int32_t grabOffset = 0;
    int32_t lastCoordinate = 0;
    float dragPosition = 0.0f;
    // The right button's press has reset the value: the double click Qt sends after it is the same click.
    bool rightPressReset = false;

protected:
    // Tells the owner form what a position change uncovered: the control, or only the handle's path.
    void requestRedraw();
    // Sizes the control to its picture: the strip's frame, or the handle's width (height) across the track.
    void fitToPicture();
    // 100001 with the step index and the value.
    void notifyPosition(int32_t code, UIA::EventData* record);
    // Stores p as the position when it differs by more than a rounding error; true when it did.
    bool movePosition(double p);

    // Ends a drag whose capture the owner form has dropped (100005 as for a lost capture).
    void endAbandonedDrag(bool wasDragging);

private:
    bool onButton(UIA::MouseEventData& mouse);
    bool resetApplies(const UIA::MouseEventData& mouse) const;
    const UIA::Picture* heldKnob() const { return knobPicture.get(); }
};

} // namespace OV::ZGL
