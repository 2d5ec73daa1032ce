// The small attack/decay graph of an internal envelope: a rising line over the attack time and a falling
// one over the decay time (or a held top for an infinite decay), both in units of a five-unit full scale.
// Display only; built by its class name in place of the form's selector. Main thread.
#pragma once

#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

namespace OV::HALVION {

class ADShapeSelect : public ZGL::SelectorControl {
public:
    static const char* typeName() { return "ADShapeSelect"; }
    static ZGL::Control* create() { return new ADShapeSelect; }

    static constexpr float fullScale = 5.0f;
    // The decay display time that draws a decay without end.
    static constexpr float infiniteDecay = -1.0f;

    // Times in full-scale units; each repaints when it changed.
    void setAttackDisplay(float time);
    void setDecayDisplay(float time);
    float attackDisplay() const { return attack; }
    float decayDisplay() const { return decay; }

    void onHostChanged() override {}
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

private:
    float attack = 1.0f;
    float decay = 2.0f;
};

} // namespace OV::HALVION
