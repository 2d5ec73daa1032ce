// The 16-step editors of the performer and stepper pages: a frame holding one element form per step, the
// play-range strip over the step headers, the start handle with its position selector, and the routing of
// painting drags from element to element (so one gesture paints levels, curves or flags over many steps).
// The frame and element bases hold what both step sequencers share; the performer and stepper classes add
// their rows. Main thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace OV::ZGL {
class Control;
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class PerformerStepperElementBaseSubform;
class ShapeControl;
class StepAmountControl;

class PerformerStepperFrameBaseSubform : public FormBase {
public:
    static constexpr int32_t stepCount = 16;
    // The frame's notices to an element during a painting drag: the pointer entered it, left it.
    static constexpr uint32_t pointerEntered = 2000000;
    static constexpr uint32_t pointerLeft = 2000001;
    // Painting kinds: none, amp switches, upper levels or stepper values, lower levels or glide
    // switches, performer shape-flag switches.
    enum Painting : int32_t { notPainting = 0, paintAmp = 1, paintUpper = 2, paintLower = 3, paintFlag = 4 };
    // The range drag's modes: the last step, the first step; 0 or less moves the range by its grab offset.
    static constexpr int32_t dragLast = 1;
    static constexpr int32_t dragFirst = 2;
    // The element's left edges lie this far apart.
    static constexpr int32_t elementPitch = 30;

    PerformerStepperFrameBaseSubform(const std::array<int32_t, stepCount>& elementIds, int32_t stripId,
                                     int32_t captureId, int32_t handleId, int32_t positionId);

    // The kind of step sequencer the frame edits.
    virtual EditorViews::StepSequencer sequencer() const = 0;
    // The steps of slot k's sequencer as set; empty while unbound.
    std::optional<StepSequencerState> shownSteps() const;
    // The edit goes to slot k's sequencer; nothing while unbound.
    void edit(const StepEdit& change) const;
    // k changed (from `previous`); nothing here.
    virtual void onSlotChanged(int32_t previous) { (void)previous; }
    // A drag ended: the value readout is hidden.
    virtual void endDrag();

    // The range drag with step t, by the mode set at the strip's press.
    void applyRangeDrag(int32_t t);
    // The strip's press at x (frame coordinates): picks the mode and applies the drag.
    void pressRangeStrip(int32_t x);
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void refresh(uint32_t flags) override;
    // The form, then the play range as a bar on the strip from its first step's element to its last's.
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // The step whose element lies under x (frame coordinates), -1 for none.
    int32_t stepAt(int32_t x) const;
    // The value the readout shows (12 x the stepper value), negative while hidden.
    void showReadout(float value);
    float readout() const { return readoutValue; }

    std::array<int32_t, stepCount> elementIds;
    int32_t stripId, captureId, handleId, positionId;
    std::array<PerformerStepperElementBaseSubform*, stepCount> elements{};
    ZGL::SelectorControl* rangeStrip = nullptr;
    ZGL::Control* capture = nullptr;
    ZGL::SwitchControl* handle = nullptr;
    ZGL::SelectorControl* positionSelector = nullptr;
    int32_t rangeMode = 0;
    int32_t slot = -1;
    // The element under the pointer during a painting drag: its step, -1 none.
    int32_t paintedStep = -1;
    int32_t painting = notPainting;
    bool paintedState = false;

protected:
    void setUp() override;

private:
    float readoutValue = -1.0f;
    // The range the strip's bar shows; first -1 before the first refresh.
    std::pair<int32_t, int32_t> shownRange{-1, -1};
};

class PerformerShapeSubform : public PerformerStepperFrameBaseSubform {
public:
    static constexpr int32_t formId = 29;
    static const char* className() { return "PerformerShapeSubform"; }
    static ZGL::Form* create() { return new PerformerShapeSubform; }
    static constexpr std::array<int32_t, stepCount> stepElementIds = {23, 22, 21, 20, 19, 18, 17, 16,
                                                                      15, 14, 13, 10, 9,  8,  7,  6};

    PerformerShapeSubform();

    EditorViews::StepSequencer sequencer() const override { return EditorViews::StepSequencer::performer; }
    // Also forgets the painted load shape.
    void endDrag() override;
    // The curve connectors between neighbouring steps, after the form itself.
    bool paint(UIA::Picture& picture, const GP::Region& region) override;
    void refresh(uint32_t flags) override;

    // The load shape a painting drag goes on with after its first press cleared the selection; -1 none.
    int32_t paintedLoadShape = -1;
    // Step 1's row geometry in element coordinates: a row's height, the upper and lower row tops.
    int32_t rowHeight = 0, upperTop = 0, lowerTop = 0;

protected:
    void setUp() override;
};

