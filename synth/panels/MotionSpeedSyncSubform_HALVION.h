// The rate and tempo-sync block of the motion pages (LFO, performer, stepper): the sync and restart
// switches over a stack of two pages, the rate knob or, while the slot's sync parameter is on, the sync
// ratio (numerator over note value) and the position-sync switch. Bound to the motion slot of the
// selected page. Main thread.
#pragma once

#include "synth/panels/ControlsMenu_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <cstdint>

namespace OV::ZGL {
class SwitchControl;
class ValueEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class Saturn1Subform;

// The refresh bits the motion pages share.
struct MotionPageBits {
    static constexpr uint32_t parameters = 0x4;
    static constexpr uint32_t modules = 0x8;
    static constexpr uint32_t assignments = 0x10;
    static constexpr uint32_t motionPage = 0x1000;
    static constexpr uint32_t page = 0x2000;
    static constexpr uint32_t all = 0x0FFFFFFF;
    // The first modulation page of a motion slot (pages 10-13 show slots 0-3).
    static constexpr int32_t firstMotionPage = 10;
    // The slot a page change binds to: the selected page's slot when it is a motion page other than
    // the bound one, else -1 (the bindings stay).
    static int32_t reboundSlot(const HalvionInstrument* instrument, int32_t bound);
};

// The rate page: one knob on the slot's rate.
class MotionSpeedSubform : public FormBase {
public:
    static constexpr int32_t formId = 43;
    static const char* className() { return "MotionSpeedSubform"; }
    static ZGL::Form* create() { return new MotionSpeedSubform; }
    static constexpr int32_t rateId = 4;

    Saturn1Subform* rate = nullptr;

protected:
    void setUp() override;
};

// The sync page: numerator 1-32 over a note value (denominator index 0-7), and position sync.
class MotionSyncSubform : public FormBase {
public:
    static constexpr int32_t formId = 44;
    static const char* className() { return "MotionSyncSubform"; }
    static ZGL::Form* create() { return new MotionSyncSubform; }
    static constexpr int32_t numeratorId = 16;
    static constexpr int32_t denominatorId = 17;
    static constexpr int32_t positionSyncId = 23;
    // The slot's (0-3) parameter ids; -1 for another slot.
    static constexpr int32_t numeratorParameter(int32_t slot) {
        return motionSettingId(slot, MotionSetting::numerator);
    }
    static constexpr int32_t denominatorParameter(int32_t slot) {
        return motionSettingId(slot, MotionSetting::denominator);
    }
    static constexpr int32_t positionSyncParameter(int32_t slot) {
        return motionSettingId(slot, MotionSetting::positionSync);
    }
    // The stored values of a numerator (1-33) and a denominator index (0-7).
    static float numeratorValue(int32_t numerator) { return static_cast<float>(numerator - 1) * 0.03125f; }
    static float denominatorValue(int32_t index) { return static_cast<float>(index) * 0.125f; }

    // Binds the controls to motion slot 0-3.
    void bind(int32_t slot);
    void setInstrument(HalvionInstrument* value) override;
    // A right press or double-click on either edit opens the controls menu of its parameter.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // 0x8 the edits from the slot and the switch from its parameter.
    void refresh(uint32_t flags) override;

    int32_t slot = 0;
    ZGL::ValueEditControl* numeratorEdit = nullptr;
    ZGL::ValueEditControl* denominatorEdit = nullptr;
    ZGL::SwitchControl* positionSyncSwitch = nullptr;
    ParameterAttachment numeratorAttachment;
    ParameterAttachment denominatorAttachment;
    ParameterAttachment positionSyncAttachment;
    ControlsMenu controlsMenu;

protected:
    void setUp() override;
    bool popupControlsMenu(int32_t parameterId, ZGL::Point framePoint) override;
};

// The two pages held by value; the rate page shows first.
class MotionStackSubform : public ZGL::StackedForm, public HalvionInstrumentGetter {
public:
    static constexpr int32_t formId = 21;
    static const char* className() { return "MotionStackSubform"; }
    static ZGL::Form* create() { return new MotionStackSubform; }
    // Above this sync parameter value the sync page shows.
    static constexpr float syncThreshold = 0.3333f;

    MotionStackSubform() = default;
    ~MotionStackSubform() override;
    bool loadFromResource(int32_t id) override;
    bool readFromResource(GP::Stream& stream) override;
    void open() override;
    void close() override;
    void setInstrument(HalvionInstrument* value) override;
    // 0x1000 binds to the selected motion page; 0x4 shows the page the slot's sync parameter asks for;
    // then the shown page's refresh.
    void refresh(uint32_t flags);
    bool showsSyncPage() const { return currentPage == &syncPage; }

    int32_t slot = -1;
    MotionSpeedSubform speedPage;
    MotionSyncSubform syncPage;
};

class MotionSpeedSyncSubform : public FormBase {
public:
    static constexpr int32_t formId = 30;
    static const char* className() { return "MotionSpeedSyncSubform"; }
    static ZGL::Form* create() { return new MotionSpeedSyncSubform; }
    static constexpr int32_t stackId = 4;
    static constexpr int32_t syncId = 23;
    static constexpr int32_t restartId = 22;
    // The slot's (0-3) parameter ids; -1 for another slot.
    static constexpr int32_t syncParameter(int32_t slot) {
        return motionSettingId(slot, MotionSetting::sync);
    }
    static constexpr int32_t restartParameter(int32_t slot) {
        return motionSettingId(slot, MotionSetting::restart);
    }

    // The switches' parameters, set by the page that holds the block.
    void bindSwitches(int32_t slot);
    void setInstrument(HalvionInstrument* value) override;
    // 0x2004 the switches from their parameters; always the stack.
    void refresh(uint32_t flags) override;

    MotionStackSubform* stack = nullptr;
    ZGL::SwitchControl* syncSwitch = nullptr;
    ZGL::SwitchControl* restartSwitch = nullptr;
    ParameterAttachment syncAttachment;
    ParameterAttachment restartAttachment;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
