// The modulators' page tabs over the centre's stack: envelopes 1-4 and the four motion slots, each tab with
// a pick switch beside it that picks the tab's modulator as a source for assigning. The motion tabs name
// their slot's type; in the compact view the pick switches go, the tabs widen and a tab whose modulator
// modulates nothing is disabled. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SwitchControl;
}

namespace OV::HALVION {

class MotionSwitchSubform : public FormBase {
public:
    static constexpr int32_t formId = 31;
    static const char* className() { return "MotionSwitchSubform"; }
    static ZGL::Form* create() { return new MotionSwitchSubform; }

    static constexpr int32_t tabCount = 8;
    // Per tab: the page tab, its pick switch; tab i selects page 6 + i and picks source i.
    static constexpr int32_t tabIds[tabCount] = {15, 21, 28, 29, 16, 17, 32, 33};
    static constexpr int32_t pickIds[tabCount] = {19, 22, 23, 30, 24, 25, 31, 34};
    static constexpr int32_t firstPage = 6;
    // The tab widths of the full view; the compact view adds the pick switches' width.
    static constexpr int32_t tabWidth(int32_t i) { return i == 0 || i == tabCount - 1 ? 58 : 59; }
    static constexpr int32_t compactExtraWidth = 16;
    // Font ids of the envelope tabs, the motion tabs and a disabled tab.
    static constexpr uint32_t envelopeTabFont = 5;
    static constexpr uint32_t motionTabFont = 6;
    static constexpr uint32_t disabledTabFont = 21;

    // A tab's change selects its page; the pick switches' changes are taken.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // A left press on a pick switch picks its source; with a source picked, any press only clears it.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // 0x1000 the motion tabs' texts, 0x2000 the view's layout and the selected tab, 0x10 the compact
    // view's disabled tabs, 0x20 the picked source's switch.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* tabs[tabCount] = {};
    ZGL::SwitchControl* picks[tabCount] = {};

protected:
    void setUp() override;

private:
    bool compact() const;
};

} // namespace OV::HALVION