class StepperShapeSubform : public PerformerStepperFrameBaseSubform {
public:
    static constexpr int32_t formId = 34;
    static const char* className() { return "StepperShapeSubform"; }
    static ZGL::Form* create() { return new StepperShapeSubform; }
    static constexpr std::array<int32_t, stepCount> stepElementIds = {6,  7,  9,  8,  15, 14, 13, 10,
                                                                      16, 17, 18, 19, 20, 21, 22, 23};

    StepperShapeSubform();

    EditorViews::StepSequencer sequencer() const override { return EditorViews::StepSequencer::stepper; }

    // "Snap to Grid": stepper values in twelfths.
    bool snapToGrid = false;
};

class PerformerStepperElementBaseSubform : public FormBase {
public:
    // The header's states: outside the play range, inside it, the step playing.
    static constexpr uint32_t outsideRange = 0;
    static constexpr uint32_t inRange = 1;
    static constexpr uint32_t playing = 2;
    static constexpr uint32_t headerFont = 11;
    static constexpr uint32_t outsideFont = 13;

    PerformerStepperElementBaseSubform(int32_t headerId, int32_t ampId);

    // The header state the motion gives this step now.
    uint32_t stepState() const;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void refresh(uint32_t flags) override;

    PerformerStepperFrameBaseSubform* frame = nullptr;
    int32_t step = 0;
    int32_t slot = -1;
    int32_t headerId, ampId;
    ZGL::SwitchControl* header = nullptr;
    ZGL::SwitchControl* ampSwitch = nullptr;
    uint32_t shownState = 0xFFFFFFFFu;

protected:
    void setUp() override;
    // A switch of this element takes `on` as a press of the user would, and tells its listener.
    void pressSwitch(ZGL::SwitchControl* s, bool on, UIA::MouseEventData* record);
    // A selector of this element gets a left press at the pointer (it then follows the pointer).
    void pressSelector(ZGL::SelectorControl* s, const UIA::MouseEventData& at);
    bool isPainting() const { return frame != nullptr && frame->painting != 0; }
    void startPainting(int32_t kind, bool state);
};

class PerformerElementSubform : public PerformerStepperElementBaseSubform {
public:
    static constexpr int32_t formId = 28;
    static const char* className() { return "PerformerElementSubform"; }
    static ZGL::Form* create() { return new PerformerElementSubform; }
    static constexpr int32_t headerSwitchId = 37;
    static constexpr int32_t ampSwitchId = 35;
    static constexpr int32_t flagSwitchId = 36;
    static constexpr int32_t rowIds[2] = {2, 4};
    static constexpr int32_t overlayIds[2] = {1, 3};
    static constexpr float fineFactor = 0.2f;

    PerformerElementSubform();

    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void refresh(uint32_t flags) override;
    PerformerShapeSubform* performerFrame() const;
    // The load shape of the slot's performer, -1 none (or while unbound).
    int32_t loadShape() const;

    std::array<ShapeControl*, 2> rows{};
    std::array<ZGL::SwitchControl*, 2> overlays{};
    ZGL::SwitchControl* flagSwitch = nullptr;
    int32_t pendingLevelRow = -1;
    bool altLock = false;
    bool fineDrag = false;
    // Which rows were drawn anew by the last refresh (the frame renews their connectors).
    std::array<bool, 2> rowRedrawn{};

protected:
    void setUp() override;

private:
    // The pointer's target: 2 upper row, 3 lower row, 4 shape-flag switch, 0 none.
    int32_t targetAt(int32_t x, int32_t y) const;
    // The row's shape from the load shape (the selected one, else the frame's painted one).
    void applyLoadShape(int32_t row, uint32_t modifiers);
    // The row's level jumps to the pointer and the row's control goes on following it.
    void jumpLevel(int32_t row, const UIA::MouseEventData& at);
};

class StepperElementSubform : public PerformerStepperElementBaseSubform {
public:
    static constexpr int32_t formId = 35;
    static const char* className() { return "StepperElementSubform"; }
    static ZGL::Form* create() { return new StepperElementSubform; }
    static constexpr int32_t headerSwitchId = 38;
    static constexpr int32_t ampSwitchId = 36;
    static constexpr int32_t glideSwitchId = 37;
    static constexpr int32_t valueId = 2;

    StepperElementSubform();

    // x, or round(12 x) / 12 when snapping.
    static float snapped(float x, bool snap);
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    void refresh(uint32_t flags) override;
    StepperShapeSubform* stepperFrame() const;

    StepAmountControl* amount = nullptr;
    ZGL::SwitchControl* glideSwitch = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
