// What the editor's controls need of the instrument to edit a parameter: its value, an edit gesture
// (begin, values, end) that the host records as one touch, and the text the host shows for a value.
// The instrument implements it; tests of the panels' bindings implement it with a recording double.
// Main thread.
#pragma once

#include "synth/params/ParameterId_HALVION.h"

#include <string>

namespace OV::HALVION {

class ParameterEditing {
public:
    // The stored normalised value.
    virtual float editedValue(ParameterId id) const = 0;
    virtual void beginEdit(ParameterId id) = 0;
    // Stored, applied to the engine and told to the host, as an edit from the editor.
    virtual void editValue(ParameterId id, float value) = 0;
    virtual void endEdit(ParameterId id) = 0;
    // The host's text for a value, without the padding of a fixed-width display; empty for none.
    virtual std::string editedValueText(ParameterId id, float value) = 0;

protected:
    ~ParameterEditing() = default;
};

} // namespace OV::HALVION
