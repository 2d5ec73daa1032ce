// The LFO page of a motion slot: the preset bar and the type menu, the curve panel, the slot's internal
// attack/decay envelope, its amount knob, the rate and sync block and the mono switch. Bound to the
// motion slot of the selected page. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SwitchControl;
}

namespace OV::HALVION {

class ADShapeSubform;
class LFOShapeSubform;
class ModulatorIOSubform;
class MotionSpeedSyncSubform;
class Saturn1Subform;
class SelectModulatorSubform;

class LFOSubform : public FormBase {
public:
    static constexpr int32_t formId = 32;
    static const char* className() { return "LFOSubform"; }
    static ZGL::Form* create() { return new LFOSubform; }

    static constexpr int32_t shapeId = 2;
    static constexpr int32_t envelopeId = 4;
    static constexpr int32_t amountId = 5;
    static constexpr int32_t typeId = 6;
    static constexpr int32_t speedSyncId = 9;
    static constexpr int32_t headerId = 12;
    static constexpr int32_t monoId = 23;
    // The preset bar's kind of an LFO page.
    static constexpr int32_t lfoPresetKind = 1;

    void setInstrument(HalvionInstrument* value) override;
    // The mono switch sets the slot's mono flag.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 0x1000 binds to the selected motion page (then all bits); 0x8 the mono switch; the child panels.
    void refresh(uint32_t flags) override;

    int32_t slot = -1;
    LFOShapeSubform* shape = nullptr;
    ADShapeSubform* envelope = nullptr;
    Saturn1Subform* amount = nullptr;
    SelectModulatorSubform* type = nullptr;
    MotionSpeedSyncSubform* speedSync = nullptr;
    ModulatorIOSubform* header = nullptr;
    ZGL::SwitchControl* monoSwitch = nullptr;

protected:
    void setUp() override;

private:
    void bind(int32_t slot);
};

} // namespace OV::HALVION
