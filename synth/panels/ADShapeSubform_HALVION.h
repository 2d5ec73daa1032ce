// The panel of one internal attack/decay envelope (a motion slot's, or the pitch page's): the attack and
// decay sliders edit the envelope through the editor's views, the small graph shows both times, and the
// header switch picks the envelope as a modulation source for drag-to-assign. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ADShapeSelect;

class ADShapeSubform : public FormBase {
public:
    static constexpr int32_t formId = 41;
    static const char* className() { return "ADShapeSubform"; }
    static ZGL::Form* create() { return new ADShapeSubform; }

    // Control ids of the form.
    static constexpr int32_t pickSwitchId = 1;
    static constexpr int32_t graphId = 3;
    static constexpr int32_t attackId = 5;
    static constexpr int32_t decayId = 6;
    // The internal envelopes are modulation sources 8 to 12.
    static constexpr int32_t firstSource = 8;

    // The graph's times of a slider value: five units at full scale; the decay's last tenth stretches
    // towards no end (-1) at 1.
    static float attackDisplayOf(float value);
    static float decayDisplayOf(float value);

    // The internal envelope this panel edits (0-4); a change reads it and redraws the form.
    void setADIndex(int32_t index);
    int32_t adIndex() const { return index; }
    // Sets the graph flag and shows the graph.
    void showGraph();
    bool graphShown() const { return graphFlag; }

    // Any notification of the sliders applies their value; the pick switch's are taken and ignored.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // A left press on the pick switch picks the envelope; with a source picked, a press only clears it.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // 0x8: the sliders and the graph from the envelope's times as set.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* pickSwitch = nullptr;
    ADShapeSelect* graph = nullptr;
    ZGL::SelectorControl* attackSelector = nullptr;
    ZGL::SelectorControl* decaySelector = nullptr;

protected:
    void setUp() override;

private:
    void readEnvelope();

    int32_t index = -1;
    bool graphFlag = false;
};

} // namespace OV::HALVION
