// A numeric field for semitone values: a drag on its left half moves in whole semitones (with Alt in
// octaves where octave steps are on, with Shift in hundredths), on its right half in hundredths; small
// movements add up until they make a whole step. A double-click on the right half rounds to the nearest
// semitone, on the left half it sets the reset value. Built by its class name for a "ValueEdit" control
// of a form. Main thread.
#pragma once

#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <cstdint>

namespace OV::HALVION {

class PitchValueControl : public ZGL::ValueEditControl {
public:
    // How a drag moves the value.
    enum DragMode : int32_t {
        noDrag = 0,
        coarseDrag = 1,
        fineShiftDrag = 2,
        fineHalfDrag = 3,
        octaveDrag = 4
    };

    static const char* typeName() { return "PitchValueControl"; }
    static ZGL::Control* create() { return new PitchValueControl; }

    // The value edit's own attach, then the coarse step and keyboard stepping.
    void setOwner(ZGL::Form* form) override;
    // Button, move and wheel events as described above; everything else as the value edit.
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    // Shows x without telling the listeners; the drag goes on from what the field shows.
    void showValue(float x);
    // The value edit's drag step (value per pixel) of a drag mode.
    float stepFor(int32_t mode) const;

    // The unquantised value a drag accumulates.
    float rawValue = 0.0f;
    // Added to the horizontal middle to find the split between the coarse and the fine half.
    int32_t splitOffset = 0;
    int32_t dragMode = noDrag;
    // Alt selects octave steps.
    bool octaveSteps = false;
    // What a double-click on the left half sets.
    float resetValue = 0.0f;
    float baseStep = 0.0f;

protected:
    // Change notes of the value edit's own handling are held back: the control tells its listeners
    // the quantised value itself.
    bool notifyListeners(uint32_t eventId, ZGL::ControlEventData* record, bool stopAtFirst) override;

private:
    bool quiet = false;
};

} // namespace OV::HALVION
