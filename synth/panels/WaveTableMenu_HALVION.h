// The wavetable chooser: a list of five columns, one per wavetable category, with the wavetables' long
// names. The editor's form manager creates and owns it; an oscillator panel shows it in the form manager's
// overlay with its listener and the cell of its current wavetable. A click on a wavetable's cell tells
// that listener (100107, with the row and column) and closes the menu; a press outside it or Escape closes
// it without a choice. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ListControl2_ZGL.h"

#include <cstdint>

namespace OV::ZGL {
class FormManager;
}

namespace OV::HALVION {

class WaveTableMenu : public ZGL::ListControl2 {
public:
    static constexpr int32_t controlId = 0x57544D;
    static constexpr int32_t rows = 30;
    static constexpr int32_t columns = 5;
    static constexpr int32_t columnWidth = 84;
    static constexpr int32_t rowHeight = 13;
    // To the owner listener: a wavetable was chosen (the record's row and column).
    static constexpr uint32_t chosenEvent = 100107;
    static constexpr uint32_t cellReleased = 100101;
    static constexpr uint32_t selectedColour = 0xFFE8BA3C;
    static constexpr uint32_t hoverColour = 0xFFE8F3FF;
    static constexpr uint32_t bodyColour = 0xF2CED4DC;
    static constexpr uint32_t titleColour = 0xF2676A6E;
    static constexpr int32_t titleFontId = 11;
    static constexpr int32_t cellFontId = 156;

    WaveTableMenu();
    ~WaveTableMenu() override;

    // Whether a cell holds a wavetable.
    static bool holdsWavetable(int32_t row, int32_t column);
    // Shows the menu at a point of the form manager's overlay for the listener, with the cell of the current
    // wavetable selected (-1 for none). Nothing is shown without a form manager.
    void popupAt(ZGL::Point at, ZGL::ControlListener* listener, int32_t row, int32_t column);
    // Takes the menu off the overlay again (the menu's own, not a form container's popup).
    void hideMenu();

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) override;
    // Deselects, takes its size and moves up when it would end below the owner form.
    void setOwner(ZGL::Form* form) override;
    void clearOwner() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    ZGL::ControlListener* ownerListener = nullptr;
    ZGL::FormManager* formManager = nullptr;
    int32_t selectedRow = -1, selectedColumn = -1;
    int32_t hoverRow = -1, hoverColumn = -1;
    int32_t anchorLeft = 0;
    // A press inside the menu since it opened: only the release of such a press chooses.
    bool pressedInside = false;
};

} // namespace OV::HALVION
