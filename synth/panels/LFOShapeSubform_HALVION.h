// The curve panel of an LFO page: the two curve displays (dragged to shift a curve's phase), per curve the
// four quick-shape switches and the menu of the loaded curves in the menus' fixed order, and the
// crossfade fader between the curves. Bound to the motion slot of the selected page. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>
#include <vector>

namespace OV::ZGL {
class ButtonMenuControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class LFOShapeSelect;
class SaturnFaderOrSubform;

class LFOShapeSubform : public FormBase {
public:
    static constexpr int32_t formId = 40;
    static const char* className() { return "LFOShapeSubform"; }
    static ZGL::Form* create() { return new LFOShapeSubform; }

    // Control ids per curve (A, B).
    static constexpr int32_t displayIds[2] = {3, 18};
    static constexpr int32_t quickIds[2][4] = {{5, 6, 15, 20}, {21, 22, 23, 24}};
    static constexpr int32_t menuIds[2] = {16, 19};
    static constexpr int32_t crossfadeId = 4;
    // The quick shapes are the first four loaded shapes; the menus list the rest.
    static constexpr int32_t quickShapeCount = 4;
    static constexpr int32_t orderSize = 31;
    // The menu position of loaded shape quickShapeCount + k.
    static constexpr std::array<int32_t, orderSize> order = {12, 13, 14, 15, 16, 26, 27, 28, 29, 17, 18,
                                                             19, 20, 21, 22, 23, 24, 25, 30, 0,  1,  2,
                                                             3,  7,  10, 11, 9,  8,  4,  5,  6};

    // The shape index at each menu position (the inverse of the order), computed once.
    static const std::array<int32_t, orderSize>& shapeAtPosition();
    // The menus' shape entries for that many loaded shapes: positions whose shape is not loaded are
    // left out, shapes beyond the table follow in index order.
    static std::vector<int32_t> menuShapes(int32_t loadedShapes);
    // The menu entry a curve shape selects: 0 for a quick shape, else its position + 1 (the separator
    // stands first); -1 for a shape the menu does not list.
    static int32_t menuEntryOf(int32_t shape, int32_t loadedShapes);

    // Stores the instrument and passes it to the crossfade panel.
    void setInstrument(HalvionInstrument* value) override;
    // The displays set the curves' phases, the quick switches and the menus their shapes.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 0x1000 binds to the selected motion page; 0x8 the displays, switches and menus from the slot's
    // curves as set; always the crossfade panel.
    void refresh(uint32_t flags) override;

    // The bound motion slot (0-3), -1 before the first binding.
    int32_t slot = -1;
    LFOShapeSelect* displays[2] = {};
    ZGL::SwitchControl* quickSwitches[2][4] = {};
    ZGL::ButtonMenuControl* menus[2] = {};
    SaturnFaderOrSubform* crossfade = nullptr;

protected:
    void setUp() override;

private:
    void showQuickShape(int32_t curve, int32_t shape);
    void fillMenus();
};

} // namespace OV::HALVION
