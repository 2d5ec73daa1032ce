// The performer page of a motion slot and its side area: the page (preset bar, type menu, randomise menu
// with its repeat switch, "Load Curve", "Mono", the 16-step editor), the side stack that shows either the
// motion's amount, level and crossfade controls or, in Load Curve mode, a 4 x 4 palette of performer
// shapes, and the palette's elements. Main thread.
#pragma once

#include "synth/panels/StepPageBase_HALVION.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <array>
#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class PerformerShapeSubform;
class Saturn1Subform;
class SaturnFaderOrSubform;
class ShapeSwitch;

class PerformerDragElementSubform : public FormBase {
public:
    static constexpr int32_t formId = 39;
    static const char* className() { return "PerformerDragElementSubform"; }
    static ZGL::Form* create() { return new PerformerDragElementSubform; }
    static constexpr int32_t switchId = 1;

    // The shape this element shows and selects.
    void setShape(int32_t index);
    // The switch selects the element's shape as the load shape, or none.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 0x1000: the slot from the page; 0x8: on exactly while its shape is the slot's load shape.
    void refresh(uint32_t flags) override;

    ShapeSwitch* shapeSwitch = nullptr;
    int32_t shape = -1;
    int32_t slot = -1;

protected:
    void setUp() override;
};

class PerformerDragShapeSubform : public FormBase {
public:
    static constexpr int32_t formId = 37;
    static const char* className() { return "PerformerDragShapeSubform"; }
    static ZGL::Form* create() { return new PerformerDragShapeSubform; }
    // The elements' control ids by shape index: row by row from the top, left to right.
    static constexpr std::array<int32_t, 16> elementIds = {23, 26, 24, 25, 31, 32, 34, 33,
                                                           27, 28, 29, 30, 35, 36, 37, 38};

    std::array<PerformerDragElementSubform*, 16> elements{};

protected:
    void setUp() override;
};

class PerformerMotionSubform : public FormBase {
public:
    static constexpr int32_t formId = 54;
    static const char* className() { return "PerformerMotionSubform"; }
    static ZGL::Form* create() { return new PerformerMotionSubform; }
    static constexpr int32_t ampKnobId = 9;
    static constexpr int32_t levelFaderId = 11;
    static constexpr int32_t crossfadeFaderId = 5;
    static constexpr int32_t speedSyncId = 12;

    // On 0x1000 and another motion page: binds the knob and faders to the slot; the children refresh.
    void refresh(uint32_t flags) override;
    void bind(int32_t k);

    Saturn1Subform* ampKnob = nullptr;
    SaturnFaderOrSubform* levelFader = nullptr;
    SaturnFaderOrSubform* crossfadeFader = nullptr;
    FormBase* speedSync = nullptr;
    int32_t slot = -1;

protected:
    void setUp() override;
};

class PerformerSpeedDragSubform : public ZGL::StackedForm, public HalvionInstrumentGetter {
public:
    static constexpr int32_t formId = 46;
    static const char* className() { return "PerformerSpeedDragSubform"; }
    static ZGL::Form* create() { return new PerformerSpeedDragSubform; }

    PerformerSpeedDragSubform() = default;
    ~PerformerSpeedDragSubform() override;

    bool loadFromResource(int32_t id) override;
    bool readFromResource(GP::Stream& stream) override;
    // Once per change from closed to open: the palette (hidden) and the motion controls (shown) are added.
    void open() override;
    void close() override;
    void setInstrument(HalvionInstrument* value) override;
    // The palette in Load Curve mode, else the motion controls.
    void showPalette(bool on);
    bool showsPalette() const { return currentPage == &palette; }
    void refreshShown(uint32_t flags);

    PerformerDragShapeSubform palette;
    PerformerMotionSubform motionPage;
};

class PerformerSubform : public StepPageBase {
public:
    static constexpr int32_t formId = 23;
    static const char* className() { return "PerformerSubform"; }
    static ZGL::Form* create() { return new PerformerSubform; }
    static constexpr int32_t headerId = 12;
    static constexpr int32_t editorId = 6;
    static constexpr int32_t sideAreaId = 8;
    static constexpr int32_t randomiseMenuId = 9;
    static constexpr int32_t repeatId = 1;
    static constexpr int32_t loadCurveId = 25;
    // The header's kind: a performer preset.
    static constexpr int32_t headerKind = 3;
    static constexpr int32_t randomiseAll = 15;

    PerformerSubform();

    EditorViews::StepSequencer sequencer() const override { return EditorViews::StepSequencer::performer; }

    // "Load Curve", then the shared controls.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    void setInstrument(HalvionInstrument* value) override;
    void refresh(uint32_t flags) override;
    void bind(int32_t k) override;

    PerformerShapeSubform* editor = nullptr;
    PerformerSpeedDragSubform* sideArea = nullptr;
    ZGL::SwitchControl* loadCurveSwitch = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
